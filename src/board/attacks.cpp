// attacks.cpp - the board geometry tables and the slider lookups.
//
//   square tables      king_attacks, knight_attacks, sq_bit, bishop_mask, rook_mask
//   difference tables  line_step, attacker_kinds, square_distance (by the difference
//                      of two sq88 squares)
//   piece tables       piece_mask, see_value, piece_units, piece_kind, pawn_dir, piece_chars
//   magic constants    bishop/rook magic, shift and the slice pointers into the attack tables
//   filled at start    bishop_attacks, rook_attacks, between (init_attack_tables)
//   slow ray walks     rook_attacks_slow, bishop_attacks_slow, occupancy_from_index
//
// Everything but the three filled tables is computed by the compiler, so
// the program starts with them in place and they can never be written.
#include "board/attacks.h"

namespace {

// One bitboard square, by rank and file; 0 off the board so that walks may
// step past an edge and simply stop contributing.
constexpr u64 bit_at(int rank, int file) {
  return (rank >= 0 && rank < 8 && file >= 0 && file < 8) ? (u64)1 << (rank * 8 + file) : 0;
}

constexpr int bit_count(u64 b) {
  int n = 0;
  for (; b; b &= b - 1) n++;
  return n;
}

constexpr u64 king_attack_of(int s) {
  u64 b = 0;
  for (int dr = -1; dr <= 1; dr++)
    for (int df = -1; df <= 1; df++)
      if (dr || df) b |= bit_at(s / 8 + dr, s % 8 + df);
  return b;
}

constexpr u64 knight_attack_of(int s) {
  const int jumps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
  u64 b = 0;
  for (const auto& j : jumps) b |= bit_at(s / 8 + j[0], s % 8 + j[1]);
  return b;
}

// The relevant occupancy of a ray: every square but the edge square that
// ends it, since a man there cannot shorten the ray.
constexpr u64 inner_ray(int s, int dr, int df) {
  u64 b = 0;
  for (int r = s / 8 + dr, f = s % 8 + df; bit_at(r + dr, f + df); r += dr, f += df) b |= bit_at(r, f);
  return b;
}

constexpr u64 bishop_mask_of(int s) {
  return inner_ray(s, 1, 1) | inner_ray(s, 1, -1) | inner_ray(s, -1, 1) | inner_ray(s, -1, -1);
}

constexpr u64 rook_mask_of(int s) {
  return inner_ray(s, 1, 0) | inner_ray(s, -1, 0) | inner_ray(s, 0, 1) | inner_ray(s, 0, -1);
}

// A playing cell holds its bit, the off-board cell 8 to its right holds the
// complement, so clearing a square's bit is a single AND.
constexpr u64 sq_bit_of(int cell) {
  return (cell & 8) ? ~bit_at(cell >> 4, (cell - 8) & 7) : bit_at(cell >> 4, cell & 7);
}

constexpr u64 DEBRUIJN = 0x07EDD5E59A4E28C2ULL;

constexpr int debruijn_entry(int i) {
  for (int n = 0; n < 64; n++)
    if ((int)((((u64)1 << n) * DEBRUIJN) >> 58) == i) return n;
  return -1;
}

}  // namespace

#define ROW8(f, b) f(b), f(b + 1), f(b + 2), f(b + 3), f(b + 4), f(b + 5), f(b + 6), f(b + 7)
#define TABLE64(f) \
  ROW8(f, 0), ROW8(f, 8), ROW8(f, 16), ROW8(f, 24), ROW8(f, 32), ROW8(f, 40), ROW8(f, 48), ROW8(f, 56)
#define HIGH_CELL(c) sq_bit_of(c + 64)

const u64 king_attacks[64] = {TABLE64(king_attack_of)};
const u64 knight_attacks[64] = {TABLE64(knight_attack_of)};
const u64 sq_bit[128] = {TABLE64(sq_bit_of), TABLE64(HIGH_CELL)};
const u64 bishop_mask[64] = {TABLE64(bishop_mask_of)};
const u64 rook_mask[64] = {TABLE64(rook_mask_of)};
const int debruijn_index[64] = {TABLE64(debruijn_entry)};

// Multipliers found by bench/find_magics.cpp. The four rank-8 rook squares
// a8, b8, c8 and h8 get by with one index bit fewer than their masks have:
// their multipliers fold pairs of occupancies with equal attack sets onto one
// entry, so only these exact numbers fit the shifts below.
const u64 bishop_magic[64] = {
    0x0002020202020200ULL, 0x0408014102060800ULL, 0x0090041040489000ULL, 0x00020A02000404A8ULL,
    0x600404202C0040A0ULL, 0x8C01100210802300ULL, 0x80140A0104221010ULL, 0x0028208200A02020ULL,
    0x1500241990010E00ULL, 0x8001200182020A40ULL, 0x40004101030B0000ULL, 0x8002041042000100ULL,
    0x4010011041020038ULL, 0x0000010421044000ULL, 0x1500210808020A00ULL, 0x8000088400880520ULL,
    0x0405004010040100ULL, 0x1005823210040108ULL, 0x2708008102040011ULL, 0x4048200404009100ULL,
    0x0018104101400024ULL, 0x0003000601190101ULL, 0x8004803108491000ULL, 0x8014241200820800ULL,
    0x0006E080100C3040ULL, 0x0501044A11041800ULL, 0x9020300008004045ULL, 0x0894080000220040ULL,
    0x1001010083104000ULL, 0x5004030040900080ULL, 0x000400422C012400ULL, 0x0002128698404812ULL,
    0x1010108404900440ULL, 0x0928021182084100ULL, 0x2006080409020024ULL, 0x1010202020180080ULL,
    0xA010008200202200ULL, 0x2098015100019004ULL, 0x0002041440810811ULL, 0x802A02020000B098ULL,
    0x0009015090004060ULL, 0x4000821082081001ULL, 0x0100210040420800ULL, 0x0800004010488A00ULL,
    0x2000081104004040ULL, 0x4C8E029015000082ULL, 0x0420340322224842ULL, 0x1298260043400210ULL,
    0x0000822802400008ULL, 0x00008A0101600000ULL, 0x3040003412080021ULL, 0x3040290220884800ULL,
    0x4A1500401041004AULL, 0x8010200282020781ULL, 0x0020203142209091ULL, 0x0070300600902110ULL,
    0x0040808800B62048ULL, 0x0000810400C44420ULL, 0x00080400440C0441ULL, 0x8340080020840411ULL,
    0x0000000104208200ULL, 0x0000800810D00080ULL, 0x0400530411080200ULL, 0x4040702400932244ULL,
};
const u64 rook_magic[64] = {
    0x0080001020400080ULL, 0x0840002000100840ULL, 0x1900200010400900ULL, 0x0880100008000480ULL,
    0x4200100420080200ULL, 0x8100020100080400ULL, 0x0200040110886200ULL, 0x0200008040220411ULL,
    0x0404800084400220ULL, 0x0000401000402000ULL, 0x0086001081220440ULL, 0x0408800800100280ULL,
    0x000A001201040820ULL, 0x8848800200840080ULL, 0x4001000100040200ULL, 0x0442000102105084ULL,
    0x9080010020804100ULL, 0x0040404000201009ULL, 0x0000808010002009ULL, 0x2200090021D00100ULL,
    0x0008008008040080ULL, 0x0004004002010040ULL, 0x0011040008015042ULL, 0x00000A0001768104ULL,
    0x0000800080204009ULL, 0x2010004140002001ULL, 0x9800200280100080ULL, 0x1000100080080080ULL,
    0x0442000A00049020ULL, 0x2100040080020080ULL, 0x0800120400900148ULL, 0x0010040A00128541ULL,
    0x2800804000800030ULL, 0x1010002000400041ULL, 0x4000200011004100ULL, 0x0610008410800800ULL,
    0x0400802402800800ULL, 0xC100020080800400ULL, 0x0002000802000401ULL, 0x0182085882000401ULL,
    0x0220204000808000ULL, 0x2860100040024022ULL, 0x0001002004110040ULL, 0x99101042000A0020ULL,
    0x0004080004008080ULL, 0x0010040002008080ULL, 0x2012004881020004ULL, 0x8300842444820011ULL,
    0x0088403882010200ULL, 0x0820400080210100ULL, 0x0110910040A00300ULL, 0x0801100280080480ULL,
    0x0242009008200600ULL, 0x1002000489500200ULL, 0x0040800200010080ULL, 0x0091800041000080ULL,
    0x00FFFCDDFCED714AULL, 0x007FFCDDFCED714AULL, 0x003FFFCDFFD88096ULL, 0x7000100004200901ULL,
    0x8002002004100802ULL, 0x30010002084C0007ULL, 0x0888221800813004ULL, 0x0001FFFAABFAD1A2ULL,
};

// Shifts by sq64, rank 1 first: 64 minus the mask's bit count everywhere
// but a8, b8, c8 and h8, which index with one bit fewer.
constexpr int bishop_shift[64] = {
    58, 59, 59, 59, 59, 59, 59, 58,  // rank 1
    59, 59, 59, 59, 59, 59, 59, 59,  // rank 2
    59, 59, 57, 57, 57, 57, 59, 59,  // rank 3
    59, 59, 57, 55, 55, 57, 59, 59,  // rank 4
    59, 59, 57, 55, 55, 57, 59, 59,  // rank 5
    59, 59, 57, 57, 57, 57, 59, 59,  // rank 6
    59, 59, 59, 59, 59, 59, 59, 59,  // rank 7
    58, 59, 59, 59, 59, 59, 59, 58,  // rank 8
};
constexpr int rook_shift[64] = {
    52, 53, 53, 53, 53, 53, 53, 52,  // rank 1
    53, 54, 54, 54, 54, 54, 54, 53,  // rank 2
    53, 54, 54, 54, 54, 54, 54, 53,  // rank 3
    53, 54, 54, 54, 54, 54, 54, 53,  // rank 4
    53, 54, 54, 54, 54, 54, 54, 53,  // rank 5
    53, 54, 54, 54, 54, 54, 54, 53,  // rank 6
    53, 54, 54, 54, 54, 54, 54, 53,  // rank 7
    53, 54, 54, 53, 53, 53, 53, 53,  // rank 8
};

u64 bishop_attacks[5248];
u64 rook_attacks[102400];
u64 between[64][64];

namespace {

// Bishop slices lie end to end in square order, each as long as its index
// range. Rook slots are sized by the mask rather than the shift, so the
// short rank-8 slices leave the back half of their slots unused.
constexpr int bishop_offset(int s) {
  int at = 0;
  for (int t = 0; t < s; t++) at += 1 << (64 - bishop_shift[t]);
  return at;
}

constexpr int rook_offset(int s) {
  int at = 0;
  for (int t = 0; t < s; t++) at += 1 << bit_count(rook_mask_of(t));
  return at;
}

static_assert(bishop_offset(64) == 5248, "bishop slices must fill their table");
static_assert(rook_offset(64) == 102400, "rook slots must fill their table");

// Every shift leaves an index no wider than the mask, or the slice would
// overrun its slot.
constexpr bool shifts_fit_masks() {
  for (int s = 0; s < 64; s++) {
    if (64 - bishop_shift[s] != bit_count(bishop_mask_of(s))) return false;
    if (64 - rook_shift[s] > bit_count(rook_mask_of(s))) return false;
  }
  return true;
}
static_assert(shifts_fit_masks(), "shift tables disagree with the masks");

constexpr bool debruijn_complete() {
  for (int i = 0; i < 64; i++)
    if (debruijn_entry(i) < 0) return false;
  return true;
}
static_assert(debruijn_complete(), "de Bruijn constant must give 64 distinct indices");

}  // namespace

#define BISHOP_PTR(s) bishop_attacks + bishop_offset(s)
#define ROOK_PTR(s) rook_attacks + rook_offset(s)
u64* const bishop_attack_ptr[64] = {TABLE64(BISHOP_PTR)};
u64* const rook_attack_ptr[64] = {TABLE64(ROOK_PTR)};

const int piece_mask[16] = {0, 1, 2, 4, 8, 16, 32, 1, 2, 4, 8, 16, 64, 0, 0, 0};
const int see_value[16] = {0, 9900, 900, 500, 300, 300, 100, 9900, 900, 500, 300, 300, 100, 0, 0, 0};
const int piece_units[16] = {0, 0, 9, 5, 3, 3, 1, 0, 9, 5, 3, 3, 1, 0, 0, 0};
const int piece_kind[14] = {0, 1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6, 13};
const int pawn_dir[2] = {16, -16};

const char piece_chars[] = "_KQRBNPkqrbnpZ";
const char file_chars[] = "abcdefgh";
const char rank_chars[] = "12345678";

namespace {

// The tables by a sq88 difference -119..119, stored from -119 up.
struct DifferenceTables {
  int8_t step[239];
  uint8_t kinds[239];
  uint8_t distance[239];
};

constexpr int sign(int x) { return (x > 0) - (x < 0); }
constexpr int abs_of(int x) { return x < 0 ? -x : x; }

// Each rank and file offset pair of two playing squares gives a distinct
// difference, so walking the pairs fills every reachable entry once.
constexpr DifferenceTables make_difference_tables() {
  DifferenceTables t{};
  for (int dr = -7; dr <= 7; dr++) {
    for (int df = -7; df <= 7; df++) {
      if (!dr && !df) continue;
      int i = dr * 16 + df + 119;
      bool straight = !dr || !df;
      bool diagonal = abs_of(dr) == abs_of(df);
      if (straight || diagonal) t.step[i] = (int8_t)(16 * sign(dr) + sign(df));
      int kinds = 0;
      if (abs_of(dr) <= 1 && abs_of(df) <= 1) kinds |= 1;
      if (straight || diagonal) kinds |= 2;
      if (straight) kinds |= 4;
      if (diagonal) kinds |= 8;
      if (abs_of(dr * df) == 2) kinds |= 16;
      if (dr == 1 && abs_of(df) == 1) kinds |= 32;
      if (dr == -1 && abs_of(df) == 1) kinds |= 64;
      t.kinds[i] = (uint8_t)kinds;
      t.distance[i] = (uint8_t)(abs_of(dr) > abs_of(df) ? abs_of(dr) : abs_of(df));
    }
  }
  return t;
}

constexpr DifferenceTables difference_tables = make_difference_tables();

}  // namespace

const int8_t* const line_step = difference_tables.step + 119;
const uint8_t* const attacker_kinds = difference_tables.kinds + 119;
const uint8_t* const square_distance = difference_tables.distance + 119;

u64 occupancy_from_index(const int* squares, int count, u64 index) {
  u64 occ = 0;
  for (int k = 0; k < count; k++)
    if ((index >> k) & 1) occ |= (u64)1 << squares[k];
  return occ;
}

// Each ray adds squares until it has added an occupied one or left the board.
u64 rook_attacks_slow(int s64, u64 occ) {
  const u64 start = (u64)1 << s64;
  const u64 rank = (u64)0xFF << (s64 & ~7);
  u64 result = 0;
  for (u64 b = start << 8; b; b <<= 8) {
    result |= b;
    if (b & occ) break;
  }
  for (u64 b = start >> 8; b; b >>= 8) {
    result |= b;
    if (b & occ) break;
  }
  for (u64 b = (start << 1) & rank; b; b = (b << 1) & rank) {
    result |= b;
    if (b & occ) break;
  }
  for (u64 b = (start >> 1) & rank; b; b = (b >> 1) & rank) {
    result |= b;
    if (b & occ) break;
  }
  return result;
}

// A diagonal ray can wrap around a file edge while its bit stays on the
// board, so a second bit walks the rank of s sideways in step and ends the
// ray when it leaves that rank.
u64 bishop_attacks_slow(int s64, u64 occ) {
  const u64 start = (u64)1 << s64;
  const u64 rank = (u64)0xFF << (s64 & ~7);
  u64 result = 0;
  for (u64 b = start << 7, f = (start >> 1) & rank; b && f; b <<= 7, f = (f >> 1) & rank) {
    result |= b;
    if (b & occ) break;
  }
  for (u64 b = start << 9, f = (start << 1) & rank; b && f; b <<= 9, f = (f << 1) & rank) {
    result |= b;
    if (b & occ) break;
  }
  for (u64 b = start >> 7, f = (start << 1) & rank; b && f; b >>= 7, f = (f << 1) & rank) {
    result |= b;
    if (b & occ) break;
  }
  for (u64 b = start >> 9, f = (start >> 1) & rank; b && f; b >>= 9, f = (f >> 1) & rank) {
    result |= b;
    if (b & occ) break;
  }
  return result;
}

namespace {

// Store the slow attack set of every subset of the mask at its magic index.
// Subsets that share an index have the same set, so overwriting is harmless.
void fill_slider(int s, u64 mask, u64 magic, int shift, u64* slice, u64 (*slow)(int, u64)) {
  int squares[12];
  int n = 0;
  for (u64 x = mask; x; x &= x - 1) squares[n++] = debruijn_index[((x & (0 - x)) * DEBRUIJN) >> 58];
  for (u64 j = 0; j < ((u64)1 << n); j++) {
    u64 occ = occupancy_from_index(squares, n, j);
    slice[(occ * magic) >> shift] = slow(s, occ);
  }
}

}  // namespace

// Writes the same values on every call, so calling it again is harmless;
// it must not run while another thread reads the tables.
void init_attack_tables() {
  for (int s = 0; s < 64; s++)
    fill_slider(s, bishop_mask[s], bishop_magic[s], bishop_shift[s], bishop_attack_ptr[s], bishop_attacks_slow);
  for (int s = 0; s < 64; s++)
    fill_slider(s, rook_mask[s], rook_magic[s], rook_shift[s], rook_attack_ptr[s], rook_attacks_slow);
  for (int i = 0; i < 64; i++) {
    for (int j = 0; j < 64; j++) {
      between[i][j] = 0;
      int a = sq88_of(i), b = sq88_of(j);
      int step = line_step[b - a];
      if (!step) continue;
      for (int c = a + step; c != b; c += step) between[i][j] |= sq_bit[c];
    }
  }
}
