// Encoders of the compressed tablebase block and of the packed work-file forms:
// the exact inverses of the decoders in Tarno_decomp.h.
//
// Deterministic choices where the format leaves freedom, so that the same input
// always gives the same bytes:
// - MTF list: values by descending count, equal counts by ascending value;
// - Huffman leaves: by ascending count, equal counts by ascending value; the
//   merge takes a leaf before an inner node of equal weight, the first node
//   taken becomes the 0 branch;
// - BWT: identical rotations (periodic input) keep ascending start order of
//   the first byte pass, as the stable radix passes leave them.
//
// Errors in the generator's data end the program with status 1 after a line
// ("compressa < 256: %d", "MALATO rle_fare ...", "MALATO bwt", ...).
#pragma once
#include <cstdint>

#include "Tarno_decomp.h"

// Huffman coder records.
struct cr {
  int32_t c;  // count
  int32_t r;  // index of the value in the table
};
struct NODO {
  int64_t wt;  // weight
  int32_t c1;  // 0 branch: > 0 an inner node, <= 0 leaf number -c1
  int32_t c2;  // 1 branch, likewise
};
struct bits {
  int32_t lun;  // code length
  uint32_t va;  // code, the bit taken at the root in bit 0
};
// Entry of the MTF list.
struct tipoSC {
  int32_t sim;    // byte value
  int32_t count;  // frequency
};

// Compresses the TOCCO (>= 256) bytes at A in place and returns the compressed
// length; TYPE 5 gives the BWT kind, any other value the plain kind. The data
// may not contain the bytes 251 to 254. A must hold compressa_bound(TOCCO)
// bytes: incompressible data can grow a little.
int compressa(unsigned char* A, int TOCCO, int TYPE);
int64_t compressa_bound(int TOCCO);

// RLE-encodes count bytes at A in place; returns the new length.
int rle_fare(unsigned char* A, int count);

// Writes the Huffman stream of the nb bytes at DATA into O, which must hold
// huffman_bound(nb) bytes; returns its length. Code lengths never exceed 24
// bits and the data part never exceeds 9 bits per symbol.
int huffman_fare(const unsigned char* DATA, int nb, unsigned char* O);
int64_t huffman_bound(int64_t nb);

// Burrows-Wheeler transform of the cyclic string Z[0..z): writes L[0..z) and
// returns the primary index (the row of the rotation starting at 0).
int bwt_fare(const unsigned char* Z, int z, unsigned char* L);

// MTF stream of L[0..m) into X, which must hold m + 254 bytes; returns its
// length. L may hold at most 253 distinct values.
int mtf_fare(const unsigned char* L, int m, unsigned char* X);

// Packed byte form of PRO bytes: raw below 1024 bytes, else the Huffman stream
// of the RLE stream (I is RLE-encoded in place). O must hold
// max(PRO, huffman_bound(PRO)) bytes. Returns the stored length.
int huffman1(unsigned char* I, unsigned char* O, int PRO);

// Packed 4-bit form of PRO bytes (two nibbles each): raw up to 256 bytes or
// when packing does not shrink them, else the Huffman stream of the RLE stream
// of the nibbles. O must hold PRO bytes. Returns the stored length.
int huffman2(const unsigned char* I, unsigned char* O, int PRO);

// Splits each byte into its low and then its high nibble: 2n values into O.
void data_scisma(const unsigned char* I, unsigned char* O, int n);
