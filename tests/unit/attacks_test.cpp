// attacks_test.cpp - the geometry tables and the magic slider lookups:
// lookups against two independent ray walks for every relevant occupancy,
// known attack sets, the difference tables, between and the bit tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

#include "board/attacks.h"

namespace {

class AttackTables : public ::testing::Test {
 protected:
  // Runs once before the first test of this fixture; the TEST cases below that are not on the
  // fixture do not call init_attack_tables themselves.
  static void SetUpTestSuite() { init_attack_tables(); }
};

// sq64 of a square name such as "e4".
int s64(const char* name) { return (name[1] - '1') * 8 + (name[0] - 'a'); }

// Each name sets one bit, so a repeated name changes nothing; for example {"a1", "b1"} gives bits
// 0 and 1, which is 3.
u64 bits_of(std::initializer_list<const char*> names) {
  u64 b = 0;
  for (const char* n : names) b |= (u64)1 << s64(n);
  return b;
}

// A walk by rank and file offsets, written apart from the bit-shift walks of
// the library so that the two can catch each other's wrap-around faults.
u64 walk(int s, u64 occ, const int (*dirs)[2]) {
  // For each of the four directions, steps from s until it leaves the board; a blocker's own
  // square is added before the walk stops, so captures are included.
  u64 out = 0;
  for (int d = 0; d < 4; d++) {
    for (int r = s / 8 + dirs[d][0], f = s % 8 + dirs[d][1]; r >= 0 && r < 8 && f >= 0 && f < 8;
         r += dirs[d][0], f += dirs[d][1]) {
      out |= (u64)1 << (r * 8 + f);
      // For example, a rook on a1 with a4 occupied collects a2, a3 and a4, then breaks before
      // reaching a5.
      if (occ >> (r * 8 + f) & 1) break;
    }
  }
  return out;
}
const int ROOK_DIRS[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
const int BISHOP_DIRS[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

// Ties each slider's relevant-occupancy mask, its table lookup, the library's slow walk and the
// directions for the local walk together, so that one loop can test both pieces.
struct SliderKind {
  const char* name;
  const u64* mask;
  u64 (*lookup)(int, u64);
  u64 (*slow)(int, u64);
  const int (*dirs)[2];
};

// Every subset of every mask, the four short rank-8 rook slices included;
// unrelated bits and the piece's own bit are added to show the mask drops
// them.
TEST_F(AttackTables, MagicLookupsMatchRayWalksForEverySubset) {
  const SliderKind kinds[] = {
      {"bishop", bishop_mask, bishop_attacks_of, bishop_attacks_slow, BISHOP_DIRS},
      {"rook", rook_mask, rook_attacks_of, rook_attacks_slow, ROOK_DIRS}};
  for (const SliderKind& k : kinds) {
    for (int s = 0; s < 64; s++) {
      // Twelve slots hold the largest mask, a rook in a corner; n counts the mask's bits, and 2^n
      // subsets follow.
      int squares[12];
      int n = 0;
      // x &= x - 1 clears the lowest set bit, and ctz gives its index, so the squares are listed
      // from low to high.
      for (u64 x = k.mask[s]; x; x &= x - 1) squares[n++] = __builtin_ctzll(x);
      // Only bits outside the mask are kept, so adding this noise must leave the expected attack
      // set unchanged.
      u64 noise = 0x9C3A5E61F0B2D487ULL & ~k.mask[s];
      for (u64 j = 0; j < ((u64)1 << n); j++) {
        u64 occ = occupancy_from_index(squares, n, j);
        u64 expect = walk(s, occ, k.dirs);
        ASSERT_EQ(k.slow(s, occ), expect) << k.name << " slow, square " << s << " subset " << j;
        ASSERT_EQ(k.lookup(s, occ), expect) << k.name << " square " << s << " subset " << j;
        // Adds the outside bits and the piece's own square; the lookup must mask them away and
        // still give the same result.
        ASSERT_EQ(k.lookup(s, occ | noise | ((u64)1 << s)), expect)
            << k.name << " square " << s << " subset " << j << " with outside bits";
      }
    }
  }
}

TEST_F(AttackTables, KnownAttackSets) {
  struct Case {
    const char* what;
    u64 got;
    u64 expect;
  };
  const Case cases[] = {
      {"rook a1 empty", rook_attacks_of(s64("a1"), 0),
       bits_of({"a2", "a3", "a4", "a5", "a6", "a7", "a8", "b1", "c1", "d1", "e1", "f1", "g1", "h1"})},
      {"rook a1 blocked a4 d1", rook_attacks_of(s64("a1"), bits_of({"a4", "d1", "a7", "e1"})),
       bits_of({"a2", "a3", "a4", "b1", "c1", "d1"})},
      {"rook h8 blocked h7 g8", rook_attacks_of(s64("h8"), bits_of({"h7", "g8"})), bits_of({"h7", "g8"})},
      {"bishop a1 empty", bishop_attacks_of(s64("a1"), 0),
       bits_of({"b2", "c3", "d4", "e5", "f6", "g7", "h8"})},
      {"bishop d4 blocked", bishop_attacks_of(s64("d4"), bits_of({"e5", "b2", "f2", "c5"})),
       bits_of({"e5", "c3", "b2", "e3", "f2", "c5"})},
      {"queen e4 mixed", queen_attacks_of(s64("e4"), bits_of({"e5", "e3", "d4", "f4", "d5", "f5", "d3", "f3"})),
       bits_of({"e5", "e3", "d4", "f4", "d5", "f5", "d3", "f3"})},
      {"king a1", king_attacks[s64("a1")], bits_of({"a2", "b1", "b2"})},
      {"knight a1", knight_attacks[s64("a1")], bits_of({"b3", "c2"})},
      {"knight h8", knight_attacks[s64("h8")], bits_of({"g6", "f7"})},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expect) << c.what;
  // The two diagonals through d4 hold 7 and 6 other squares, which gives 13 on an empty board.
  EXPECT_EQ(__builtin_popcountll(bishop_attacks_of(s64("d4"), 0)), 13);
  EXPECT_EQ(rook_mask[s64("a1")], 0x000101010101017EULL);
}

TEST_F(AttackTables, LeaperTablesHaveTheirKnownSizes) {
  int king_total = 0, knight_total = 0;
  for (int s = 0; s < 64; s++) {
    king_total += __builtin_popcountll(king_attacks[s]);
    knight_total += __builtin_popcountll(knight_attacks[s]);
  }
  // Sums over all 64 squares, so any wrap across a board edge or a missing move changes the total.
  EXPECT_EQ(king_total, 420);
  EXPECT_EQ(knight_total, 336);
}

// The tables are indexed by a difference of 0x88 squares, including negative ones, such as -119;
// 34 is two steps of 17, so its step is 17, and differences such as 8 or 35 give a step of 0 and a
// kind of 0.
TEST(DifferenceTables, Examples) {
  struct Case {
    int d;
    int step;
    int kinds;
  };
  const Case cases[] = {
      {0, 0, 0},     {1, 1, 7},     {-1, -1, 7},   {7, 1, 6},      {15, 15, 43},  {-15, -15, 75},
      {17, 17, 43},  {-17, -17, 75}, {16, 16, 7},  {-16, -16, 7},  {2, 1, 6},     {34, 17, 10},
      {33, 0, 16},   {-33, 0, 16},  {18, 0, 16},   {14, 0, 16},    {112, 16, 6},  {119, 17, 10},
      {-119, -17, 10}, {105, 15, 10}, {8, 0, 0},   {-8, 0, 0},     {35, 0, 0},    {-103, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(line_step[c.d], c.step) << "d = " << c.d;
    EXPECT_EQ(attacker_kinds[c.d], c.kinds) << "d = " << c.d;
  }
}

TEST(DifferenceTables, DistanceOfEveryPairOfSquares) {
  for (int a = 0; a < 64; a++) {
    for (int c = 0; c < 64; c++) {
      const int dr = std::abs(a / 8 - c / 8), df = std::abs(a % 8 - c % 8);
      // A 0x88 difference fixes both the rank offset and the file offset, so one entry per
      // difference can hold the larger of the two.
      ASSERT_EQ(square_distance[sq88_of(a) - sq88_of(c)], std::max(dr, df)) << a << " " << c;
    }
  }
}

TEST_F(AttackTables, BetweenExamplesAndSymmetry) {
  struct Case {
    const char* a;
    const char* b;
    u64 expect;
  };
  const Case cases[] = {
      {"a1", "h8", bits_of({"b2", "c3", "d4", "e5", "f6", "g7"})},
      {"h1", "a8", bits_of({"g2", "f3", "e4", "d5", "c6", "b7"})},
      {"a1", "a8", bits_of({"a2", "a3", "a4", "a5", "a6", "a7"})},
      {"h4", "e4", bits_of({"g4", "f4"})},
      {"a1", "b2", 0}, {"a1", "b3", 0}, {"e4", "e4", 0}, {"a1", "c8", 0}, {"h2", "a3", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(between[s64(c.a)][s64(c.b)], c.expect) << c.a << "-" << c.b;
  // Every pair is checked, including squares that are not on a common line and a square paired
  // with itself.
  for (int i = 0; i < 64; i++)
    for (int j = 0; j < 64; j++) ASSERT_EQ(between[i][j], between[j][i]) << i << " " << j;
}

TEST_F(AttackTables, SecondInitLeavesTablesIntact) {
  // A second call must rebuild the tables to the same contents rather than build on what is there,
  // as the slider lookups and between still match afterwards.
  init_attack_tables();
  EXPECT_EQ(rook_attacks_of(s64("c8"), bits_of({"c4", "f8"})),
            bits_of({"c7", "c6", "c5", "c4", "d8", "e8", "f8", "b8", "a8"}));
  EXPECT_EQ(between[s64("b8")][s64("h2")], bits_of({"c7", "d6", "e5", "f4", "g3"}));
}

TEST(BitTables, SquareBitAndComplement) {
  for (int sq = 0; sq < 128; sq++) {
    if (off_board(sq)) continue;
    EXPECT_EQ(sq_bit[sq], (u64)1 << sq64_of(sq)) << sq;
    // For an on-board 0x88 square, sq + 8 lands in the off-board half of the same row, and that
    // entry must hold the complement of the square's bit.
    EXPECT_EQ(sq_bit[sq] & sq_bit[sq + 8], 0u) << sq;
    EXPECT_EQ(sq_bit[sq] | sq_bit[sq + 8], ~(u64)0) << sq;
  }
}

TEST(BitTables, LowestSetBitScan) {
  EXPECT_EQ(lowest_sq88((u64)1 << 63), 0x77);
  EXPECT_EQ(lowest_sq88(1), 0);
  // Every bit at n or above is set, so the lowest one is bit n; for example, n = 63 gives 0x77.
  for (int n = 0; n < 64; n++) EXPECT_EQ(lowest_sq88(~(u64)0 << n), sq88_of(n)) << n;
  EXPECT_EQ(debruijn_index[0], 63);
  EXPECT_EQ(debruijn_index[1], 0);
}

}  // namespace
