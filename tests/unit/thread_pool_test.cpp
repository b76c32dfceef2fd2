// thread_pool_test.cpp - worker threads started and released by the thread
// count, their records and tables, the ready count, the hand-over of a root
// block to thread 0, the shared transposition table under several threads,
// and the size and thread-count requests that wait for a running search.
// Every suite here starts threads; ./test.sh runs them under
// ThreadSanitizer as well.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "driver/commands.h"
#include "driver/commands_hash.h"
#include "eval/hash_tables.h"
#include "search/records.h"
#include "search/threads.h"
#include "command_lines.h"
#include "test_blocks.h"

namespace {

// Builds thread record 0 once per run and keeps its active block as main_block; unlike the shared
// helper, it does not build the attack tables first.
void ensure_main_record() {
  if (!thread_records[0]) {
    create_main_thread_record();
    main_block = thread_records[0]->active_block;
  }
}

// Polls until the condition holds; the long guard only keeps a broken pool
// from hanging the run.
template <class Condition>
bool eventually(Condition condition) {
  // At one poll per millisecond the five-minute guard only matters when a pool never reaches the
  // condition.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(300);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Returns the start and release lines that set_thread_count prints, so tests can check which slots
// changed and in what order.
std::string counting_output(int n) {
  testing::internal::CaptureStdout();
  set_thread_count(n);
  return testing::internal::GetCapturedStdout();
}

class ThreadPool : public testing::Test {
 protected:
  // Every test starts from thread 0 alone, so the table bytes read here are one record's worth and
  // serve as the unit for later totals.
  void SetUp() override {
    ensure_main_record();
    ASSERT_EQ(thread_count, 1);
    bytes_at_start = hash_table_bytes();
  }
  void TearDown() override {
    // Some tests leave a search marked as running, so it is cleared before dropping back to one
    // thread; the checks then require every worker slot to be empty and no thread to be counted
    // ready.
    search_running = SEARCH_NONE;
    counting_output(1);
    EXPECT_EQ(thread_count, 1);
    EXPECT_EQ(ready_thread_count, 0);
    for (int slot = 1; slot < MAX_THREADS; slot++) EXPECT_EQ(thread_records[slot], nullptr);
  }
  uint64_t bytes_at_start = 0;
};

TEST_F(ThreadPool, RaisingAndLoweringTheCountBuildsAndReleasesRecordsFromTheTop) {
  ThreadRecord* const main_record = thread_records[0];
  const uint64_t one_record = bytes_at_start;
  // Workers start in rising slot order from 1; thread 0 is the main record and is never announced.
  EXPECT_EQ(counting_output(8),
            "+ Thread 1 started.\n+ Thread 2 started.\n+ Thread 3 started.\n+ Thread 4 started.\n"
            "+ Thread 5 started.\n+ Thread 6 started.\n+ Thread 7 started.\n");
  EXPECT_EQ(thread_count, 8);
  for (int slot = 1; slot < 8; slot++) {
    ThreadRecord* r = thread_records[slot];
    ASSERT_NE(r, nullptr) << slot;
    // A new worker sleeps with no block and owns its own main, pawn and eval tables.
    EXPECT_EQ(r->state, THREAD_SLEEPING);
    EXPECT_EQ(r->active_block, nullptr);
    EXPECT_NE(r->hash_tab[0], nullptr);
    EXPECT_NE(r->hash_tab[1], nullptr);
    EXPECT_NE(r->pawn_hash_tab, nullptr);
    EXPECT_NE(r->eval_hash_tab, nullptr);
    for (const SearchBlock& b : r->blocks) {
      EXPECT_FALSE(b.in_use);
      EXPECT_EQ(b.nodes, 0u);
    }
  }
  // Each record holds tables of the same size, so eight threads take eight times the memory of
  // one.
  EXPECT_EQ(hash_table_bytes(), 8 * one_record);

  // Lowering the count releases records from the top slot down, 7 through 2.
  EXPECT_EQ(counting_output(2),
            "- Thread 7 terminated.\n- Thread 6 terminated.\n- Thread 5 terminated.\n"
            "- Thread 4 terminated.\n- Thread 3 terminated.\n- Thread 2 terminated.\n");
  EXPECT_EQ(thread_count, 2);
  EXPECT_NE(thread_records[1], nullptr);
  for (int slot = 2; slot < MAX_THREADS; slot++) EXPECT_EQ(thread_records[slot], nullptr);
  EXPECT_EQ(hash_table_bytes(), 2 * one_record);

  EXPECT_EQ(counting_output(1), "- Thread 1 terminated.\n");
  // Record 0 is never released and stays working.
  EXPECT_EQ(thread_records[0], main_record);
  EXPECT_EQ(main_record->state, THREAD_WORKING);
  EXPECT_EQ(hash_table_bytes(), one_record);
}

TEST_F(ThreadPool, CountsBelowOneAndAboveTheLimitAreHeldToThem) {
  EXPECT_EQ(counting_output(3), "+ Thread 1 started.\n+ Thread 2 started.\n");
  // Zero is held to one thread, so both workers go.
  EXPECT_EQ(counting_output(0), "- Thread 2 terminated.\n- Thread 1 terminated.\n");
  EXPECT_EQ(thread_count, 1);
  counting_output(-5);
  EXPECT_EQ(thread_count, 1);
  counting_output(MAX_THREADS + 40);
  EXPECT_EQ(thread_count, MAX_THREADS);
  for (int slot = 0; slot < MAX_THREADS; slot++) EXPECT_NE(thread_records[slot], nullptr);
}

// If released records left tables behind, the total after these rounds would exceed the
// single-record start.
TEST_F(ThreadPool, StartingAndReleasingManyTimesLeavesNothingBehind) {
  for (int round = 0; round < 3; round++) {
    counting_output(4);
    counting_output(2);
    counting_output(6);
    counting_output(1);
  }
  EXPECT_EQ(hash_table_bytes(), bytes_at_start);
}

TEST_F(ThreadPool, ReadyThreadsAreCountedAndGoBackToSleep) {
  counting_output(4);
  // The ready count is kept by the workers as they see their states change, so the test polls for
  // it instead of reading it at once.
  for (int slot = 1; slot < 4; slot++) thread_records[slot]->state = THREAD_READY;
  EXPECT_TRUE(eventually([] { return ready_thread_count == 3; }));
  for (int slot = 1; slot < 4; slot++) thread_records[slot]->state = THREAD_SLEEPING;
  EXPECT_TRUE(eventually([] { return ready_thread_count == 0; }));
}

TEST_F(ThreadPool, AWorkerReleasedWhileReadyEnds) {
  counting_output(3);
  thread_records[1]->state = THREAD_READY;
  thread_records[2]->state = THREAD_READY;
  EXPECT_TRUE(eventually([] { return ready_thread_count == 2; }));
  // Releasing ready workers takes them out of the ready count before set_thread_count returns, so
  // no polling is needed here.
  EXPECT_EQ(counting_output(1), "- Thread 2 terminated.\n- Thread 1 terminated.\n");
  EXPECT_EQ(ready_thread_count, 0);
}

TEST_F(ThreadPool, TablesOfNewThreadsHaveTheSizeInForceAndKeysSpreadOverRecords) {
  // The size is set before the workers start, so each new record's tables have 64 entries and the
  // mask is 63.
  ASSERT_TRUE(resize_main_hash(64));
  counting_output(3);
  EXPECT_EQ(hash_mask, 63);
  clear_hash_tables();
  for (u64 key = 1; key < 40; key++) {
    store_main_hash(WHITE, key * 0x9E3779B97F4A7C15ull, 8, 0, HASH_EXACT, (int)key, (Move)key, 0);
  }
  for (u64 key = 1; key < 40; key++) {
    const u64 k = key * 0x9E3779B97F4A7C15ull;
    // The record is k % 3 and the bucket starts at (k / 3) & 63.
    const HashEntry* t = thread_records[k % 3]->hash_tab[WHITE];
    const uint32_t index = (uint32_t)(k / 3) & 63;
    bool found = false;
    // A bucket is four entries reached as index ^ j; for index 5 these are 5, 4, 7 and 6.
    for (uint32_t j = 0; j < 4; j++) found |= t[index ^ j].key == k;
    EXPECT_TRUE(found) << key;
    int score = 0, threat = 0, depth = 0;
    Move move = 0;
    EXPECT_EQ(probe_main_hash(WHITE, k, 8, 0, &score, &move, -1, 1, &threat, &depth), HASH_EXACT);
    EXPECT_EQ(move, (Move)key);
  }
  // Back to one thread and 256 entries, the mask of 255 that later tests expect.
  counting_output(1);
  ASSERT_TRUE(resize_main_hash(256));
}

// A root block that a worker adopted at a split and finished goes back to
// thread 0, which waits for it in its ready state. The block is marked
// stopped, so whichever node search runs ends at once.
TEST_F(ThreadPool, ARootBlockFinishedByAWorkerIsHandedBackToThreadZero) {
  counting_output(2);
  ThreadRecord* main_record = thread_records[0];
  ThreadRecord* worker = thread_records[1];
  SearchBlock* root = &main_record->blocks[0];
  set_start_position(root);
  root->stopped = 1;
  // Thread index 1 and the worker's active block mark the root as held by thread 1, while thread 0
  // is ready and idle as if waiting for it.
  root->thread_index = 1;
  main_record->active_block = nullptr;
  main_record->state = THREAD_READY;
  worker->active_block = root;
  worker->state = THREAD_WORKING;
  // Returns once thread 0 is working on the root again with its index set back to 0.
  search_on_main_thread();
  EXPECT_EQ(main_record->state, THREAD_WORKING);
  EXPECT_EQ(main_record->active_block, root);
  EXPECT_EQ(root->thread_index, 0);
  // The worker drops back to ready on its own thread, so this is polled.
  EXPECT_TRUE(eventually([&] { return worker->state == THREAD_READY; }));
  EXPECT_EQ(worker->active_block, nullptr);
  // Sleeping brings the ready count to zero, which TearDown requires.
  worker->state = THREAD_SLEEPING;
  EXPECT_TRUE(eventually([] { return ready_thread_count == 0; }));
  // Cleared so later searches on this block are not cut off at once.
  root->stopped = 0;
}

TEST_F(ThreadPool, DirectEntryOnThreadZeroStartsTheNodeAtTheBlocksPly) {
  ThreadRecord* main_record = thread_records[0];
  SearchBlock* root = main_record->active_block;
  ASSERT_EQ(root, main_block);
  set_start_position(root);
  root->stopped = 1;
  // A stale split ply; the entry must replace it with the block's own ply.
  root->split_ply = 7;
  search_on_main_thread();
  EXPECT_EQ(root->split_ply, root->ply);
  EXPECT_EQ(main_record->state, THREAD_WORKING);
  root->stopped = 0;
}

// Stores and probes from several threads at once on a small table, with a
// clear in the middle: the entries are shared without a lock and without a
// data race.
TEST_F(ThreadPool, SharedTableUnderSeveralThreads) {
  counting_output(2);
  ASSERT_TRUE(resize_main_hash(64));
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; t++) {
    threads.emplace_back([t] {
      for (u64 i = 1; i <= 20000; i++) {
        // The thread number in the high bits keeps each thread's keys apart, and probing key ^ 1
        // mostly looks up entries that were never stored.
        const u64 key = (i * 2654435761u) ^ ((u64)t << 40);
        store_main_hash((int)(i & 1), key, (int)(i & 63), (int)(i & 7), HASH_EXACT + (int)(i & 3),
                        (int)(i % 7000) - 3500, (Move)i, (int)(i & 1));
        int score = 0, threat = 0, depth = 0;
        Move move = 0;
        probe_main_hash((int)(i & 1), key ^ 1, 8, 0, &score, &move, -50, 50, &threat, &depth);
      }
    });
  }
  // Clears run on the test thread while the four writers are still storing and probing.
  for (int i = 0; i < 20; i++) clear_main_hash_entries();
  for (std::thread& thread : threads) thread.join();
  counting_output(1);
  ASSERT_TRUE(resize_main_hash(256));
}

// ---------------------------------------------------------------------------
// Requests while a search runs

TEST_F(ThreadPool, SizeAndThreadRequestsDuringASearchWaitForItsEnd) {
  // While a search is marked running, size and thread-count commands print nothing and change
  // nothing; they are only queued.
  search_running = SEARCH_OWN;
  HashEntry* table_before = thread_records[0]->hash_tab[0];
  EXPECT_EQ(output_of("ht 1 pht 2 mt 3 eht 0"), "");
  EXPECT_EQ(thread_count, 1);
  EXPECT_EQ(hash_mask, 255);
  EXPECT_EQ(pawn_hash_mask, 255);
  EXPECT_EQ(eval_hash_mask, 255);
  EXPECT_EQ(thread_records[0]->hash_tab[0], table_before);
  EXPECT_TRUE(resize_pending());
  // A later request of a kind replaces the earlier one.
  EXPECT_EQ(output_of("cores 2"), "");
  // Still running: nothing happens.
  testing::internal::CaptureStdout();
  // A pending request is still held while the search runs.
  apply_pending_resizes();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(hash_mask, 255);

  search_running = SEARCH_NONE;
  testing::internal::CaptureStdout();
  apply_pending_resizes();
  // The sizes are applied before the thread starts, so the new worker gets tables of the new
  // sizes; "mt 3" was replaced by "cores 2".
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "ht 65536 X 16 = 1.0 MB\npht 65536 X 24 = 1.5 MB\neht 1 X 8 = 0.0 MB\n"
            "+ Thread 1 started.\nprocessors [2]\n");
  EXPECT_FALSE(resize_pending());
  EXPECT_EQ(thread_count, 2);
  // The 65536 main entries are split between the two side tables of 32768 each, hence the mask
  // 32767; the single eval entry gives mask 0.
  EXPECT_EQ(hash_mask, 32767);
  EXPECT_EQ(pawn_hash_mask, 65535);
  EXPECT_EQ(eval_hash_mask, 0);
  // The new thread's tables have the new sizes (each map holds one page
  // more than its table, rounded up to whole pages).
  const uint64_t page = (uint64_t)sysconf(_SC_PAGESIZE);
  auto map_bytes = [page](uint64_t bytes) { return (bytes + page - 1) / page * page + page; };
  EXPECT_EQ(hash_table_bytes(),
            2 * (2 * map_bytes(32768 * 16) + map_bytes(65536 * 24) + map_bytes(8)));
  // Restores one thread and the 256-entry tables the other tests expect.
  output_of("mt 1");
  ASSERT_TRUE(resize_main_hash(256));
  ASSERT_TRUE(resize_pawn_hash(256));
  ASSERT_TRUE(resize_eval_hash(256));
}

TEST_F(ThreadPool, ClearingDuringASearchEmptiesTheMainTableAtOnceAndTheRestAfterwards) {
  ThreadRecord* r = thread_records[0];
  clear_hash_tables();
  store_main_hash(WHITE, 0x1234, 8, 0, HASH_EXACT, 1, 2, 0);
  // Entries written directly into slot 3 show whether a clear has reached the pawn and eval tables
  // yet.
  r->pawn_hash_tab[3].key = 0x55;
  r->eval_hash_tab[3].check = 0x66;
  search_running = SEARCH_OWN;
  output_of("clear_hash");
  int score = 0, threat = 0, depth = 0;
  Move move = 0;
  // The main table is emptied even while the search runs.
  EXPECT_EQ(probe_main_hash(WHITE, 0x1234, 8, 0, &score, &move, -1, 1, &threat, &depth), PROBE_MISS);
  EXPECT_EQ(r->pawn_hash_tab[3].key, 0x55u);
  EXPECT_EQ(r->eval_hash_tab[3].check, 0x66u);
  search_running = SEARCH_NONE;
  // The pawn and eval tables are only emptied once the search has ended and the pending work is
  // applied.
  apply_pending_resizes();
  EXPECT_EQ(r->pawn_hash_tab[3].key, 0u);
  EXPECT_EQ(r->eval_hash_tab[3].check, 0u);
}

}  // namespace
