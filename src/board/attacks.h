// attacks.h - board geometry looked up instead of computed: king and knight
// targets, square bits, the 0x88 difference tables, per-piece-code tables,
// the magic-bitboard slider lookups and the lowest-bit scan.
#pragma once

#include "board/types.h"

extern const u64 king_attacks[64];
extern const u64 knight_attacks[64];
extern const u64 sq_bit[128];  // sq_bit[sq] one bit, sq_bit[sq + 8] its complement
extern const u64 bishop_mask[64];
extern const u64 rook_mask[64];
extern const u64 bishop_magic[64];
extern const u64 rook_magic[64];
extern const int bishop_shift[64];
extern const int rook_shift[64];
extern const int piece_mask[16];
extern const int see_value[16];
extern const int piece_units[16];
extern const int piece_kind[14];
extern const int pawn_dir[2];
extern const int debruijn_index[64];

// Indexed by the difference of two sq88 squares, -119..119.
extern const int8_t* const line_step;
extern const uint8_t* const attacker_kinds;
// The king-step (Chebyshev) distance of two squares.
extern const uint8_t* const square_distance;

extern u64 bishop_attacks[5248];
extern u64 rook_attacks[102400];
extern u64 between[64][64];
extern u64* const bishop_attack_ptr[64];
extern u64* const rook_attack_ptr[64];

void init_attack_tables();

inline u64 bishop_attacks_of(int s64, u64 occ) {
  return bishop_attack_ptr[s64][((occ & bishop_mask[s64]) * bishop_magic[s64]) >> bishop_shift[s64]];
}
inline u64 rook_attacks_of(int s64, u64 occ) {
  return rook_attack_ptr[s64][((occ & rook_mask[s64]) * rook_magic[s64]) >> rook_shift[s64]];
}
inline u64 queen_attacks_of(int s64, u64 occ) {
  return bishop_attacks_of(s64, occ) | rook_attacks_of(s64, occ);
}

// sq88 square of the lowest set bit; b must not be 0. The native bit scan
// gives the same square as the folded multiply of a 32-bit build.
inline int lowest_sq88(u64 b) { return sq88_of(__builtin_ctzll(b)); }

u64 occupancy_from_index(const int* squares, int count, u64 index);
u64 rook_attacks_slow(int s64, u64 occ);
u64 bishop_attacks_slow(int s64, u64 occ);
