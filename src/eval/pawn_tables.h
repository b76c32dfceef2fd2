// pawn_tables.h - byte tables over ranks and files shared by the pawn,
// shelter, passed-pawn and piece terms, and the per-side pawn_ranks view.
//   rank and file masks ..... file_bit, other_ranks, ranks_above, ranks_below
//   bit scans of a byte ..... first_bit_8, last_bit_8 (8 for an empty byte)
//   pawn values ............. passed_pawn_bonus, pawn_file_centre
//   pawn_ranks .............. build_pawn_ranks, ranks_ahead
#pragma once

#include <cstdint>

#include "board/types.h"

// Bit r of byte f: a pawn of the side stands on file f, rank r (rank 1 = 0).
typedef uint8_t PawnRanks[8];

extern const uint8_t file_bit[8];
extern const uint8_t other_ranks[8];
extern const uint8_t ranks_above[8];
extern const uint8_t ranks_below[8];
extern const uint8_t first_bit_8[256];
extern const uint8_t last_bit_8[256];
// By rank counted from the pawn's own side.
extern const int passed_pawn_bonus[8];
// By a mask of files: the mean index of its files plus one (0 for none).
extern const uint8_t pawn_file_centre[256];

void build_pawn_ranks(u64 pawns, PawnRanks ranks);

// The ranks in front of rank r as seen by side: above for white, below for
// black.
inline uint8_t ranks_ahead(int side, int r) { return side == WHITE ? ranks_above[r] : ranks_below[r]; }
