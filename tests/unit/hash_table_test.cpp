// hash_table_test.cpp - the transposition table on one thread record: where
// entries go and which one a full bucket gives up, mate scores across
// plies, every probe result, move-only entries and the planted line; the
// sizes of all three tables, refused sizes, and clearing.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "board/notation.h"
#include "eval/hash_tables.h"
#include "search/records.h"
#include "search/think.h"
#include "search/threads.h"
#include "test_blocks.h"

namespace {

// One thread record and a transposition table of 16 entries per side: a
// key k lives at index k & 15, its bucket the four entries of its group.
class HashTableTest : public testing::Test {
 protected:
  // Sixteen entries make a key's low four bits its index, so the tests below can name the exact
  // entries a key lands in. Clearing and age 0 give every test an empty table at a known age. The
  // count must be one because `at` reads only the first record.
  void SetUp() override {
    ensure_main_record();
    ASSERT_EQ(thread_count, 1);
    ASSERT_TRUE(resize_main_hash(16));
    clear_hash_tables();
    hash_age = 0;
  }
  // Puts back age 0 and 256 entries, the size the HashTableSizes tests also resize to before they
  // compare masks of 255.
  void TearDown() override {
    hash_age = 0;
    ASSERT_TRUE(resize_main_hash(256));
  }
  // Reads the stored entry straight from the first record's array for that side, bypassing any
  // probe, so placement and raw flags can be checked.
  static HashEntry& at(int side, unsigned index) { return thread_records[0]->hash_tab[side][index]; }
};

// Keys that share index 5 (bucket scan order 5, 4, 7, 6).
const u64 K1 = 0x1005, K2 = 0x2005, K3 = 0x3005, K4 = 0x4005, K5 = 0x5005;

// Each default is a sentinel: a field still holding it after a probe was not written, which is how
// the miss case is told apart from a hit.
struct Probe {
  int code = -1;
  int score = 12345;
  Move move = 0xdead;
  int threat = 0;
  int depth = -1;
};

// Gathers the return code and every out-parameter of one probe into one value.
Probe probe(int side, u64 key, int depth, int ply, int alpha, int beta) {
  Probe p;
  p.code = probe_main_hash(side, key, depth, ply, &p.score, &p.move, alpha, beta, &p.threat, &p.depth);
  return p;
}

// K1 to K4 all map to index 5, so four stores fill the bucket in scan order 5, 4, 7, 6.
TEST_F(HashTableTest, AnEmptyBucketFillsInScanOrderAndEachSideHasItsOwnArray) {
  store_main_hash(WHITE, K1, 8, 0, HASH_EXACT, 10, 111, 0);
  store_main_hash(WHITE, K2, 8, 0, HASH_EXACT, 20, 222, 0);
  store_main_hash(WHITE, K3, 8, 0, HASH_EXACT, 30, 333, 0);
  store_main_hash(WHITE, K4, 8, 0, HASH_EXACT, 40, 444, 0);
  EXPECT_EQ(at(WHITE, 5).key, K1);
  EXPECT_EQ(at(WHITE, 4).key, K2);
  EXPECT_EQ(at(WHITE, 7).key, K3);
  EXPECT_EQ(at(WHITE, 6).key, K4);
  // The black array has never been written, so the same key misses there even though white holds
  // it.
  EXPECT_EQ(probe(BLACK, K1, 0, 0, -100, 100).code, PROBE_MISS);
  store_main_hash(BLACK, K1, 8, 0, HASH_EXACT, -10, 555, 0);
  EXPECT_EQ(at(BLACK, 5).move, 555u);
  EXPECT_EQ(at(WHITE, 5).move, 111u);
}

// K2 first lands at 4 because K1 holds 5. Once 5 is emptied, a second K2 store takes 5 rather than
// updating 4.
TEST_F(HashTableTest, AnEarlierEmptyEntryIsTakenBeforeTheKeysOwnLaterEntry) {
  store_main_hash(WHITE, K1, 8, 0, HASH_EXACT, 10, 111, 0);
  store_main_hash(WHITE, K2, 8, 0, HASH_EXACT, 20, 222, 0);
  at(WHITE, 5) = HashEntry{};
  store_main_hash(WHITE, K2, 12, 0, HASH_LOWER, 25, 223, 0);
  EXPECT_EQ(at(WHITE, 5).key, K2);
  EXPECT_EQ(at(WHITE, 5).move, 223u);
  EXPECT_EQ(at(WHITE, 4).move, 222u);  // the old copy stays behind
  // The probe returns the newer move, so the copy at 5 is the one found first in scan order.
  EXPECT_EQ(probe(WHITE, K2, 0, 0, -100, 100).move, 223u);
}

struct ReplaceCase {
  const char* name;
  // The four residents, written in scan order (5, 4, 7, 6): age, type, depth.
  int age[4], type[4], depth[4];
  // A table index, not a position in the arrays; it is matched against `slots`.
  int victim;  // index of the entry the new key takes
};

// Each case fills the bucket with four residents, each at its own age, then stores K5 at age 0.
// For the shallowest-bound case, depths 40, 36, 12, 16 sit at 5, 4, 7, 6, so 7 goes. For the
// one-ply case, 13 and 12 count alike and the first of them, 5, goes.
TEST_F(HashTableTest, AFullBucketGivesUpItsEntryOfLeastWorth) {
  const ReplaceCase cases[] = {
      {"equal priorities: the first in scan order",
       {0, 0, 0, 0}, {HASH_LOWER, HASH_LOWER, HASH_LOWER, HASH_LOWER}, {8, 8, 8, 8}, 5},
      {"exact depth 40 outranks lower depth 63 of the same age",
       {3, 3, 3, 3}, {HASH_EXACT, HASH_LOWER, HASH_LOWER, HASH_EXACT}, {40, 63, 63, 40}, 4},
      {"the shallowest of equal bounds",
       {1, 1, 1, 1}, {HASH_UPPER, HASH_UPPER, HASH_UPPER, HASH_UPPER}, {40, 36, 12, 16}, 7},
      {"depths within one ply count alike: the first of them",
       {1, 1, 1, 1}, {HASH_UPPER, HASH_UPPER, HASH_UPPER, HASH_UPPER}, {13, 12, 15, 40}, 5},
      {"age counts by its raw value: 31 outranks 0 after the wrap",
       {31, 0, 0, 31}, {HASH_LOWER, HASH_LOWER, HASH_LOWER, HASH_LOWER}, {8, 60, 8, 0}, 7},
      {"a move-only entry is not exact",
       {0, 0, 0, 0}, {HASH_EXACT, HASH_MOVE_ONLY, HASH_EXACT, HASH_EXACT}, {0, 0, 0, 0}, 4},
  };
  // In an empty bucket keys[i] lands at slots[i], so the two arrays stay parallel.
  const u64 keys[4] = {K1, K2, K3, K4};
  const unsigned slots[4] = {5, 4, 7, 6};
  for (const ReplaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    clear_hash_tables();
    for (int i = 0; i < 4; i++) {
      // The residents carry move 100 + i and a threat of 1, so a wholly replaced entry can be
      // shown to keep neither.
      hash_age = c.age[i];
      store_main_hash(WHITE, keys[i], c.depth[i], 0, c.type[i], 0, 100 + i, 1);
    }
    // The newcomer is stored at age 0, the age every case's priorities are measured against.
    hash_age = 0;
    store_main_hash(WHITE, K5, 4, 0, HASH_UPPER, -7, 0, 0);
    for (int i = 0; i < 4; i++) {
      if (slots[i] == (unsigned)c.victim) {
        EXPECT_EQ(at(WHITE, slots[i]).key, K5);
        // Replaced whole: no move, no mate-threat bit of the old entry.
        EXPECT_EQ(at(WHITE, slots[i]).move, 0u);
        // With no threat bit and age 0, the flags hold only the type part, HASH_UPPER - 4.
        EXPECT_EQ(at(WHITE, slots[i]).flags, (HASH_UPPER - 4));
        EXPECT_EQ(at(WHITE, slots[i]).score, -7);
        EXPECT_EQ(at(WHITE, slots[i]).depth, 4);
      } else {
        EXPECT_EQ(at(WHITE, slots[i]).key, keys[i]) << "slot " << slots[i];
      }
    }
  }
}

// A second store for the same key passes no move and no threat. The test expects the old move 777
// and the threat bit to survive, while score, depth, type and age come from the new store.
TEST_F(HashTableTest, SameKeyUpdatesKeepTheOldMoveAndTheMateThreat) {
  hash_age = 9;
  store_main_hash(WHITE, K1, 20, 0, HASH_LOWER, 50, 777, 1);
  hash_age = 10;
  store_main_hash(WHITE, K1, 24, 0, HASH_UPPER, -30, 0, 0);
  const HashEntry& e = at(WHITE, 5);
  EXPECT_EQ(e.move, 777u);
  EXPECT_EQ(e.score, -30);
  EXPECT_EQ(e.depth, 24);
  // The flags pack the type as HASH_UPPER - 4, the threat as bit value 4 and the age from bit 3
  // up. Age 10 adds 80.
  EXPECT_EQ(e.flags, (HASH_UPPER - 4) | 4 | (10 << 3));
  Probe p = probe(WHITE, K1, 0, 0, -100, 100);
  EXPECT_EQ(p.threat, 1);
  EXPECT_EQ(p.move, 777u);
  // A store with a move replaces the move.
  store_main_hash(WHITE, K1, 24, 0, HASH_EXACT, 5, 888, 0);
  // The threat bit stays set although this store passed a threat of 0.
  EXPECT_EQ(at(WHITE, 5).move, 888u);
  EXPECT_TRUE(at(WHITE, 5).flags & 4);
}

// Storing the move an entry already holds as move-only leaves every byte alone, including the age,
// even though the age has moved from 4 to 5.
TEST_F(HashTableTest, MoveOnlyStoresLeaveAnEntryWithThatMoveUntouched) {
  hash_age = 4;
  store_main_hash(WHITE, K1, 32, 3, HASH_EXACT, 3001, 999, 0);
  const HashEntry before = at(WHITE, 5);
  hash_age = 5;
  store_main_hash(WHITE, K1, 0, 0, HASH_MOVE_ONLY, 0, 999, 0);
  EXPECT_EQ(memcmp(&before, &at(WHITE, 5), sizeof before), 0);
  // Another move turns it into a move-only entry of depth 0.
  store_main_hash(WHITE, K1, 0, 0, HASH_MOVE_ONLY, 0, 998, 0);
  EXPECT_EQ(at(WHITE, 5).move, 998u);
  EXPECT_EQ(at(WHITE, 5).depth, 0);
  EXPECT_EQ(at(WHITE, 5).score, 0);
  // A different move rewrites the entry: the flags become 3 with age 5 shifted in, that is 43.
  EXPECT_EQ(at(WHITE, 5).flags, 3 | (5 << 3));
}

// `held` is the raw score in the entry; `read` is what a probe at `read_ply` returns.
struct MateCase {
  int score, store_ply, read_ply;
  int held, read;
};

// Scores up to ±3000 are kept unchanged. Beyond that the cases move the held score 40 × (ply + 1)
// further from zero and move it back when read. For example, 3001 stored at ply 2 is held as 3121,
// read at ply 0 as 3081, and read at ply 2 as 3001.
TEST_F(HashTableTest, MateLikeScoresAreHeldRelativeToTheStoringNode) {
  const MateCase cases[] = {
      {3000, 2, 0, 3000, 3000},          {-3000, 2, 0, -3000, -3000},
      {3001, 2, 2, 3121, 3001},          {3001, 2, 0, 3121, 3081},
      {-3001, 2, 0, -3121, -3081},       {19960, 5, 5, 20200, 19960},
      {-19960, 0, 7, -20000, -19680},    {0, 9, 1, 0, 0},
      {MATE_SCORE - 40 * 10, 9, 3, 20000, 20000 - 160},
  };
  for (const MateCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.score << " at ply " << c.store_ply);
    clear_hash_tables();
    store_main_hash(WHITE, K1, 8, c.store_ply, HASH_EXACT, c.score, 1, 0);
    EXPECT_EQ(at(WHITE, 5).score, c.held);
    EXPECT_EQ(probe(WHITE, K1, 0, c.read_ply, -30000, 30000).score, c.read);
  }
  // The same into a replaced entry.
  clear_hash_tables();
  // These four stores fill K5's bucket, so K5 must replace an entry. The adjustment there must
  // round-trip just as it does into an empty entry.
  for (u64 k : {K1, K2, K3, K4}) store_main_hash(WHITE, k, 8, 0, HASH_EXACT, 0, 1, 0);
  store_main_hash(WHITE, K5, 4, 6, HASH_LOWER, -19880, 2, 0);
  EXPECT_EQ(probe(WHITE, K5, 0, 6, -30000, 30000).score, -19880);
}

struct ProbeCase {
  const char* name;
  int type, stored_depth, score;  // the entry
  int depth, alpha, beta;         // the probe
  int code;
};

// The cases show the depth rules. An entry within 16 units of the requested depth still yields
// PROBE_SHALLOW_CUT (stored 4 against 20), while 17 short (stored 3) gives only PROBE_HIT. An
// upper bound above alpha but below beta gives PROBE_AVOID_NULL.
TEST_F(HashTableTest, EveryProbeResult) {
  const ProbeCase cases[] = {
      {"exact, deep enough", HASH_EXACT, 20, 0, 20, 50, 60, HASH_EXACT},
      {"lower at beta", HASH_LOWER, 20, 100, 16, 0, 100, HASH_LOWER},
      {"lower below beta", HASH_LOWER, 20, 100, 16, 0, 101, PROBE_HIT},
      {"upper at alpha", HASH_UPPER, 20, -50, 20, -50, 0, HASH_UPPER},
      {"upper above alpha, below beta", HASH_UPPER, 20, -50, 20, -60, 0, PROBE_AVOID_NULL},
      {"upper at beta", HASH_UPPER, 20, -50, 20, -60, -50, PROBE_HIT},
      {"move only, deep enough", HASH_MOVE_ONLY, 0, 0, 0, -10, 10, PROBE_HIT},
      {"move only, D below 0", HASH_MOVE_ONLY, 0, 0, -8, 10, 20, PROBE_HIT},
      {"exact, 17 units short", HASH_EXACT, 3, 40, 20, 0, 100, PROBE_HIT},
      {"exact, 16 units short", HASH_EXACT, 4, 40, 20, 0, 100, PROBE_SHALLOW_CUT},
      {"exact shallow, at alpha", HASH_EXACT, 4, 40, 20, 40, 100, PROBE_HIT},
      {"lower shallow, at beta", HASH_LOWER, 4, 100, 20, 0, 100, PROBE_SHALLOW_CUT},
      {"lower shallow, below beta", HASH_LOWER, 4, 99, 20, 0, 100, PROBE_HIT},
      {"upper shallow, below beta", HASH_UPPER, 4, 99, 20, 0, 100, PROBE_AVOID_NULL},
      {"upper shallow, at beta", HASH_UPPER, 4, 100, 20, 0, 100, PROBE_HIT},
      {"upper far too shallow", HASH_UPPER, 3, -99, 20, 0, 100, PROBE_HIT},
      {"move only, shallow", HASH_MOVE_ONLY, 0, 0, 8, -10, 10, PROBE_HIT},
      {"D - 16 below 0", HASH_EXACT, 0, 5, 10, 0, 100, PROBE_SHALLOW_CUT},
  };
  for (const ProbeCase& c : cases) {
    SCOPED_TRACE(c.name);
    clear_hash_tables();
    // K3 also maps to index 5. The entry carries move 4242 and a threat of 1 so every result can
    // be checked to report them.
    store_main_hash(BLACK, K3, c.stored_depth, 0, c.type, c.score, 4242, 1);
    Probe p = probe(BLACK, K3, c.depth, 0, c.alpha, c.beta);
    EXPECT_EQ(p.code, c.code);
    // Every hit reports the entry, whatever the code.
    EXPECT_EQ(p.move, 4242u);
    // A move-only entry reports a score of 0, whatever score was passed to the store.
    EXPECT_EQ(p.score, c.type == HASH_MOVE_ONLY ? 0 : c.score);
    EXPECT_EQ(p.depth, c.stored_depth);
    EXPECT_EQ(p.threat, 1);
  }
  // A miss writes nothing.
  Probe miss = probe(BLACK, K4, 0, 0, -10, 10);
  // K4 was never stored, so the sentinels must come back untouched.
  EXPECT_EQ(miss.code, PROBE_MISS);
  EXPECT_EQ(miss.score, 12345);
  EXPECT_EQ(miss.move, 0xdeadu);
  EXPECT_EQ(miss.depth, -1);
}

// The grid covers negative, zero and large depths against narrow and full windows; none may turn a
// move-only entry into a cutoff.
TEST_F(HashTableTest, MoveOnlyEntriesNeverCutOff) {
  store_main_hash(WHITE, K2, 0, 0, HASH_MOVE_ONLY, 0, 31, 0);
  for (int depth : {-16, -4, 0, 4, 16, 20, 64})
    for (int alpha : {-20000, -1, 0, 1})
      for (int beta : {-1, 0, 1, 20000}) {
        EXPECT_EQ(probe(WHITE, K2, depth, 0, alpha, beta).code, PROBE_HIT)
            << depth << " " << alpha << " " << beta;
      }
}

TEST_F(HashTableTest, KeyZeroIsNeverStoredNorFound) {
  store_main_hash(WHITE, 0, 40, 0, HASH_EXACT, 77, 5, 0);
  // The table was cleared in SetUp, so any nonzero move would have come from this store.
  for (unsigned i = 0; i < 16; i++) EXPECT_EQ(at(WHITE, i).move, 0u);
  EXPECT_EQ(probe(WHITE, 0, 0, 0, -100, 100).code, PROBE_MISS);
}

// Tables smaller than a bucket still hold four entries, and a probe or a
// store never reads past them.
TEST_F(HashTableTest, TablesBelowABucketHoldOneWholeBucket) {
  // Tables of 1, 2 and 4 entries give masks 0, 1 and 3. The five keys differ in their low bits,
  // yet all four stored keys, and then a fifth, must be found again.
  for (uint64_t entries : {1u, 2u, 4u}) {
    SCOPED_TRACE(entries);
    ASSERT_TRUE(resize_main_hash(entries));
    EXPECT_EQ(hash_mask, (int)entries - 1);
    const u64 keys[5] = {0x10, 0x21, 0x32, 0x43, 0x54};
    for (int i = 0; i < 4; i++) store_main_hash(WHITE, keys[i], 8, 0, HASH_EXACT, i, 10 + i, 0);
    for (int i = 0; i < 4; i++) EXPECT_EQ(probe(WHITE, keys[i], 0, 0, -9, 9).move, 10u + i);
    store_main_hash(WHITE, keys[4], 8, 0, HASH_EXACT, 4, 14, 0);
    EXPECT_EQ(probe(WHITE, keys[4], 0, 0, -9, 9).move, 14u);
  }
}

// Parses the coordinate text and completes it against the position. On failure it records a test
// failure and returns whatever `m` holds.
Move move_of(SearchBlock* b, const char* text) {
  Move m = 0;
  EXPECT_TRUE(coord_to_move(&m, text) && complete_user_move(b, &m)) << text;
  return m;
}

// The keys are taken before each move is made, then all three are unmade, so keys[i] is the
// position in which moves[i] is played.
TEST_F(HashTableTest, PlantingTheLineStoresItsMovesAndLeavesTheBoardAsItWas) {
  ASSERT_TRUE(resize_main_hash(1024));
  BlockPtr b = new_block();
  set_start_position(b.get());
  const std::string fen = fen_of(b.get());
  // The positions along the line, with a move each.
  const char* line[] = {"e2e4", "e7e5", "g1f3"};
  u64 keys[3];
  Move moves[3];
  for (int i = 0; i < 3; i++) {
    keys[i] = b->hash_key;
    moves[i] = move_of(b.get(), line[i]);
    make_move(b.get(), moves[i]);
  }
  for (int i = 2; i >= 0; i--) unmake_move(b.get());
  // The first position already holds the line's move with a score; the
  // second another move and a mate threat.
  store_main_hash(WHITE, keys[0], 24, 0, HASH_EXACT, 33, moves[0], 0);
  // The second position holds a different move with a threat. Planting is expected to replace the
  // move, with depth 0, while keeping the threat.
  store_main_hash(BLACK, keys[1], 20, 1, HASH_LOWER, 44, 12345, 1);
  // The line is written by hand into ply 0's principal variation, the one array the planting reads
  // here.
  b->ply_stack[0].pv_length = 3;
  for (int i = 0; i < 3; i++) b->ply_stack[0].pv[i] = moves[i];
  plant_principal_variation(b.get());

  // Planting must make and unmake the line's moves, leaving the position, the ply and the current
  // ply record as they were.
  EXPECT_EQ(fen_of(b.get()), fen);
  EXPECT_EQ(b->ply, 0);
  EXPECT_EQ(b->cur_ply_rec, &b->ply_stack[0]);
  Probe first = probe(WHITE, keys[0], 24, 0, -100, 100);
  EXPECT_EQ(first.code, HASH_EXACT);
  EXPECT_EQ(first.score, 33);
  Probe second = probe(BLACK, keys[1], 0, 1, -100, 100);
  EXPECT_EQ(second.code, PROBE_HIT);
  EXPECT_EQ(second.move, moves[1]);
  EXPECT_EQ(second.depth, 0);
  EXPECT_EQ(second.threat, 1);
  EXPECT_EQ(probe(WHITE, keys[2], 0, 2, -100, 100).move, moves[2]);
}

// The second move either repeats white's e4 on black's turn or is empty. Either way, planting
// keeps only the first move.
TEST_F(HashTableTest, APlantedLineStopsAtAMoveThatDoesNotFit) {
  ASSERT_TRUE(resize_main_hash(1024));
  BlockPtr b = new_block();
  set_start_position(b.get());
  const std::string fen = fen_of(b.get());
  const u64 start_key = b->hash_key;
  const Move e4 = move_of(b.get(), "e2e4");
  make_move(b.get(), e4);
  const u64 after_e4 = b->hash_key;
  unmake_move(b.get());
  // After 1. e4: white's move again, or no move.
  for (Move second : {e4, (Move)0}) {
    SCOPED_TRACE(second);
    clear_hash_tables();
    b->ply_stack[0].pv_length = 3;
    b->ply_stack[0].pv[0] = e4;
    b->ply_stack[0].pv[1] = second;
    b->ply_stack[0].pv[2] = e4;
    plant_principal_variation(b.get());
    EXPECT_EQ(fen_of(b.get()), fen);
    EXPECT_EQ(probe(WHITE, start_key, 0, 0, -1, 1).move, e4);
    // Nothing is stored for the move that does not fit.
    EXPECT_EQ(probe(BLACK, after_e4, 0, 1, -1, 1).code, PROBE_MISS);
  }
}

// ---------------------------------------------------------------------------
// Sizes and memory

struct SizeCase {
  uint32_t megabytes;
  unsigned entry_bytes;
  uint64_t entries;
};

// The request is megabytes × 2^20 bytes divided by the entry size, rounded down to a power of two.
// For example, 1 MB of 24-byte entries is 43690, which gives 32768. The largest request works out
// just under 2^47 and gives 2^46, a count that needs 64 bits. Zero gives one entry.
TEST(HashTableSizes, TheLargestPowerOfTwoNotAboveTheRequestIn64Bits) {
  const SizeCase cases[] = {
      {0, 32, 1},          {1, 32, 32768},           {2, 32, 65536},
      {64, 32, 2097152},   {4096, 32, 134217728},    {0, 24, 1},
      {1, 24, 32768},      {2, 24, 65536},           {64, 24, 2097152},
      {4096, 24, 134217728}, {0, 8, 1},             {2, 8, 262144},
      {4096, 8, 536870912}, {4294967295u, 32, (uint64_t)1 << 46},
  };
  for (const SizeCase& c : cases) {
    EXPECT_EQ(hash_entries_for_megabytes(c.megabytes, c.entry_bytes), c.entries)
        << c.megabytes << " MB of " << c.entry_bytes;
  }
}

TEST(HashTableSizes, RefusedSizesLeaveTheTablesInUse) {
  ensure_main_record();
  ASSERT_TRUE(resize_main_hash(256));
  ASSERT_TRUE(resize_pawn_hash(256));
  ThreadRecord* r = thread_records[0];
  HashEntry* main_before = r->hash_tab[0];
  PawnHashEntry* pawn_before = r->pawn_hash_tab;
  const uint64_t bytes = hash_table_bytes();
  // The refused counts are zero, 3 (not a power of two), and the two large sizes.
  for (uint64_t entries : {(uint64_t)0, (uint64_t)3, (uint64_t)1 << 32, (uint64_t)1 << 46}) {
    EXPECT_FALSE(resize_main_hash(entries)) << entries;
    EXPECT_FALSE(resize_pawn_hash(entries)) << entries;
    EXPECT_FALSE(alloc_eval_hash(r, entries == 0 ? 3 : entries)) << entries;
  }
  // After every refusal the masks, the array pointers and the byte total are those of the
  // 256-entry tables.
  EXPECT_EQ(hash_mask, 255);
  EXPECT_EQ(pawn_hash_mask, 255);
  EXPECT_EQ(eval_hash_mask, 255);
  EXPECT_EQ(r->hash_tab[0], main_before);
  EXPECT_EQ(r->pawn_hash_tab, pawn_before);
  EXPECT_EQ(hash_table_bytes(), bytes);
}

// The three tables are resized to 64 so each can be checked entry by entry, then put back to 256
// at the end.
TEST(HashTableSizes, NewTablesAreZeroedAndClearingEmptiesAllThree) {
  ensure_main_record();
  ThreadRecord* r = thread_records[0];
  ASSERT_TRUE(resize_pawn_hash(64));
  ASSERT_TRUE(resize_eval_hash(64));
  ASSERT_TRUE(resize_main_hash(64));
  const PawnHashEntry zero_pawn = {};
  const EvalHashEntry zero_eval = {};
  for (int i = 0; i < 64; i++) {
    EXPECT_EQ(r->hash_tab[0][i].key | r->hash_tab[1][i].key, 0u);
    EXPECT_EQ(memcmp(&r->pawn_hash_tab[i], &zero_pawn, sizeof zero_pawn), 0);
    EXPECT_EQ(memcmp(&r->eval_hash_tab[i], &zero_eval, sizeof zero_eval), 0);
  }
  // Every table is marked with nonzero values so that clearing has something to undo in each of
  // them.
  for (int i = 0; i < 64; i++) {
    r->hash_tab[1][i].key = 0x77;
    r->pawn_hash_tab[i].key = 0x88;
    r->eval_hash_tab[i].check = 0x99;
  }
  clear_hash_tables();
  for (int i = 0; i < 64; i++) {
    EXPECT_EQ(r->hash_tab[1][i].key, 0u);
    EXPECT_EQ(r->pawn_hash_tab[i].key, 0u);
    EXPECT_EQ(r->eval_hash_tab[i].check, 0u);
  }
  ASSERT_TRUE(resize_pawn_hash(256));
  ASSERT_TRUE(resize_eval_hash(256));
  ASSERT_TRUE(resize_main_hash(256));
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Returns the process's virtual size in bytes from the kB value on its VmSize line, or -1 when no
// such line is read.
long virtual_memory_bytes() {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word) {
    if (word == "VmSize:") {
      long kb = 0;
      status >> kb;
      return kb * 1024;
    }
  }
  return -1;
}

// Ends the process with 0 when a resize that runs out of memory at the
// second record is refused and leaves both records as they were.
[[noreturn]] void resize_with_little_memory() {
  // A second record without its thread: the resize only looks at the
  // records.
  ThreadRecord* second = new ThreadRecord();
  // Exit code 2 tells a failed set-up apart from a failed expectation, which exits with 1.
  if (!alloc_thread_tables(second)) _exit(2);
  thread_records[1] = second;
  thread_count = 2;
  const uint64_t bytes = hash_table_bytes();
  HashEntry* first_0 = thread_records[0]->hash_tab[0];
  HashEntry* first_1 = thread_records[0]->hash_tab[1];
  HashEntry* second_0 = second->hash_tab[0];
  HashEntry* second_1 = second->hash_tab[1];
  // Room for one record's pair of 64 MB arrays and a little more.
  const rlim_t room = (rlim_t)(virtual_memory_bytes() + 200L * 1048576);
  rlimit limit = {room, room};
  setrlimit(RLIMIT_AS, &limit);
  // 2^22 entries per side is the size the room above is measured against.
  bool refused = !resize_main_hash((uint64_t)1 << 22);
  bool kept = hash_mask == 255 && hash_table_bytes() == bytes &&
              thread_records[0]->hash_tab[0] == first_0 &&
              thread_records[0]->hash_tab[1] == first_1 && second->hash_tab[0] == second_0 &&
              second->hash_tab[1] == second_1;
  // Only a refused resize with both records unchanged exits with 0.
  _exit(refused && kept ? 0 : 1);
}

// The sanitizers reserve their own memory as they go, so the address-space
// limit is set only in a plain build, in a child process.
TEST(HashTableSizes, AResizeThatFailsHalfWayKeepsEveryRecordAsItWas) {
  ensure_main_record();
  // 256 entries make the expected mask 255 in the child's check.
  ASSERT_TRUE(resize_main_hash(256));
  // The limit and the second record exist only in the child process, so the test process keeps its
  // memory and its single record.
  EXPECT_EXIT(resize_with_little_memory(), testing::ExitedWithCode(0), "");
}
#endif

}  // namespace
