// Writing a finished base: value bytes compressed block by block into the data
// file, block offsets into the index file. Both are written under temporary
// names and renamed into place only when complete, so that a failed build never
// leaves files that a later run would register.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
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

bool scrivi_base(TarnoTotalBase* T, uint8* V) {
  char dati[1200], indice[1200], dati_tmp[1300], indice_tmp[1300];
  std::snprintf(dati, sizeof(dati), "%s%s%s", T->DIR_NOME, COMPRESSA_PREFISSO + 1, T->string);
  std::snprintf(indice, sizeof(indice), "%s%s%s", T->DIR_NOME, COMPRESSA_PREFISSO, T->string);
  std::snprintf(dati_tmp, sizeof(dati_tmp), "%stmp.%s%s", T->DIR_NOME, COMPRESSA_PREFISSO + 1, T->string);
  std::snprintf(indice_tmp, sizeof(indice_tmp), "%stmp.%s%s", T->DIR_NOME, COMPRESSA_PREFISSO, T->string);
  auto guasto = [&](const char* cosa) {
    std::printf("Cannot write %s: %s\n", cosa, std::strerror(errno ? errno : EIO));
    std::fflush(stdout);
    std::remove(dati_tmp);
    std::remove(indice_tmp);
    return false;
  };
  if (!prepara_cartella(T)) return false;
  const uint64 blocchi = (T->pro + BLOCCO_POSIZIONI - 1) / BLOCCO_POSIZIONI;
  std::vector<uint32> offsets(blocchi + 1, 0);
  std::vector<uint8> buf((size_t)compressa_bound(BLOCCO_POSIZIONI));
  errno = 0;
  FILE* F = std::fopen(dati_tmp, "wb");
  if (!F) return guasto(dati_tmp);
  uint64 totale = 0;
  for (uint64 k = 0; k < blocchi; k++) {
    const uint64 da = k * BLOCCO_POSIZIONI;
    const int lun = (int)std::min<uint64>(BLOCCO_POSIZIONI, T->pro - da);
    std::memcpy(buf.data(), V + da, lun);
    // The compressor needs 256 bytes; the reader never looks past pro, so a
    // short last block is padded with zeros.
    int tocco = lun;
    if (tocco < 256) {
      std::memset(buf.data() + tocco, 0, 256 - tocco);
      tocco = 256;
    }
    const int c = compressa(buf.data(), tocco, TARNO_TYPE_BWT);
    if (std::fwrite(buf.data(), 1, c, F) != (size_t)c) {
      std::fclose(F);
      return guasto(dati_tmp);
    }
    totale += (uint64)c;
    offsets[k + 1] = (uint32)totale;
  }
  if (std::fflush(F) != 0 || std::ferror(F)) {
    std::fclose(F);
    return guasto(dati_tmp);
  }
  if (std::fclose(F) != 0) return guasto(dati_tmp);
  if ((totale >> 32) >= MAX_SUPP) {
    std::printf("Data file of %s too large (%llu bytes)\n", T->string, (unsigned long long)totale);
    std::fflush(stdout);
    std::remove(dati_tmp);
    return false;
  }
  if (!TarnoTotal_scrivi_indice(indice_tmp, offsets.data(), (uint32)(blocchi + 1))) return guasto(indice_tmp);
  if (std::rename(dati_tmp, dati) != 0) return guasto(dati);
  if (std::rename(indice_tmp, indice) != 0) return guasto(indice);
  return true;
}
