// Writing a finished base: value bytes compressed block by block into the data
// file, block offsets into the index file. Both are written under temporary
// names and moved into place only when every base of the pair is complete, so
// that a failed or killed build never leaves files that a later run would
// register.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <utility>
#include <vector>

#include "Tarno_calcolo.h"
#include "Tarno_comp.h"
#include "Tarno_mfa.h"

bool crea_cartella(const char* percorso) {
  if (mkdir(percorso, 0777) == 0 || errno == EEXIST) return true;
  std::printf("Cannot create directory %s: %s\n", percorso, std::strerror(errno));
  std::fflush(stdout);
  return false;
}

bool prepara_cartella(const TarnoTotalBase* T) {
  if (!crea_cartella(TOTAL_BASE_DIRECTORY)) return false;
  char d[1024];
  std::snprintf(d, sizeof(d), "%s", T->DIR_NOME);
  const size_t n = std::strlen(d);
  if (n && d[n - 1] == '/') d[n - 1] = 0;
  return crea_cartella(d);
}

ScritturaBase::ScritturaBase(TarnoTotalBase* T) : T_(T), buf_((size_t)compressa_bound(BLOCCO_POSIZIONI)) {
  std::snprintf(dati_tmp_, sizeof(dati_tmp_), "%stmp.%s%s", T->DIR_NOME, COMPRESSA_PREFISSO + 1, T->string);
  std::snprintf(indice_tmp_, sizeof(indice_tmp_), "%stmp.%s%s", T->DIR_NOME, COMPRESSA_PREFISSO, T->string);
  offsets_.reserve((size_t)((T->pro + BLOCCO_POSIZIONI - 1) / BLOCCO_POSIZIONI + 1));
  offsets_.push_back(0);
}

ScritturaBase::~ScritturaBase() {
  if (F_) std::fclose(F_);
}

bool ScritturaBase::guasto(const char* cosa) {
  std::printf("Cannot write %s: %s\n", cosa, std::strerror(errno ? errno : EIO));
  std::fflush(stdout);
  if (F_) std::fclose(F_);
  F_ = nullptr;
  std::remove(dati_tmp_);
  std::remove(indice_tmp_);
  return false;
}

bool ScritturaBase::apri() {
  if (!prepara_cartella(T_)) return false;
  errno = 0;
  F_ = std::fopen(dati_tmp_, "wb");
  return F_ ? true : guasto(dati_tmp_);
}

namespace {

// The compressed form of lun value bytes at V into out (compressa_bound of a
// block), and its length.
int Comprimi(const uint8* V, int lun, uint8* out) {
  std::memcpy(out, V, (size_t)lun);
  // The compressor needs 256 bytes; the reader never looks past pro, so a
  // short last block is padded with zeros.
  int tocco = lun;
  if (tocco < 256) {
    std::memset(out + tocco, 0, (size_t)(256 - tocco));
    tocco = 256;
  }
  return compressa(out, tocco, TARNO_TYPE_BWT);
}

}  // namespace

bool ScritturaBase::blocco(const uint8* V, int lun) { return aggiungi(buf_.data(), Comprimi(V, lun, buf_.data())); }

bool ScritturaBase::blocchi(const uint8* V, uint64 n, Calcolo& C) {
  const uint64 k = (n + BLOCCO_POSIZIONI - 1) / BLOCCO_POSIZIONI;
  // A batch of blocks compressed on the threads, then appended in order.
  const uint64 lotto = 8 * (uint64)C.fili();
  std::vector<std::vector<uint8>> uscite((size_t)std::min(k, lotto));
  std::vector<int> lun(uscite.size());
  for (uint64 da = 0; da < k; da += lotto) {
    const uint64 m = std::min(lotto, k - da);
    C.per_parti(m, [&](uint64 i, FiloGen&) {
      const uint64 p = (da + i) * BLOCCO_POSIZIONI;
      uscite[i].resize((size_t)compressa_bound(BLOCCO_POSIZIONI));
      lun[i] = Comprimi(V + p, (int)std::min<uint64>(BLOCCO_POSIZIONI, n - p), uscite[i].data());
    });
    for (uint64 i = 0; i < m; i++)
      if (!aggiungi(uscite[i].data(), lun[i])) return false;
  }
  return true;
}

bool ScritturaBase::aggiungi(const uint8* c, int lun) {
  errno = 0;
  if (std::fwrite(c, 1, (size_t)lun, F_) != (size_t)lun) return guasto(dati_tmp_);
  totale_ += (uint64)lun;
  offsets_.push_back((uint32)totale_);
  return true;
}

bool ScritturaBase::chiudi() {
  errno = 0;
  if (std::fflush(F_) != 0 || std::ferror(F_)) return guasto(dati_tmp_);
  const int e = std::fclose(F_);
  F_ = nullptr;
  if (e != 0) return guasto(dati_tmp_);
  if ((totale_ >> 32) >= MAX_SUPP) {
    std::printf("Data file of %s too large (%llu bytes)\n", T_->string, (unsigned long long)totale_);
    std::fflush(stdout);
    std::remove(dati_tmp_);
    return false;
  }
  if (!TarnoTotal_scrivi_indice(indice_tmp_, offsets_.data(), (uint32)offsets_.size())) return guasto(indice_tmp_);
  return true;
}

bool scrivi_base(TarnoTotalBase* T, uint8* V, Calcolo* C) {
  ScritturaBase S(T);
  if (!S.apri()) return false;
  if (C) return S.blocchi(V, T->pro, *C) && S.chiudi();
  for (uint64 da = 0; da < T->pro; da += BLOCCO_POSIZIONI)
    if (!S.blocco(V + da, (int)std::min<uint64>(BLOCCO_POSIZIONI, T->pro - da))) return false;
  return S.chiudi();
}

bool pubblica_base(const TarnoTotalBase* T) {
  char dati[1200], indice[1200], dati_tmp[1300], indice_tmp[1300];
  std::snprintf(dati, sizeof(dati), "%s%s%s", T->DIR_NOME, COMPRESSA_PREFISSO + 1, T->string);
  std::snprintf(indice, sizeof(indice), "%s%s%s", T->DIR_NOME, COMPRESSA_PREFISSO, T->string);
  std::snprintf(dati_tmp, sizeof(dati_tmp), "%stmp.%s%s", T->DIR_NOME, COMPRESSA_PREFISSO + 1, T->string);
  std::snprintf(indice_tmp, sizeof(indice_tmp), "%stmp.%s%s", T->DIR_NOME, COMPRESSA_PREFISSO, T->string);
  // The old index goes first: at no moment does an index stand beside a data
  // file it does not describe.
  errno = 0;
  if (std::remove(indice) != 0 && errno != ENOENT) {
    std::printf("Cannot write %s: %s\n", indice, std::strerror(errno));
    std::fflush(stdout);
    return false;
  }
  errno = 0;
  for (const auto& [da, a] : {std::pair<const char*, const char*>{dati_tmp, dati}, {indice_tmp, indice}})
    if (std::rename(da, a) != 0) {
      std::printf("Cannot write %s: %s\n", a, std::strerror(errno ? errno : EIO));
      std::fflush(stdout);
      return false;
    }
  return true;
}
