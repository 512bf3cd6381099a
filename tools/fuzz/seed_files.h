// Seed programs of the text fuzz targets: one file per text in a directory.
#pragma once
#include <cstdio>
#include <string>

// Writes texts[i] to DIR/seed_i; the exit status of a seed program.
template <size_t N>
int WriteSeeds(int argc, char** argv, const char* const (&texts)[N]) {
  if (argc != 2) return 2;
  for (size_t i = 0; i < N; i++) {
    const std::string path = std::string(argv[1]) + "/seed_" + std::to_string(i);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 1;
    std::fputs(texts[i], f);
    std::fclose(f);
  }
  return 0;
}
