// Messages from other processes as outside input: the size, field and move
// checks, the path a worker process replays, the window rules of its SPLIT
// search, and an owner taking a MERGE into its split block. No MPI runs:
// these are the parts that decide before anything is sent.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "search/cluster_checks.h"
#include "search/cluster_worker.h"
#include "search/threads.h"
#include "search_helpers.h"

namespace {

TEST(ClusterChecks, MessageSizesByTag) {
  struct Case {
    int tag, bytes;
    bool fits;
  };
  const Case cases[] = {
      {INIT, 640, true},   {INIT, 639, false},  {INIT, 641, false}, {SPLIT, 40, true},
      {SPLIT, 296, true},  {SPLIT, 39, false},  {SPLIT, 300, false}, {MERGE, 64, true},
      {MERGE, 320, true},  {MERGE, 63, false},  {MERGE, 324, false}, {QUIT, 0, true},
      {PING, 4, false},    {ABORT, 0, true},    {42, 0, true},       {42, 8, false},
      {SPLIT, -1, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(message_size_fits(c.tag, c.bytes), c.fits) << c.tag << " " << c.bytes;
  }
}

InitMessage init_of(const char* fen, int count) {
  InitMessage m;
  memset(&m, 0, sizeof m);
  snprintf(m.fen, sizeof m.fen, "%s", fen);
  m.count = count;
  return m;
}

TEST(ClusterChecks, InitFaults) {
  const char* start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
  EXPECT_EQ(init_message_fault(&(const InitMessage&)init_of(start, 0)), nullptr);
  EXPECT_EQ(init_message_fault(&(const InitMessage&)init_of(start, 127)), nullptr);
  InitMessage unterminated = init_of(start, 0);
  memset(unterminated.fen, 'p', sizeof unterminated.fen);
  const InitMessage bad[] = {init_of(start, -1), init_of(start, 128), init_of("8/8/8/8 w - - 0 1", 0),
                             init_of("", 0), unterminated};
  for (const InitMessage& m : bad) EXPECT_NE(init_message_fault(&m), nullptr) << m.count;
}

// A sound SPLIT for the child e2e4 of the start position.
SplitMessage good_split() {
  SplitMessage m;
  memset(&m, 0, sizeof m);
  m.depth = 12;
  m.alpha = -50;
  m.beta = 50;
  m.node_type = PV_NODE;
  m.search_state = TRY_NULL;
  m.path_length = 1;
  return m;
}

TEST(ClusterChecks, SplitFaults) {
  struct Case {
    const char* name;
    void (*spoil)(SplitMessage*);
    int bytes;  // 0: the used length
  };
  const Case cases[] = {
      {"no path", [](SplitMessage* m) { m->path_length = 0; }, 40},
      {"a path past the ply stack", [](SplitMessage* m) { m->path_length = 64; }, 296},
      {"a negative path", [](SplitMessage* m) { m->path_length = -3; }, 40},
      {"a path beyond the bytes", [](SplitMessage* m) { m->path_length = 5; }, 48},
      {"a depth out of range", [](SplitMessage* m) { m->depth = 100000; }, 0},
      {"an empty window", [](SplitMessage* m) { m->beta = m->alpha; }, 0},
      {"a window past mate", [](SplitMessage* m) { m->alpha = -30000; }, 0},
      {"an unknown node type", [](SplitMessage* m) { m->node_type = 3; }, 0},
      {"a state inside a node", [](SplitMessage* m) { m->search_state = SEARCH_MOVES; }, 0},
      {"an extension flag of 2", [](SplitMessage* m) { m->extended = 2; }, 0},
      {"a negative reduction", [](SplitMessage* m) { m->reduction = -4; }, 0},
  };
  SplitMessage m = good_split();
  EXPECT_EQ(split_message_fault(&m, 44), nullptr);
  m.path_length = 63;
  EXPECT_EQ(split_message_fault(&m, 40 + 4 * 63), nullptr);
  for (const Case& c : cases) {
    m = good_split();
    c.spoil(&m);
    const int bytes = c.bytes ? c.bytes : 40 + 4 * m.path_length;
    EXPECT_NE(split_message_fault(&m, bytes), nullptr) << c.name;
  }
}

TEST(ClusterChecks, MergeFaults) {
  MergeMessage g;
  memset(&g, 0, sizeof g);
  g.move = 1;
  g.pv_end = 5;
  EXPECT_EQ(merge_message_fault(&g, 64 + 20, 4), nullptr);
  struct Case {
    const char* name;
    void (*spoil)(MergeMessage*);
    int bytes, split_ply;
  };
  const Case cases[] = {
      {"a PV beyond the bytes", [](MergeMessage*) {}, 64 + 16, 4},
      {"a PV that ends before the split node", [](MergeMessage*) {}, 84, 6},
      {"a PV end past the ply stack", [](MergeMessage* m) { m->pv_end = 65; }, 320 + 4, 4},
      {"a negative PV end", [](MergeMessage* m) { m->pv_end = -1; }, 84, 0},
      {"a score past mate", [](MergeMessage* m) { m->score = MATE_SCORE + 1; }, 84, 4},
      {"a negative counter", [](MergeMessage* m) { m->split_count = -1; }, 84, 4},
  };
  for (const Case& c : cases) {
    MergeMessage bad = g;
    c.spoil(&bad);
    EXPECT_NE(merge_message_fault(&bad, c.bytes, c.split_ply), nullptr) << c.name;
  }
  // Without a move there is no PV to place: only its bounds count.
  g.move = 0;
  g.pv_end = 0;
  g.score = INT_MIN;
  EXPECT_EQ(merge_message_fault(&g, 64, 9), nullptr);
}

TEST(ClusterChecks, OnlyGeneratedLegalMoveWordsPass) {
  BlockPtr b = block_at("r3k2r/1P6/8/3pP3/8/8/8/R3K2R w KQkq d6 0 1");
  const Move push = legal_move(b.get(), "e5e6");
  const Move ep = legal_move(b.get(), "e5d6");
  const Move promotion = legal_move(b.get(), "b7b8q");
  const Move castle = legal_move(b.get(), "e1g1");
  for (Move m : {push, ep, promotion, castle}) EXPECT_TRUE(is_legal_move_word(b.get(), m)) << coord(m);
  const int pawn = WPAWN;
  const Move bad[] = {
      push | (1u << 30),                                   // a bit no move has
      push | EP_FLAG,                                      // a push as en passant
      make_move_word(B7, B8, pawn),                        // a promotion without its piece
      make_move_word(B7, B8, pawn, 0, BQUEEN),             // promoting to the other side's queen
      make_move_word(E5, E6, pawn, 0, WQUEEN),             // promoting short of the last rank
      make_move_word(E1, F1, WKING) | CASTLE_FLAG,         // a king step flagged as castling
      make_move_word(E1, D2, WKING),                       // fine in itself ...
      make_move_word(A1, A8, WROOK, BKNIGHT),              // a capture of a man that is not there
      0xFFFFFFFFu,
  };
  // ... but e1d2 stays legal; the rest are not.
  for (size_t i = 0; i < sizeof bad / sizeof bad[0]; i++) {
    if (i == 6) {
      EXPECT_TRUE(is_legal_move_word(b.get(), bad[i]));
      continue;
    }
    EXPECT_FALSE(is_legal_move_word(b.get(), bad[i])) << i;
  }
  EXPECT_EQ(fen_of(b.get()), "r3k2r/1P6/8/3pP3/8/8/8/R3K2R w KQkq d6 0 1");
}

TEST(ClusterChecks, StartLimits) {
  EXPECT_EQ(cluster_start_fault(1, MPI_THREAD_SINGLE), nullptr);
  EXPECT_EQ(cluster_start_fault(128, MPI_THREAD_SERIALIZED), nullptr);
  EXPECT_EQ(cluster_start_fault(4, MPI_THREAD_MULTIPLE), nullptr);
  EXPECT_NE(cluster_start_fault(129, MPI_THREAD_MULTIPLE), nullptr);
  EXPECT_NE(cluster_start_fault(2, MPI_THREAD_FUNNELED), nullptr);
}

// ---------------------------------------------------------------------------
// The worker's side

// Block 0 of thread record 0 at the start position as the root of a
// search, searched as a worker process does (no clock, no input).
struct WorkerRoot {
  SearchBlock* b;
  int saved_rank;
  WorkerRoot() {
    new_block();  // the attack and piece-square tables, once
    ensure_main_record();
    b = &thread_records[0]->blocks[0];
    InitMessage m = init_of("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0);
    EXPECT_TRUE(apply_init_message(b, &m));
    saved_rank = mpi_rank;
    mpi_rank = 1;
    abort_search = 0;
    clear_history(b);
  }
  ~WorkerRoot() {
    mpi_rank = saved_rank;
    thread_records[0]->state = THREAD_WORKING;
    thread_records[0]->active_block = b;
    set_start_position(b);
    b->ply = 0;
    b->cur_ply_rec = b->ply_stack;
    b->split_ply = 0;
  }
};

SplitMessage split_along(SearchBlock* b, std::vector<const char*> moves) {
  SplitMessage m = good_split();
  // The moves are played out to learn their words, then taken back.
  m.path_length = (int)moves.size();
  for (size_t i = 0; i < moves.size(); i++) {
    m.path[i] = (int32_t)legal_move(b, moves[i]);
    make_move(b, (Move)m.path[i]);
  }
  for (size_t i = 0; i < moves.size(); i++) unmake_move(b);
  return m;
}

TEST(ClusterWorker, InitWithAnIllegalMoveIsRefused) {
  WorkerRoot root;
  InitMessage m = init_of("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 2);
  m.moves[0] = (int)legal_move(root.b, "e2e4");
  m.moves[1] = m.moves[0];  // white again, from a square now empty
  EXPECT_FALSE(apply_init_message(root.b, &m));
  m.moves[1] = 0;  // a null move: black passes
  EXPECT_TRUE(apply_init_message(root.b, &m));
  EXPECT_EQ(root.b->hist_ply, 2);
  EXPECT_EQ(root.b->ply, 0);
}

TEST(ClusterWorker, ReplaysOnlyTheDifferingTailOfAPath) {
  WorkerRoot root;
  SearchBlock* b = root.b;
  const SplitMessage first = split_along(b, {"e2e4", "e7e5", "g1f3"});
  MergeMessage g;
  ASSERT_GE(search_split_message(&first, 52, true, &g, nullptr), 64);
  // The search leaves the block on the split node, after e2e4 e7e5.
  EXPECT_EQ(b->ply, 2);
  EXPECT_EQ(fen_of(b), "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2");

  struct Step {
    std::vector<const char*> path;
    int taken_back, made;
  };
  const Step steps[] = {{{"e2e4", "e7e5", "f1c4"}, 0, 1}, {{"d2d4", "d7d5", "c2c4"}, 2, 3}};
  for (const Step& step : steps) {
    // The path's words are found from the root; the block is brought back
    // to where the last search left it.
    std::vector<Move> made_so_far;
    for (int i = 0; i < b->ply; i++) made_so_far.push_back(b->hist_stack[b->hist_ply - b->ply + i].move);
    const int ply = b->ply;
    for (int i = 0; i < ply; i++) {
      unmake_move(b);
      b->ply--;
      b->cur_ply_rec--;
    }
    const SplitMessage m = split_along(b, step.path);
    for (Move mv : made_so_far) {
      make_move(b, mv);
      b->ply++;
      b->cur_ply_rec++;
    }
    int taken_back = -1, made = -1;
    ASSERT_TRUE(replay_split_path(b, m.path, m.path_length, &taken_back, &made));
    EXPECT_EQ(taken_back, step.taken_back) << step.path[2];
    EXPECT_EQ(made, step.made) << step.path[2];
    // As a search would leave it: on the split node.
    unmake_move(b);
    b->ply--;
    b->cur_ply_rec--;
  }
  EXPECT_EQ(fen_of(b), "rnbqkbnr/ppp1pppp/8/3p4/3P4/8/PPP1PPPP/RNBQKBNR w KQkq d6 0 2");
}

TEST(ClusterWorker, AnIllegalPathIsAnsweredAsAStoppedSearch) {
  WorkerRoot root;
  SplitMessage m = split_along(root.b, {"e2e4"});
  m.path[0] = (int32_t)make_move_word(E2, E5, WPAWN);
  m.block_address[0] = 0x1234;
  MergeMessage g;
  EXPECT_EQ(search_split_message(&m, 44, true, &g, nullptr), 64);
  EXPECT_EQ(g.move, 0);
  EXPECT_EQ(g.block_address[0], 0x1234u);
  EXPECT_EQ(fen_of(root.b), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  // Before any root the same good SPLIT is not searched either.
  m = split_along(root.b, {"e2e4"});
  EXPECT_EQ(search_split_message(&m, 44, false, &g, nullptr), 64);
  EXPECT_EQ(g.move, 0);
}

TEST(ClusterWorker, WindowRulesOfTheSplitSearch) {
  struct Case {
    const char* name;
    int alpha, beta, reduction;  // of the child, as sent
    // What the runs may be: the first run's window, and whether a run at
    // full depth follows.
    int first_beta;
    bool unreduced;
  };
  // e2e4 from the start position is worth about a pawn's fraction either
  // way at this depth: far below a beta of 900 for the split node, far
  // above one of -900.
  const Case cases[] = {
      {"a null window stays null", -30, -29, 0, -29, false},
      {"a wide window is first probed at the split node's beta", -900, 900, 0, -899, false},
      {"a reduced move below beta is not searched again deeper", -900, 900, 4, -899, false},
      {"a reduced move reaching beta is searched at full depth", 900, 901, 4, 901, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WorkerRoot root;
    SplitMessage m = split_along(root.b, {"e2e4"});
    m.alpha = c.alpha;
    m.beta = c.beta;
    m.reduction = c.reduction;
    m.depth = 12 - c.reduction;
    m.node_type = c.beta == c.alpha + 1 ? CUT_NODE : PV_NODE;
    MergeMessage g;
    SplitSearchTrace trace;
    const int bytes = search_split_message(&m, 44, true, &g, &trace);
    ASSERT_GE(trace.runs, 1);
    EXPECT_EQ(trace.run[0].alpha, c.alpha);
    EXPECT_EQ(trace.run[0].beta, c.first_beta);
    EXPECT_EQ(g.move, m.path[0]);
    bool deeper = false;
    for (int i = 0; i < trace.runs; i++) {
      EXPECT_EQ(trace.run[i].alpha, c.alpha);
      if (c.beta == c.alpha + 1) {
        EXPECT_EQ(trace.run[i].beta, c.beta);
      }
      if (trace.run[i].depth == 12 && c.reduction) deeper = true;
    }
    EXPECT_EQ(deeper, c.unreduced);
    if (c.unreduced) {
      EXPECT_EQ(trace.run[trace.runs - 1].beta, c.beta);
    }
    // A score inside the split node's window carries the line from it.
    if (-c.beta < g.score && g.score < -c.alpha) {
      EXPECT_GT(g.pv_end, 0);
      EXPECT_EQ(g.pv[0], m.path[0]);
    } else {
      EXPECT_EQ(g.pv_end, 0);
    }
    EXPECT_EQ(bytes, 64 + 4 * g.pv_end);
    EXPECT_GT(g.nodes[0], 0u);
  }
}

TEST(ClusterWorker, AStopThatHoldsStopsTheSearch) {
  WorkerRoot root;
  SplitMessage m = split_along(root.b, {"e2e4"});
  abort_search = 1;
  MergeMessage g;
  search_split_message(&m, 44, true, &g, nullptr);
  abort_search = 0;
  EXPECT_EQ(g.move, 0);
  EXPECT_EQ(root.b->ply, 0);
}

// ---------------------------------------------------------------------------
// The owner's side

// A split block at the start position (ply 0) with host 5 working on it.
struct SplitBlockFixture {
  BlockPtr b = block_at("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  PlyRecord* s;
  SplitBlockFixture() {
    s = b->cur_ply_rec;
    s->alpha = 10;
    s->beta = 60;
    s->best_score = 10;
    s->best_move = 0;
    s->bound = HASH_UPPER;
    s->pv_length = 0;
    b->worker_host_count = 1;
    b->worker_hosts[0] = 5;
    b->stopped = 0;
  }
};

MergeMessage merge_of(Move move, int score, std::vector<Move> pv) {
  MergeMessage g;
  memset(&g, 0, sizeof g);
  g.move = (int32_t)move;
  g.score = score;
  g.nodes[0] = 1000;
  g.split_count = 2;
  for (size_t i = 0; i < pv.size(); i++) g.pv[i] = (int32_t)pv[i];
  g.pv_end = (int32_t)pv.size();
  return g;
}

TEST(ClusterOwner, MergesByScoreAgainstTheSplitWindow) {
  struct Case {
    const char* name;
    int score;
    int host;
    bool taken;
    int alpha, bound, pv_length;  // of the split node afterwards
  };
  const Case cases[] = {
      {"below alpha: only the counters", 5, 5, true, 10, HASH_UPPER, 0},
      {"inside: exact with its PV", 30, 5, true, 30, HASH_EXACT, 2},
      {"equal to beta: exact, alpha rises to it", 60, 5, true, 60, HASH_EXACT, 2},
      {"above beta: a bound, no PV", 61, 5, true, 10, HASH_LOWER, 0},
      {"from a process not on the block", 30, 6, false, 10, HASH_UPPER, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SplitBlockFixture f;
    const Move e4 = legal_move(f.b.get(), "e2e4");
    make_move(f.b.get(), e4);
    const Move e5 = legal_move(f.b.get(), "e7e5");
    unmake_move(f.b.get());
    MergeMessage g = merge_of(e4, c.score, {e4, e5});
    EXPECT_EQ(merge_host_result(f.b.get(), c.host, &g, 64 + 8), c.taken);
    EXPECT_EQ(f.s->alpha, c.alpha);
    EXPECT_EQ(f.s->bound, c.bound);
    EXPECT_EQ(f.s->pv_length, c.pv_length);
    if (c.pv_length) {
      EXPECT_EQ(f.s->pv[0], e4);
      EXPECT_EQ(f.s->pv[1], e5);
    }
    EXPECT_EQ(f.b->nodes, c.taken ? 1000u : 0u);
    EXPECT_EQ(f.b->split_count, c.taken ? 2 : 0);
  }
}

TEST(ClusterOwner, DropsWhatDoesNotFitTheSplitNode) {
  SplitBlockFixture f;
  const Move e4 = legal_move(f.b.get(), "e2e4");
  const Move e5_for_white = make_move_word(E7, E5, BPAWN);
  struct Case {
    const char* name;
    MergeMessage g;
    int bytes;
  };
  const Case cases[] = {
      {"an illegal move", merge_of(e5_for_white, 30, {}), 64},
      {"a PV longer than the bytes", merge_of(e4, 30, {e4, e4}), 64 + 4},
      {"a score past mate", merge_of(e4, 20001, {}), 64},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(merge_host_result(f.b.get(), 5, &c.g, c.bytes)) << c.name;
  }
  EXPECT_EQ(f.b->nodes, 0u);
  // A PV whose second move is illegal keeps its legal part.
  MergeMessage g = merge_of(e4, 30, {e4, e4});
  EXPECT_TRUE(merge_host_result(f.b.get(), 5, &g, 72));
  EXPECT_EQ(f.s->pv_length, 1);
  // A stopped block takes only the counters.
  f.b->stopped = 1;
  g = merge_of(e4, 50, {e4});
  EXPECT_TRUE(merge_host_result(f.b.get(), 5, &g, 68));
  EXPECT_EQ(f.s->alpha, 30);
  EXPECT_EQ(f.b->nodes, 2000u);
}

TEST(ClusterOwner, FindsOnlyTheProcesssOwnBlocks) {
  ensure_main_record();
  SearchBlock* b = &thread_records[0]->blocks[3];
  const uint64_t address = (uint64_t)(uintptr_t)b;
  const uint32_t words[2] = {(uint32_t)address, (uint32_t)(address >> 32)};
  EXPECT_EQ(find_split_block(words), b);
  const uint32_t inside[2] = {words[0] + 8, words[1]};
  EXPECT_EQ(find_split_block(inside), nullptr);
  const uint32_t nowhere[2] = {0xDEADBEEF, 0x7};
  EXPECT_EQ(find_split_block(nowhere), nullptr);
}

}  // namespace
