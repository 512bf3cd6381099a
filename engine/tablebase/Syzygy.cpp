#include "tablebase/Syzygy.h"

#include <dirent.h>
#include <signal.h>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tbprobe.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>


typeSyzygySettings SYZYGY = {"", 1, true, 7, 0, "", 0, 0, false, false, {}};

namespace {

constexpr unsigned char WDL_MAGIC[4] = {0x71, 0xe8, 0x23, 0x5d};
constexpr unsigned char DTZ_MAGIC[4] = {0xd7, 0x66, 0x0c, 0xa5};

// The men of a table name "K...vK..." (pieces Q, R, B, N, P), 0 when the
// stem is no table name; *pawns tells whether a pawn is on the board.
int MenOfName(const std::string& stem, bool* pawns) {
  const size_t v = stem.find('v');
  if (v == std::string::npos || stem.size() < 3) return 0;
  int men = 0;
  *pawns = false;
  for (size_t i = 0; i < stem.size(); i++) {
    const char c = stem[i];
    if (i == v) continue;
    if (i == 0 || i == v + 1) {
      if (c != 'K') return 0;
    } else if (!strchr("QRBNP", c)) {
      return 0;
    }
    *pawns |= c == 'P';
    men++;
  }
  return men >= 3 && men <= 7 ? men : 0;
}

// Checks one file named like a table before the library may map it: a
// regular file, the magic bytes of its kind, the men and pawn flag of its
// header equal to its name's, and a size the format allows (whole 64-byte
// units plus the 16-byte checksum). An empty text when it passes, else why not.
std::string CheckTable(const std::string& file, bool dtzKind, int men, bool pawns) {
  struct stat st;
  if (stat(file.c_str(), &st) != 0) return "cannot be read";
  if (!S_ISREG(st.st_mode)) return "not a regular file";
  // Non-blocking, so that a file that turned into a FIFO meanwhile cannot hang the engine.
  const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return "cannot be opened";
  unsigned char head[5];
  struct stat opened;
  const bool regular = fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode);
  const ssize_t got = regular ? read(fd, head, sizeof head) : -1;
  close(fd);
  if (!regular) return "not a regular file";
  if (got != (ssize_t)sizeof head) return "shorter than its header";
  if (memcmp(head, dtzKind ? DTZ_MAGIC : WDL_MAGIC, 4) != 0) return "no table of its kind (wrong magic bytes)";
  if ((head[4] >> 4) != men || ((head[4] & 2) != 0) != pawns) return "its header does not match its name";
  if (opened.st_size < 64 + 16 || opened.st_size % 64 != 16) return "cut short or padded (size not as the format lays out)";
  return "";
}

// Removes the links of the folder.
void EmptyFolder() {
  if (DIR* d = opendir(SYZYGY.folder)) {
    while (const dirent* e = readdir(d))
      if (e->d_name[0] != '.') unlinkat(dirfd(d), e->d_name, 0);
    closedir(d);
  }
}

// Removes the folder of links with the links in it.
void RemoveFolder() {
  if (!SYZYGY.folder[0]) return;
  EmptyFolder();
  rmdir(SYZYGY.folder);
  SYZYGY.folder[0] = 0;
}

// Removes the link folders that engines ended by a signal left behind (the
// folder name carries the process number; a process that is gone owns none).
void RemoveStaleFolders(const std::string& tmpDir) {
  DIR* d = opendir(tmpDir.c_str());
  if (!d) return;
  const std::string prefix = "velbrin-syzygy-";
  while (const dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    const long pid = strtol(name.c_str() + prefix.size(), nullptr, 10);
    if (pid <= 0 || kill((pid_t)pid, 0) == 0 || errno != ESRCH) continue;
    const std::string folder = tmpDir + "/" + name;
    if (DIR* f = opendir(folder.c_str())) {
      while (const dirent* l = readdir(f))
        if (l->d_type == DT_LNK) unlinkat(dirfd(f), l->d_name, 0);
      closedir(f);
    }
    rmdir(folder.c_str());
  }
  closedir(d);
}

// The library lets its tables go when it is loaded again, here from the
// emptied folder. Its own release call is not used: once a table is set up
// it fails to unmap it and then frees memory it does not own.
void Unload() {
  if (SYZYGY.folder[0]) {
    EmptyFolder();
    tb_init(SYZYGY.folder);
  }
  RemoveFolder();
  SYZYGY.wdl = SYZYGY.dtz = 0;
  SYZYGY.men = 0;
  SYZYGY.oneAtATime = false;
}

void SetMen() {
  const int largest = SYZYGY.folder[0] ? (int)TB_LARGEST : 0;
  SYZYGY.men = largest < SYZYGY.probeLimit ? largest : SYZYGY.probeLimit;
}

// Links the checked tables of one directory into the folder (a name already
// linked from an earlier directory is kept); the names linked, with the
// directory they came from, go to *linked.
void ScanDirectory(const std::string& dir, void (*say)(const char*), std::vector<std::string>* linked) {
  DIR* d = opendir(dir.c_str());
  if (!d) {
    say(("Syzygy directory " + dir + " not found").c_str());
    return;
  }
  while (const dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name.size() < 6) continue;
    const std::string suffix = name.substr(name.size() - 5);
    if (suffix != ".rtbw" && suffix != ".rtbz") continue;
    bool pawns;
    const int men = MenOfName(name.substr(0, name.size() - 5), &pawns);
    if (!men) continue;
    const std::string file = dir + "/" + name;
    const bool dtzKind = suffix == ".rtbz";
    const std::string why = CheckTable(file, dtzKind, men, pawns);
    if (!why.empty()) {
      say(("Syzygy table " + file + " refused: " + why).c_str());
      continue;
    }
    char* real = realpath(file.c_str(), nullptr);
    if (!real) continue;
    const std::string link = std::string(SYZYGY.folder) + "/" + name;
    if (symlink(real, link.c_str()) == 0) {
      (dtzKind ? SYZYGY.dtz : SYZYGY.wdl)++;
      linked->push_back(file);
    }
    free(real);
  }
  closedir(d);
}

// The position as the library takes it: bitboards by colour and by piece.
struct Board {
  uint64 white, black, kings, queens, rooks, bishops, knights, pawns;
  unsigned ep;
  bool turn;
};
Board BoardOf(const typePOS* P) {
  const uint64* b = P->bitboard;
  return {b[wEnumOcc],
          b[bEnumOcc],
          b[wEnumK] | b[bEnumK],
          b[wEnumQ] | b[bEnumQ],
          b[wEnumR] | b[bEnumR],
          b[wEnumBL] | b[wEnumBD] | b[bEnumBL] | b[bEnumBD],
          b[wEnumN] | b[bEnumN],
          b[wEnumP] | b[bEnumP],
          P->DYN->ep,
          P->wtm != 0};
}

// Rank of a table result for the side to move: 2 win, 1 draw, 0 loss, with
// the fifty-move rule as the option counts it.
int Rank(unsigned wdl) {
  switch (wdl) {
    case TB_WIN: return 2;
    case TB_CURSED_WIN: return SYZYGY.rule50 ? 1 : 2;
    case TB_DRAW: return 1;
    case TB_BLESSED_LOSS: return SYZYGY.rule50 ? 1 : 0;
    default: return 0;
  }
}

// The engine's move word of a library move.
uint32 MoveOf(unsigned r) {
  static constexpr uint32 promotion[5] = {0, FlagPromQ, FlagPromR, FlagPromB, FlagPromN};
  const unsigned promotes = TB_GET_PROMOTES(r);
  const uint32 special = TB_GET_EP(r) ? FlagEP : promotes <= 4 ? promotion[promotes] : 0;
  return MakeMoveWord((int)TB_GET_FROM(r), (int)TB_GET_TO(r), special);
}

// A quiet position of the material of a table name ("KRPvKR": White has the
// men before the 'v'), White to move: no man attacks a man of the other
// side, so there is neither a check nor a capture and a WDL probe of it
// must read that very table. Pawns stand on ranks 2 to 7. False when no
// such placement was found.
bool QuietPosition(const std::string& stem, Board* b) {
  uint32 seed = 0x9e3779b9u;
  for (char c : stem) seed = seed * 31 + (unsigned char)c;
  for (int attempt = 0; attempt < 2000; attempt++) {
    *b = Board{};
    uint64 occupied = 0;
    bool white = true;
    for (const char c : stem) {
      if (c == 'v') {
        white = false;
        continue;
      }
      int sq;
      do {
        seed = seed * 1664525u + 1013904223u;
        sq = c == 'P' ? 8 + (int)((seed >> 8) % 48) : (int)((seed >> 8) % 64);
      } while (occupied >> sq & 1);
      const uint64 bit = 1ULL << sq;
      occupied |= bit;
      (white ? b->white : b->black) |= bit;
      uint64* kind = c == 'K' ? &b->kings : c == 'Q' ? &b->queens : c == 'R' ? &b->rooks : c == 'B' ? &b->bishops
                     : c == 'N' ? &b->knights : &b->pawns;
      *kind |= bit;
    }
    bool quiet = true;
    for (uint64 men = occupied; men && quiet; men &= men - 1) {
      const unsigned sq = tb_lsb(men);
      const uint64 bit = 1ULL << sq;
      const bool isWhite = b->white & bit;
      const uint64 attacks = b->kings & bit     ? tb_king_attacks(sq)
                             : b->queens & bit  ? tb_queen_attacks(sq, occupied)
                             : b->rooks & bit   ? tb_rook_attacks(sq, occupied)
                             : b->bishops & bit ? tb_bishop_attacks(sq, occupied)
                             : b->knights & bit ? tb_knight_attacks(sq)
                                                : tb_pawn_attacks(sq, isWhite);
      quiet = !(attacks & (isWhite ? b->black : b->white));
    }
    if (quiet) {
      b->turn = true;
      return true;
    }
  }
  return false;
}

// Sets every linked WDL table up by one probe of a quiet position of its
// material. The library does that at a table's first probe, and this build
// of it without any lock: search threads reaching a table's first probe
// together corrupt its setup. Set up here, on the loading thread before any
// search, the tables are only read by the search. Returns a table that gave
// no answer, empty when all did.
std::string SetUpTables(const std::vector<std::string>& linked) {
  for (const std::string& file : linked) {
    if (file.back() != 'w') continue;
    const std::string stem = file.substr(file.rfind('/') + 1, file.size() - file.rfind('/') - 6);
    Board b;
    if (!QuietPosition(stem, &b) ||
        tb_probe_wdl(b.white, b.black, b.kings, b.queens, b.rooks, b.bishops, b.knights, b.pawns, 0, 0, 0, b.turn) ==
            TB_RESULT_FAILED)
      return stem;
  }
  return "";
}

// Sets up in a child process, one after the other, every linked WDL table
// and then every DTZ table (by a WDL or root probe of a quiet position of
// its material), since a table damaged past what CheckTable sees can make
// the library fail an assertion or crash while setting it up, which in the
// engine would end it. The child names on a pipe each file before it sets it
// up; when it dies, that file's link is removed with one line, and a new
// child goes on after it.
void TryTables(std::vector<std::string>* linked, void (*say)(const char*)) {
  std::vector<std::string> order;
  for (const bool dtz : {false, true})
    for (const std::string& file : *linked)
      if ((file.compare(file.size() - 5, 5, ".rtbz") == 0) == dtz) order.push_back(file);
  std::vector<std::string> refused;
  for (size_t from = 0; from < order.size();) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return;
    fflush(stdout);
    const pid_t child = fork();
    if (child < 0) {
      close(pipeEnds[0]);
      close(pipeEnds[1]);
      return;
    }
    if (child == 0) {
      close(pipeEnds[0]);
      tb_init(SYZYGY.folder);
      for (size_t i = from; i < order.size(); i++) {
        const uint32 at = (uint32)i;
        if (write(pipeEnds[1], &at, sizeof at) != (ssize_t)sizeof at) _exit(2);
        const std::string& file = order[i];
        const std::string name = file.substr(file.rfind('/') + 1);
        Board b;
        if (!QuietPosition(name.substr(0, name.size() - 5), &b)) continue;
        if (name.back() == 'w')
          tb_probe_wdl(b.white, b.black, b.kings, b.queens, b.rooks, b.bishops, b.knights, b.pawns, 0, 0, 0, b.turn);
        else
          tb_probe_root(b.white, b.black, b.kings, b.queens, b.rooks, b.bishops, b.knights, b.pawns, 0, 0, 0, b.turn,
                        nullptr);
      }
      const uint32 done = 0xffffffffu;
      _exit(write(pipeEnds[1], &done, sizeof done) == (ssize_t)sizeof done ? 0 : 2);
    }
    close(pipeEnds[1]);
    uint32 last = 0xffffffffu, at;
    bool any = false;
    while (read(pipeEnds[0], &at, sizeof at) == (ssize_t)sizeof at) last = at, any = true;
    close(pipeEnds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!any || last == 0xffffffffu || last >= order.size()) break;
    const std::string& file = order[last];
    const std::string name = file.substr(file.rfind('/') + 1);
    unlink((std::string(SYZYGY.folder) + "/" + name).c_str());
    (name.back() == 'z' ? SYZYGY.dtz : SYZYGY.wdl)--;
    say(("Syzygy table " + file + " refused: the probing library fails on it").c_str());
    refused.push_back(file);
    from = last + 1;
  }
  for (const std::string& file : refused)
    for (size_t i = 0; i < linked->size(); i++)
      if ((*linked)[i] == file) linked->erase(linked->begin() + (long)i--);
}

}  // namespace

void SetSyzygyDefaults() {
  SYZYGY.path[0] = 0;
  SYZYGY.probeDepth = 1;
  SYZYGY.rule50 = true;
  SYZYGY.probeLimit = 7;
  SYZYGY.men = 0;
}

void LoadSyzygy(void (*say)(const char* line)) {
  Unload();
  if (!SYZYGY.path[0]) {
    say("Syzygy tables unloaded");
    return;
  }
  if (!SYZYGY.exitHook) {
    atexit(RemoveFolder);
    SYZYGY.exitHook = true;
  }
  const char* tmp = getenv("TMPDIR");
  const std::string tmpDir = tmp && *tmp ? tmp : "/tmp";
  RemoveStaleFolders(tmpDir);
  const std::string pattern = tmpDir + "/velbrin-syzygy-" + std::to_string(getpid()) + "-XXXXXX";
  if (pattern.size() >= sizeof SYZYGY.folder) {
    say("Syzygy tables not loaded: the TMPDIR name is too long");
    return;
  }
  snprintf(SYZYGY.folder, sizeof SYZYGY.folder, "%s", pattern.c_str());
  if (!mkdtemp(SYZYGY.folder)) {
    SYZYGY.folder[0] = 0;
    say(("Syzygy tables not loaded: no folder for them could be made in " + tmpDir).c_str());
    return;
  }
  const std::string path = SYZYGY.path;
  std::vector<std::string> linked;
  for (size_t start = 0; start <= path.size();) {
    size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    const std::string dir = path.substr(start, end - start);
    if (!dir.empty()) ScanDirectory(dir, say, &linked);
    start = end + 1;
  }
  TryTables(&linked, say);
  if (!tb_init(SYZYGY.folder)) {
    say("Syzygy tables not loaded: the probing library refused them");
    RemoveFolder();
    SYZYGY.wdl = SYZYGY.dtz = 0;
    SetMen();
    return;
  }
  const std::string unanswered = SetUpTables(linked);
  SYZYGY.oneAtATime = !unanswered.empty();
  if (SYZYGY.oneAtATime)
    say(("Syzygy table " + unanswered + ".rtbw gives no answer; the search threads probe one at a time").c_str());
  SetMen();
  char line[128];
  snprintf(line, sizeof line, "Syzygy tables: %d WDL, %d DTZ, largest %d men", SYZYGY.wdl, SYZYGY.dtz,
           (int)TB_LARGEST);
  say(line);
}

void SyzygyProbeLimitOption(int limit) {
  SYZYGY.probeLimit = limit;
  SetMen();
}

bool SyzygyProbeAt(typePOS* P, int* score) {
  const Board b = BoardOf(P);
  unsigned wdl;
  if (SYZYGY.oneAtATime) {
    const std::lock_guard<std::mutex> turn(SYZYGY.probeLock);
    wdl = tb_probe_wdl(b.white, b.black, b.kings, b.queens, b.rooks, b.bishops, b.knights, b.pawns, 0, 0, b.ep, b.turn);
  } else {
    wdl = tb_probe_wdl(b.white, b.black, b.kings, b.queens, b.rooks, b.bishops, b.knights, b.pawns, 0, 0, b.ep, b.turn);
  }
  if (wdl == TB_RESULT_FAILED) return false;
  AddTbHits(P, 1);
  const int win = SYZYGY_WIN - P->height;
  const int rank = Rank(wdl);
  *score = rank == 2 ? win : rank == 0 ? -win : 0;
  return true;
}

bool SyzygyDecidesRoot(const typePOS* P) {
  return SYZYGY.men && SYZYGY.rule50 && !P->DYN->oo && POPCNT(P->OccupiedBW) <= SYZYGY.men;
}

bool SyzygyRootRanks(const typePOS* P, uint32* moves, int* ranks, int* n, int* best, int* dtz) {
  *n = 0;
  *best = -1;
  if (!SYZYGY.men || P->DYN->oo || POPCNT(P->OccupiedBW) > SYZYGY.men) return false;
  const Board b = BoardOf(P);
  static unsigned results[TB_MAX_MOVES];  // the controlling thread's alone
  const unsigned root = tb_probe_root(b.white, b.black, b.kings, b.queens, b.rooks, b.bishops, b.knights, b.pawns,
                                      P->DYN->reversible, 0, b.ep, b.turn, results);
  if (root == TB_RESULT_FAILED || root == TB_RESULT_CHECKMATE || root == TB_RESULT_STALEMATE) return false;
  for (const unsigned* r = results; *r != TB_RESULT_FAILED && *n < TB_MAX_MOVES - 1; r++) {
    moves[*n] = MoveOf(*r);
    ranks[*n] = Rank(TB_GET_WDL(*r));
    if (ranks[*n] > *best) *best = ranks[*n];
    ++*n;
  }
  *dtz = (int)TB_GET_DTZ(root);
  return *n > 0;
}

bool SyzygyWdlDtz(const typePOS* P, int* wdl, int* dtz) {
  if (!SYZYGY.men || P->DYN->oo || POPCNT(P->OccupiedBW) > SYZYGY.men) return false;
  const Board b = BoardOf(P);
  const unsigned w =
      tb_probe_wdl(b.white, b.black, b.kings, b.queens, b.rooks, b.bishops, b.knights, b.pawns, 0, 0, b.ep, b.turn);
  if (w == TB_RESULT_FAILED) return false;
  *wdl = (int)w;
  const unsigned root = tb_probe_root(b.white, b.black, b.kings, b.queens, b.rooks, b.bishops, b.knights, b.pawns, 0,
                                      0, b.ep, b.turn, nullptr);
  *dtz = root == TB_RESULT_FAILED ? -1 : root == TB_RESULT_CHECKMATE || root == TB_RESULT_STALEMATE ? 0 : (int)TB_GET_DTZ(root);
  return true;
}
