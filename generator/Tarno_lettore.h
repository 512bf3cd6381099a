// Value bytes of finished bases for many threads at once. Each 64K block is
// read from the data file and decompressed the first time a thread needs it
// and then kept until the reader goes or is emptied; the registry must not
// change meanwhile.
#pragma once
#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "TarnoTotalBase.h"

// Pages a build's threads keep of the bases they probe before the reader is
// emptied between two rounds of work (the tests may lower it through the
// environment variable TARNOGEN_READER_LIMIT, in bytes). A round of set-up
// takes four king slices a thread, which read far less than this (with
// sixteen, the six-men KRRRKP on seven threads read 1.1 GB in one), so a build
// holds at most twice as much.
constexpr uint64 LETTORE_LIMITE = 1ULL << 30;
// The limit in force (LETTORE_LIMITE unless the environment says).
uint64 limite_lettore();

class LettoreValori {
 public:
  // Covers the bases registered now. With fatale, a block that cannot be read
  // ends the build (the values it would give cannot be built on).
  explicit LettoreValori(bool fatale = false);
  ~LettoreValori();
  LettoreValori(const LettoreValori&) = delete;
  LettoreValori& operator=(const LettoreValori&) = delete;

  // Value byte of position number num of base b (its registry number); 0 when
  // the base or the block cannot be read.
  uint8 valore(int b, uint64 num) {
    if (b < 0 || b >= (int)basi_.size() || num >= basi_[b].pro) return 0;
    const uint8* p = basi_[b].blocchi[num / BLOCCO_POSIZIONI].load(std::memory_order_acquire);
    if (!p) p = Carica(b, num / BLOCCO_POSIZIONI);
    return p[num % BLOCCO_POSIZIONI];
  }
  // Reads every block of base b with `fili` threads and returns the pages, one
  // per block; empty (after a message) when a block cannot be read.
  std::vector<const uint8*> carica_tutto(int b, int fili);
  // Bytes of decompressed blocks held.
  uint64 byte_tenuti() const { return pagine_.load() * (uint64)BLOCCO_POSIZIONI; }
  // Most bytes held at once since the reader was made.
  uint64 byte_picco() const { return std::max(picco_, pagine_.load()) * (uint64)BLOCCO_POSIZIONI; }
  // Lets every page go (they are read again when next needed) but those of
  // the bases (registry numbers) in tieni. Only while no thread reads and no
  // page handed out is still in use, but those kept.
  void svuota(const std::vector<int>& tieni = {});

 private:
  struct Base {
    uint64 pro = 0;
    std::unique_ptr<std::atomic<const uint8*>[]> blocchi;
    std::atomic<int> fd{-1};
    std::atomic<bool> guasto{false};  // a block could not be read (reported once)
  };
  const uint8* Carica(int b, uint64 k);
  std::vector<Base> basi_;
  std::atomic<uint64> pagine_{0};
  uint64 picco_ = 0;  // pages held at once, at most (updated when emptied or asked)
  bool fatale_;
  // Stands for every block that cannot be read: no value.
  std::unique_ptr<uint8[]> zeri_;
};
