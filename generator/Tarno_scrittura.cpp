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

bool ScritturaBase::blocco(const uint8* V, int lun) {
  std::memcpy(buf_.data(), V, (size_t)lun);
  // The compressor needs 256 bytes; the reader never looks past pro, so a
  // short last block is padded with zeros.
  int tocco = lun;
  if (tocco < 256) {
    std::memset(buf_.data() + tocco, 0, (size_t)(256 - tocco));
    tocco = 256;
  }
  const int c = compressa(buf_.data(), tocco, TARNO_TYPE_BWT);
  errno = 0;
  if (std::fwrite(buf_.data(), 1, (size_t)c, F_) != (size_t)c) return guasto(dati_tmp_);
  totale_ += (uint64)c;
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

bool scrivi_base(TarnoTotalBase* T, uint8* V) {
  ScritturaBase S(T);
  if (!S.apri()) return false;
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
