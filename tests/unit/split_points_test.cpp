// split_points_test.cpp - the split decision, handing out moves, stopping
// after fail-highs and adoption, on real blocks of two thread records. The
// helper's record is built by hand and no thread runs on it, so every step
// happens in the order the test gives.

#include <gtest/gtest.h>

#include "search/picker.h"
#include "search/records.h"
#include "search/split_points.h"
#include "search/threads.h"
#include "search/time_control.h"
#include "test_blocks.h"

namespace {

const char* const kMiddlegame = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1BBPPP/R2QK2R w KQ - 0 9";

class SplitPoints : public testing::Test {
 protected:
  void SetUp() override {
    ensure_main_record();
    ASSERT_EQ(thread_count, 1);
    owner = thread_records[0];
    helper = new ThreadRecord();
    for (SearchBlock& b : helper->blocks) init_search_block(&b);
    helper->active_block = nullptr;
    helper->state = THREAD_READY;
    thread_records[1] = helper;
    thread_count = 2;
    ready_thread_count = 1;
    // The split block is one of thread 0's blocks, past those a split takes.
    split = &owner->blocks[BLOCKS_PER_THREAD - 1];
    grandparent = &owner->blocks[BLOCKS_PER_THREAD - 2];
    split->in_use = true;
    prepare(kMiddlegame, 20);
  }

  void TearDown() override {
    thread_records[1] = nullptr;
    thread_count = 1;
    ready_thread_count = 0;
    for (SearchBlock& b : helper->blocks) destroy_search_block(&b);
    delete helper;
    for (int i = 1; i < BLOCKS_PER_THREAD; i++) {
      SearchBlock& b = owner->blocks[i];
      b.in_use = false;
      b.parent = nullptr;
      b.stopped = 0;
      b.worker_count = 0;
      b.thread_index = 0;
      for (SearchBlock*& w : b.workers) w = nullptr;
    }
    owner->active_block = main_block;
    owner->state = THREAD_WORKING;
    abort_search = 0;
  }

  // The split block stands at ply 1 of a node of the given depth whose
  // first move has been searched and raised alpha.
  void prepare(const char* fen, int depth) {
    ASSERT_TRUE(set_fen(split, fen));
    split->ply = 1;
    split->split_ply = 0;
    split->cur_ply_rec = split->ply_stack + 1;
    split->parent = nullptr;
    split->stopped = 0;
    split->thread_index = 0;
    split->split_count = 0;
    split->bad_split_count = 0;
    PlyRecord* r = split->cur_ply_rec;
    r->gen_phase = 0;
    r->hash_move = 0;
    r->killer1 = r->killer2 = 0;
    r->depth = depth;
    r->search_state = SEARCH_MOVES;
    r->node_type = PV_NODE;
    r->child_node_type = PV_NODE;
    first_move = next_search_move(split);
    r->searched_count = 1;
    r->best_score = 10;
    r->best_move = first_move;
    r->bound = HASH_EXACT;
    r->alpha = 10;
    r->beta = 200;
  }

  SearchBlock* helper_copy() const { return split->workers[1]; }
  SearchBlock* owner_copy() const { return split->workers[0]; }

  ThreadRecord* owner = nullptr;
  ThreadRecord* helper = nullptr;
  SearchBlock* split = nullptr;
  SearchBlock* grandparent = nullptr;
  Move first_move = 0;
};

struct SplitDecision {
  const char* name;
  const char* fen;
  int depth;  // quarter plies; more than smp_depth (4) whole plies splits
  bool ready_helper;
  bool at_own_split_ply;
  bool stopped;
  bool splits;
};

TEST_F(SplitPoints, SplitsOnlyDeepEnoughNodesWithAReadyThread) {
  const SplitDecision cases[] = {
      {"five plies", kMiddlegame, 20, true, false, false, true},
      {"four plies", kMiddlegame, 19, true, false, false, false},
      {"no ready thread", kMiddlegame, 40, false, false, false, false},
      {"in check", "4k3/8/8/8/8/8/4r3/R3K3 w - - 0 1", 40, true, false, false, false},
      {"the copy's own split ply", kMiddlegame, 40, true, true, false, false},
      {"stopped", kMiddlegame, 40, true, false, true, false},
  };
  for (const SplitDecision& c : cases) {
    SCOPED_TRACE(c.name);
    prepare(c.fen, c.depth);
    ready_thread_count = c.ready_helper ? 1 : 0;
    helper->state = c.ready_helper ? THREAD_READY : THREAD_SLEEPING;
    if (c.at_own_split_ply) split->split_ply = split->ply;
    split->stopped = c.stopped ? 1 : 0;

    SearchBlock* next = try_split(split);
    EXPECT_EQ(next != split, c.splits);
    EXPECT_EQ(split->split_count, c.splits ? 1 : 0);
    if (c.splits) {
      EXPECT_EQ(next, owner_copy());
      EXPECT_EQ(owner->active_block, owner_copy());
      ASSERT_NE(helper_copy(), nullptr);
      EXPECT_EQ(helper->active_block, helper_copy());
      EXPECT_EQ(helper->state, THREAD_WORKING);
      EXPECT_EQ(split->worker_count, 2);
      for (SearchBlock* w : {owner_copy(), helper_copy()}) {
        EXPECT_EQ(w->parent, split);
        EXPECT_EQ(w->split_ply, 1);
        EXPECT_EQ(w->hash_key, split->hash_key);
        EXPECT_EQ(w->nodes, 0u);
      }
      EXPECT_EQ(owner_copy()->thread_index, 0);
      EXPECT_EQ(helper_copy()->thread_index, 1);
    } else {
      EXPECT_EQ(split->worker_count, 0);
      EXPECT_EQ(helper->active_block, nullptr);
    }
    TearDown();
    SetUp();
  }
}

TEST_F(SplitPoints, MovesGoOutOnceEachWithTheBestScoreKeptInStep) {
  ASSERT_NE(try_split(split), split);
  SearchBlock* a = owner_copy();
  SearchBlock* b = helper_copy();
  PlyRecord* ar = a->cur_ply_rec;
  PlyRecord* br = b->cur_ply_rec;

  const Move m1 = take_split_move(a);
  const Move m2 = take_split_move(b);
  EXPECT_NE(m1, 0u);
  EXPECT_NE(m2, 0u);
  EXPECT_NE(m1, m2);
  EXPECT_NE(m1, first_move);
  // Each copy knows the move it searches and its place in the whole node.
  EXPECT_EQ(ar->move, m1);
  EXPECT_EQ(br->move, m2);
  EXPECT_EQ(ar->searched_count, 2);
  EXPECT_EQ(br->searched_count, 3);

  // A copy that found more hands it to the split when it takes a move...
  ar->best_score = 50;
  ar->best_move = m1;
  ar->alpha = 50;
  take_split_move(a);
  EXPECT_EQ(split->cur_ply_rec->best_score, 50);
  EXPECT_EQ(split->cur_ply_rec->best_move, m1);
  EXPECT_EQ(split->cur_ply_rec->alpha, 50);
  // ...and one that is behind takes the split's score, without its move.
  br->best_move = m2;
  take_split_move(b);
  EXPECT_EQ(br->best_score, 50);
  EXPECT_EQ(br->alpha, 50);
  EXPECT_EQ(br->best_move, 0u);
}

TEST_F(SplitPoints, TwoFailHighsStopTheSplitOnceAndItHandsOutNothingMore) {
  ASSERT_NE(try_split(split), split);
  ASSERT_NE(take_split_move(owner_copy()), 0u);
  ASSERT_NE(take_split_move(helper_copy()), 0u);
  stop_split_once(helper_copy());
  stop_split_once(owner_copy());
  EXPECT_EQ(split->bad_split_count, 1);
  EXPECT_TRUE(split->stopped);
  EXPECT_TRUE(owner_copy()->stopped);
  EXPECT_TRUE(helper_copy()->stopped);
  EXPECT_EQ(take_split_move(owner_copy()), 0u);
}

struct Adoption {
  const char* name;
  bool grandparent_stopped;
  bool helper_holds_other_copy;  // thread 1 already works on another copy of the grandparent
};

TEST_F(SplitPoints, TheLastThreadOutAdoptsTheSplitBlock) {
  const Adoption cases[] = {
      {"plain", false, false},
      {"a stop from above stays", true, false},
      {"the thread's grandparent entry is taken", false, true},
  };
  for (const Adoption& c : cases) {
    SCOPED_TRACE(c.name);
    // The split block is itself thread 0's copy of a grandparent split.
    grandparent->in_use = true;
    grandparent->stopped = c.grandparent_stopped ? 1 : 0;
    grandparent->workers[0] = split;
    SearchBlock* other_copy = &helper->blocks[BLOCKS_PER_THREAD - 1];
    other_copy->in_use = c.helper_holds_other_copy;
    grandparent->workers[1] = c.helper_holds_other_copy ? other_copy : nullptr;
    grandparent->worker_count = c.helper_holds_other_copy ? 2 : 1;
    split->parent = grandparent;
    ASSERT_NE(try_split(split), split);
    SearchBlock* a = owner_copy();
    SearchBlock* b = helper_copy();
    // The helper's copy failed high: the split is stopped by its own cut-off.
    stop_split_once(b);

    // The owner leaves first and is free for other work.
    EXPECT_EQ(leave_split_point(owner, a), nullptr);
    EXPECT_EQ(owner->state, THREAD_READY);
    EXPECT_EQ(owner->active_block, nullptr);
    EXPECT_FALSE(a->in_use);

    // The helper leaves last and takes the split block over.
    EXPECT_EQ(leave_split_point(helper, b), split);
    EXPECT_EQ(helper->active_block, split);
    EXPECT_EQ(split->thread_index, 1);
    EXPECT_EQ(split->worker_count, 0);
    EXPECT_FALSE(b->in_use);
    EXPECT_EQ((bool)split->stopped, c.grandparent_stopped);
    if (c.helper_holds_other_copy) {
      EXPECT_EQ(grandparent->workers[0], split);
      EXPECT_EQ(grandparent->workers[1], other_copy);
    } else {
      EXPECT_EQ(grandparent->workers[0], nullptr);
      EXPECT_EQ(grandparent->workers[1], split);
    }
    TearDown();
    SetUp();
  }
}

TEST_F(SplitPoints, AThreadPutToSleepMeanwhileStaysAsleepWhenItLeaves) {
  ASSERT_NE(try_split(split), split);
  // The search ended and put its workers to sleep while this one was
  // still on its way out: going back to ready would leave it spinning.
  helper->state = THREAD_SLEEPING;
  EXPECT_EQ(leave_split_point(helper, helper_copy()), nullptr);
  EXPECT_EQ(helper->state, THREAD_SLEEPING);
}

TEST_F(SplitPoints, AnAbortedSearchIsNeverTakenUpAgain) {
  ASSERT_NE(try_split(split), split);
  stop_split_once(helper_copy());
  abort_search = 1;
  leave_split_point(owner, owner_copy());
  EXPECT_EQ(leave_split_point(helper, helper_copy()), split);
  EXPECT_TRUE(split->stopped);
}

}  // namespace
