#include "tablebase/Tarno_glue.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "TarnoTotalBase.h"
#include "TarnoTotalBaseScore.h"
#include "TarnoTripleBase.h"
#include "eval/evaluation.h"
#include "hash/eval_hash.h"
#include "tablebase/Syzygy.h"
#include "base/settings.h"
#include "base/output.h"
#include "board/make_move.h"
#include "moves/move_gen.h"

namespace {

constexpr int FULL_MIN = -0x7fff0000, FULL_MAX = 0x7fff0000;

// Relies on the check flags of the current position, so Eval has to run between Make and this
// test.
bool MoverKingAttacked(const typePOS* P) {
  // After Make the mover is the side not to move.
  return (P->wtm ? P->DYN->bKcheck : P->DYN->wKcheck) != 0;
}

// Where the bases of one kind lie below a directory option's folder.
struct BaseFiles {
  const char* kind;      // "total" or "triple", for the messages
  const char* folder;    // the folder tarnogen writes them to
  const char* prefixes[2];  // of their file names
  int fewest, most;      // men of the size folders read
};
constexpr BaseFiles TOTAL_FILES = {"total", "TarnoTotalBase", {"iCOMP.", "icomp."}, 3, 6};
constexpr BaseFiles TRIPLE_FILES = {"triple", "TarnoTripleBase", {"TRIPLE.", "triple."}, 2, 5};

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string SizeFolder(const std::string& root, int men) { return root + "/" + std::to_string(men); }

// Whether dir holds bases of the kind: a size folder, or a base file at its top.
bool HoldsBases(const std::string& dir, const BaseFiles& f) {
  for (int men = f.fewest; men <= f.most; men++)
    if (IsDirectory(SizeFolder(dir, men))) return true;
  DIR* D = opendir(dir.c_str());
  if (!D) return false;
  bool found = false;
  while (struct dirent* e = readdir(D))
    for (const char* p : f.prefixes) found |= !strncmp(e->d_name, p, strlen(p));
  closedir(D);
  return found;
}

// The root of the bases for the folder given: the folder itself, or the
// folder of the kind inside it when the option names the directory tarnogen
// ran in.
std::string BaseRoot(const char* dir, const BaseFiles& f) {
  std::string root = dir;
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  const std::string inner = root + "/" + f.folder;
  if (inner.size() < DIR_TEXT_SIZE && !HoldsBases(root, f) && IsDirectory(inner)) return inner;
  return root;
}

// Reads the root and those of its size folders that exist: sizes with no
// folder are usual and not reported. False after one line when the root is
// no directory that can be read.
bool ReadFolders(const std::string& root, const BaseFiles& f, void (*read)(const char*)) {
  if (!IsDirectory(root)) {
    SEND("info string Reading directory %s\n", root.c_str());
    SEND("info string No %s bases in %s: it is not a readable directory\n", f.kind, root.c_str());
    return false;
  }
  read(root.c_str());
  for (int men = f.fewest; men <= f.most; men++)
    if (IsDirectory(SizeFolder(root, men))) read(SizeFolder(root, men).c_str());
  return true;
}

}  // namespace

void total_iniz() {
  TarnoMake = Make;
  TarnoUndo = Undo;
  TotalBaseInit();
  // Triple bases are not loaded at start-up.
  READY_TRIPLE_BASE();
  SETTINGS.tarno_load = false;
}

void RegisterTarnoTotalBases() {
  // No directory is no directory to read (not the root of the file system).
  if (!SETTINGS.total_dir[0]) {
    SEND("info string no total-base directory set\n");
    return;
  }
  TotalBaseDirectoryChanged();
}

void TotalBaseDirectoryChanged() {
  // The registry holds the bases of the directory set, and only those: a new
  // directory (or none) replaces what the previous one registered.
  const std::string root = SETTINGS.total_dir[0] ? BaseRoot(SETTINGS.total_dir, TOTAL_FILES) : std::string();
  if (root != TOTAL_BASE_DIRECTORY) TarnoTotal_svuota();
  snprintf(TOTAL_BASE_DIRECTORY, sizeof TOTAL_BASE_DIRECTORY, "%s", root.c_str());
  if (root.empty()) return;
  if (!ReadFolders(root, TOTAL_FILES, GetTotalBase)) return;
  int usable = 0;
  for (int i = 0; i < NUM_TOTAL_BASES; i++) usable += TABLE_TOTAL_BASES[i].indici != nullptr;
  if (!usable) SEND("info string No total bases in %s\n", root.c_str());
}

void LoadTarnoTripleBases() {
  // As for the total bases: no directory is no directory to read.
  if (!SETTINGS.triple_dir[0]) {
    SEND("info string no triple-base directory set\n");
    return;
  }
  TripleBaseDirectoryChanged();
}

void TripleBaseDirectoryChanged() {
  // Every load starts from an empty registry: the bases of the directory set,
  // and only those. The exact scores that the bases gave the evaluation go too.
  SETTINGS.tarno_load = false;
  CleanupTriple();
  EvalHashClear();
  if (!SETTINGS.triple_dir[0]) return;
  const std::string root = BaseRoot(SETTINGS.triple_dir, TRIPLE_FILES);
  snprintf(TRIPLE_DIR, sizeof TRIPLE_DIR, "%s", root.c_str());
  if (!ReadFolders(root, TRIPLE_FILES, GetTripleBase)) return;
  if (!NUM_TRIPLE_BASES) {
    SEND("info string No triple bases in %s\n", root.c_str());
    return;
  }
  triple_statistica();
  SETTINGS.tarno_load = true;
}

void TotalBaseCacheOption(uint64 mb) { SetTotalBaseCache(mb); }

bool Tarno_mossa(typePOS* POSITION, uint32* am, int* v) {
  typeDYNAMIC* D = POSITION->DYN;
  if (D->oo || D->ep) return false;
  int A;
  if (!TarnoTotalBaseScore(POSITION, &A) || A == 3) return false;
  Eval(POSITION, FULL_MIN, FULL_MAX, 0);
  typeMoveList list[MAX_LIST];
  const bool inCheck = (POSITION->wtm ? D->wKcheck : D->bKcheck) != 0;
  typeMoveList* end =
      inCheck ? EvasionMoves(POSITION, list, ~0ULL) : OrdinaryMoves(POSITION, CaptureMoves(POSITION, list, ~0ULL));
  // Start values matter: a quiet win needs B below 255, a defence needs w above 0.
  int bestLoss = 255, bestResistance = 0;
  bool chosen = false;
  for (typeMoveList* l = list; l < end; l++) {
    const uint32 m = l->move & 0x7fff;
    const bool capture = POSITION->sq[TO(m)] != 0;
    Make(POSITION, m);
    Eval(POSITION, FULL_MIN, FULL_MAX, m);
    if (MoverKingAttacked(POSITION)) {
      Undo(POSITION, m);
      continue;
    }
    int B;
    // One unanswered child spoils the comparison, so the whole choice is given up, after restoring
    // the position.
    if (!TarnoTotalBaseScore(POSITION, &B)) {
      Undo(POSITION, m);
      return false;
    }
    // When lost, the opponent's best reply is found by recursion while m is still on the board.
    // The largest w wins: 14 beats 9, and ties keep the earlier move.
    if (A > 2) {
      uint32 reply;
      int w;
      if (!Tarno_mossa(POSITION, &reply, &w)) {
        Undo(POSITION, m);
        return false;
      }
      if (w > bestResistance) {
        bestResistance = w;
        *am = m;
        *v = w;
        chosen = true;
      }
    }
    Undo(POSITION, m);
    if (A == 2 && B == 2) {
      *am = m;
      *v = 2;
      return true;
    }
    // Quiet wins compete for the smallest B, so 7 beats 11, but a winning capture or special move
    // returns at once.
    if (A == 1 && B > 2) {
      if (capture || SPECIAL(m)) {
        *am = m;
        *v = B;
        return true;
      }
      if (B < bestLoss) {
        bestLoss = B;
        *am = m;
        *v = B;
        chosen = true;
      }
    }
  }
  // With consistent bases a move is always chosen; otherwise the search decides.
  return chosen;
}

bool TarnoFare(typePOS* POSITION, uint32* best, int* score) {
  Eval(POSITION, FULL_MIN, FULL_MAX, 0);
  SETTINGS.search_tarno_bases = POSITION->DYN->exact == 0;
  const int men = POPCNT(POSITION->OccupiedBW);
  if (men >= 7 || SyzygyDecidesRoot(POSITION)) return false;
  int d, a2;
  uint32 h;
  if (!TarnoTotalBaseScore(POSITION, &d) || !Tarno_mossa(POSITION, &h, &a2)) return false;
  // A draw is 0; a win counts down with the loser's value after the move and
  // the men on the board, a loss likewise below 0.
  if (d == 2) *score = 0;
  else if (d > 2) *score = a2 + 1000 * men - 28000;
  else *score = 28000 - 1000 * men - a2;
  *best = h;
  return true;
}
