// An owner of a split never waits on a worker process without end: an
// answer it refuses, or no answer in time after a stop, takes the process
// off the split (the node then lacks that move), and a late answer frees
// the process for work again; counters from outside are bounded before
// they are added, and under the block's lock, as every count of a shared
// block is. No MPI runs: nothing is sent to the made-up ranks.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "search/cluster.h"
#include "search/records.h"
#include "search/split_points.h"
#include "search_helpers.h"

namespace {

const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// A split block of thread record 0 at the start position, shared with the
// given processes as if each had been sent a SPLIT of it.
struct SharedBlock {
  SearchBlock* b;
  explicit SharedBlock(std::vector<int> hosts) {
    ensure_main_record();
    b = &thread_records[0]->blocks[BLOCKS_PER_THREAD - 1];
    set_fen(b, START);
    b->ply = 0;
    b->cur_ply_rec = b->ply_stack;
    b->stopped = 0;
    b->lost_host_moves = 0;
    b->nodes = b->qnodes = b->time_check_at = 0;
    PlyRecord* s = b->cur_ply_rec;
    s->alpha = 10;
    s->beta = 60;
    s->best_score = 10;
    s->bound = HASH_UPPER;
    b->worker_host_count = 0;
    const uint64_t address = (uint64_t)(uintptr_t)b;
    for (int h : hosts) {
      b->worker_hosts[b->worker_host_count++] = h;
      memset(&split_messages[h], 0, sizeof split_messages[h]);
      split_messages[h].block_address[0] = (uint32_t)address;
      split_messages[h].block_address[1] = (uint32_t)(address >> 32);
      split_messages[h].path_length = 1;
      send_split_message(h);
    }
  }
  MergeMessage answer(Move move, int score) const {
    MergeMessage g;
    memset(&g, 0, sizeof g);
    const uint64_t address = (uint64_t)(uintptr_t)b;
    g.block_address[0] = (uint32_t)address;
    g.block_address[1] = (uint32_t)(address >> 32);
    g.move = (int32_t)move;
    g.score = score;
    g.nodes[0] = 100;
    return g;
  }
  ~SharedBlock() {
    while (!idle_hosts_empty()) remove_first_idle_host();
    b->worker_host_count = 0;
  }
};

TEST(ClusterOwner, AProcessWhoseAnswerIsRefusedOrLateIsTakenOffItsSplit) {
  SharedBlock shared({5, 6});
  const Move e4 = legal_move(shared.b, "e2e4");
  const Move e5_for_white = make_move_word(E7, E5, BPAWN);

  // A move that is not legal at the node: the answer cannot be taken, and
  // no other will come.
  MergeMessage refused = shared.answer(e5_for_white, 30);
  EXPECT_EQ(take_host_result(5, &refused, MERGE_FIXED_BYTES), nullptr);
  EXPECT_EQ(shared.b->worker_host_count, 1);
  EXPECT_EQ(shared.b->worker_hosts[0], 6);
  EXPECT_EQ(shared.b->lost_host_moves, 1);
  EXPECT_FALSE(host_works_here(5));
  EXPECT_EQ(first_idle_host(), 5);
  remove_first_idle_host();

  // No answer in time after a stop: off the split, but its answer is owed.
  shared.b->stopped = 1;
  give_up_on_hosts(shared.b);
  EXPECT_EQ(shared.b->worker_host_count, 0);
  EXPECT_EQ(shared.b->lost_host_moves, 1) << "a stopped node loses nothing more";
  EXPECT_TRUE(host_owes_answer(6));
  EXPECT_TRUE(host_works_here(6)) << "it gets no work while it owes its answer";
  EXPECT_TRUE(idle_hosts_empty());

  // Its late answer counts for nothing and frees it for work.
  MergeMessage late = shared.answer(e4, 30);
  EXPECT_EQ(take_host_result(6, &late, MERGE_FIXED_BYTES), nullptr);
  EXPECT_FALSE(host_owes_answer(6));
  EXPECT_FALSE(host_works_here(6));
  EXPECT_EQ(first_idle_host(), 6);
  EXPECT_EQ(shared.b->nodes, 0u);
}

TEST(ClusterOwner, OnceTheWholeSearchStopsEveryProcessStillOutIsTakenOff) {
  SharedBlock shared({7, 8});
  give_up_on_all_hosts();
  EXPECT_EQ(shared.b->worker_host_count, 0);
  for (int host : {7, 8}) {
    EXPECT_TRUE(host_owes_answer(host));
    MergeMessage late = shared.answer(0, 0);
    EXPECT_EQ(take_host_result(host, &late, MERGE_FIXED_BYTES), nullptr);
    EXPECT_FALSE(host_owes_answer(host));
  }
}

TEST(ClusterOwner, AStoppedAnswerToANodeThatGoesOnLosesAMove) {
  SharedBlock shared({5});
  MergeMessage stopped = shared.answer(0, 0);
  EXPECT_EQ(take_host_result(5, &stopped, MERGE_FIXED_BYTES), shared.b);
  EXPECT_EQ(shared.b->lost_host_moves, 1);
  EXPECT_EQ(shared.b->nodes, 100u);
}

TEST(ClusterOwner, CountersFromAnotherProcessAreBoundedBeforeTheyAreAdded) {
  SharedBlock shared({5});
  const Move e4 = legal_move(shared.b, "e2e4");
  shared.b->nodes = 1000;
  MergeMessage g = shared.answer(e4, 5);
  const uint32_t high = 1u << 30;  // 2^62 in the high word
  g.nodes[1] = high;
  g.qnodes[1] = high;
  g.time_check_at[1] = high;
  ASSERT_TRUE(merge_host_result(shared.b, 5, &g, MERGE_FIXED_BYTES));
  EXPECT_EQ(shared.b->nodes, 1000 + HOST_COUNT_LIMIT);
  EXPECT_EQ(shared.b->qnodes, HOST_COUNT_LIMIT);
  // The clock's check point never runs ahead of the nodes it is checked at.
  EXPECT_LE(shared.b->time_check_at, shared.b->nodes);
  for (int i = 0; i < (1 << 16); i++) merge_host_result(shared.b, 5, &g, MERGE_FIXED_BYTES);
  EXPECT_GT((long long)shared.b->nodes, 0) << "printed as a signed count, it stays positive";
}

// A worker process's answer and a thread's fail-high reach one split block
// at once: thread 0 adds the answer's counters while a helper thread stops
// the split and counts a bad split. Every count of the block changes under
// its lock, so ThreadSanitizer sees the two ordered. The stop comes first,
// as in the run that showed the race; the flag between the two threads is
// relaxed, so that only the block's locks order what they do.
TEST(ClusterOwner, AnAnswerAndAFailHighAtOnceCountUnderTheBlocksLock) {
  SharedBlock shared({5});
  SearchBlock* b = shared.b;
  b->bad_split_count = 0;
  MergeMessage g = shared.answer(legal_move(b, "e2e4"), 20);
  g.bad_split_count = 2;
  std::atomic<bool> stopped{false};
  std::thread thread_zero([&] {
    while (!stopped.load(std::memory_order_relaxed)) {
    }
    EXPECT_TRUE(merge_host_result(b, 5, &g, MERGE_FIXED_BYTES));
  });
  stop_split_block_once(b);
  stopped.store(true, std::memory_order_relaxed);
  thread_zero.join();
  EXPECT_EQ(b->bad_split_count, 3);
  // The stopped block took the counters only.
  EXPECT_EQ(b->cur_ply_rec->best_score, 10);
  b->stopped = 0;
}

}  // namespace
