// Decoders of the compressed tablebase block and of the packed work-file forms.
//
// A block passes through up to four stages: run-length coding of equal bytes
// (RLE), optionally a Burrows-Wheeler transform followed by move-to-front
// coding (MTF), and Huffman coding. The decoders run them backwards.
//
// Every decoder is told how many input bytes it may read and how many output
// bytes it may write; a damaged stream makes it return -1 and it never reads or
// writes outside those bounds. All functions are reentrant: their scratch
// memory is per thread.
#pragma once
#include <cstdint>

// Largest number of bytes in a block and in every stage of its decoding.
constexpr int TARNO_BLOCCO = 65536;

// Reserved byte values of the streams.
constexpr int RLE_CIFRA1 = 251;  // RLE stream: run digit 1
constexpr int RLE_CIFRA2 = 252;  // RLE stream: run digit 2
constexpr int MTF_CIFRA1 = 253;  // MTF stream: run digit 1
constexpr int MTF_CIFRA2 = 254;  // MTF stream: run digit 2

// Longest Huffman code in bits.
constexpr int HUFFMAN_LUN_MAX = 24;

// Block kind with the Burrows-Wheeler stage; any other value is the plain kind.
constexpr int TARNO_TYPE_BWT = 5;

// When true (the generator), a Huffman code length above 24 prints
// "huffman_annul lun %d %d\n" and ends the program with status 1. When false
// (the engine) the decoder returns -1 and the caller reports the damage.
extern bool TarnoDecompFatal;

// Bit cursor over a byte string packed least significant bit first.
struct bitstring {
  int32_t byte;               // index of the current byte
  int32_t bit;                // bit position within it (0..7)
  const unsigned char* data;  // the bytes
};

// Reads n (0..24) bits at the cursor, the first bit read going to bit 0 of the
// result, and advances. The caller checks that the bits lie inside the data.
uint32_t bits_leggi(bitstring& B, int n);

// Expands the compressed block I of lun bytes into O, which holds 65536 bytes.
// TYPE 5 is the BWT kind, any other value the plain kind. Returns the number
// of bytes produced, or -1 when the block is damaged.
int blocco_decompressa(unsigned char* O, const unsigned char* I, int lun, int TYPE);

// Decodes the Huffman stream I of lun bytes into O, which holds cap bytes.
// Returns the number of symbols N, or -1 when the stream is damaged (including
// N > cap).
int huffman_annul(const unsigned char* I, unsigned char* O, int lun, int cap);

// RLE reader: expands I[0..n) into O, which holds cap bytes. Returns the number
// of bytes produced, or -1 when the stream is damaged or would not fit.
int rle_annul(const unsigned char* I, int n, unsigned char* O, int cap);

// MTF reader: decodes the MTF stream I[0..n) into O, which holds cap bytes.
// Returns the number of bytes produced, or -1.
int mtf_annul(const unsigned char* I, int n, unsigned char* O, int cap);

// Inverse Burrows-Wheeler transform of L[0..z) with primary index p into W.
// z is at most 65536. Returns z, or -1 when p or z is out of range.
int bwt_annul(const unsigned char* L, int z, int p, unsigned char* W);

// Packed byte form: if PRO >= 1024, A holds a stored form of lun bytes that is
// expanded in place to PRO bytes (A must hold max(lun, PRO) bytes); otherwise
// nothing happens. Returns PRO, or -1 when the stored form is damaged.
int dehuffman1(unsigned char* A, int PRO, int lun);

// Packed 4-bit form: if PRO > 256, A holds a Huffman stream of lun bytes
// (called only when the stored length differs from PRO) that is expanded in
// place to PRO bytes (A must hold max(lun, PRO) bytes); otherwise nothing
// happens. Returns PRO, or -1 when the stored form is damaged.
int dehuffman2(unsigned char* A, int PRO, int lun);

// Joins nibble pairs: O[i] = I[2i+1] * 16 + I[2i] for i < n.
void data_ripar(const unsigned char* I, unsigned char* O, int n);
