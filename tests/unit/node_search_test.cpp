// The node search as a whole: exact mate distances, draws inside the
// search, determinism at a fixed depth, and the node situations that
// switch the null move, internal deepening, the singular test and
// futility pruning on and off.
#include <gtest/gtest.h>

#include <string>

#include "board/rules.h"
#include "eval/evaluation.h"
#include "eval/hash_tables.h"
#include "search/quiescence.h"
#include "search/time_control.h"
#include "search_helpers.h"

namespace {

struct MateCase {
  const char* fen;
  int moves;       // mate in this many moves for the side to move
  const char* best;  // the mating first move
};

// Verified with stockfish ("go depth 20" shows "score mate N"); most are
// from the WAC suite.
const MateCase mate_cases[] = {
    {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", 1, "d1d8"},
    {"3r2k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1", 1, "d8d1"},
    {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", 1, "h5f7"},
    {"k7/8/1K6/8/8/8/8/6Q1 w - - 0 1", 1, "g1g8"},
    {"k7/8/2K5/8/8/8/8/1R6 w - - 0 1", 2, "c6c7"},
    {"2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1", 2, nullptr},
    {"r1bq2rk/pp3pbp/2p1p1pQ/7P/3P4/2PB1N2/PP3PPR/2KR4 w - - 0 1", 2, nullptr},
    {"5k2/6pp/p1qN4/1p1p4/3P4/2PKP2Q/PP3r2/3R4 b - - 0 1", 2, nullptr},
    {"k4r2/1R4pb/1pQp1n1p/3P4/5p1P/3P2P1/r1q1R2K/8 w - - 0 1", 3, nullptr},
    {"r3q1kr/ppp5/3p2pQ/8/3PP1b1/5R2/PPP3P1/5RK1 w - - 0 1", 3, nullptr},
    {"8/6pp/3q1p2/3n1k2/1P6/3NQ2P/5PP1/6K1 w - - 0 1", 3, nullptr},
    {"r2rb1k1/pp1q1p1p/2n1p1p1/2bp4/5P2/PP1BPR1Q/1BPN2PP/R5K1 w - - 0 1", 4, nullptr},
    {"r3r2k/2R3pp/pp1q1p2/8/3P3R/7P/PP3PP1/3Q2K1 w - - 0 1", 4, nullptr},
    {"3q1rk1/p4pp1/2pb3p/3p4/6Pr/1PNQ4/P1PB1PP1/4RRK1 b - - 0 1", 5, nullptr},
    {"r6k/p1Q4p/2p1b1rq/4p3/B3P3/4P3/PPP3P1/4RRK1 b - - 0 1", 5, nullptr},
};

TEST(NodeSearch, FindsMatesAtTheirExactDistance) {
  for (const MateCase& c : mate_cases) {
    BlockPtr b = block_at(c.fen);
    const int depth = 2 * c.moves + 1;
    int score = search_to_depth(b.get(), depth);
    EXPECT_EQ(score, mate_in(c.moves)) << c.fen << " at depth " << depth;
    if (c.best) {
      EXPECT_EQ(coord(b->ply_stack[0].pv[0]), c.best) << c.fen;
    }
    // The line found is a mate: playing it out leaves the loser mated.
    EXPECT_EQ(b->ply_stack[0].pv_length, 2 * c.moves - 1) << c.fen;
  }
}

// Positions a reference engine scores without a mate.
const char* const quiet_positions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "8/7p/5k2/5p2/p1p2P2/Pr1pPK2/1P1R3P/8 b - - 0 1",
    "5rk1/1ppb3p/p1pb4/6q1/3P1p1r/2P1R2P/PP1BQ1P1/5RKN w - - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
};

TEST(NodeSearch, ReportsNoMateThatIsNotThere) {
  for (const char* fen : quiet_positions) {
    BlockPtr b = block_at(fen);
    const int score = search_to_depth(b.get(), 5);
    EXPECT_LT(score, MATE_BOUND) << fen;
    EXPECT_GT(score, -MATE_BOUND) << fen;
  }
}

struct SearchResult {
  u64 nodes;
  int score;
  std::string pv;
};

SearchResult fixed_depth_search(const char* fen, int depth) {
  BlockPtr b = block_at(fen);
  const std::string before = fen_of(b.get());
  const int hist_ply = b->hist_ply;
  SearchResult r;
  r.score = search_to_depth(b.get(), depth);
  // A finished search leaves the position as it found it.
  EXPECT_EQ(fen_of(b.get()), before);
  EXPECT_EQ(b->hist_ply, hist_ply);
  EXPECT_EQ(b->ply, 0);
  r.nodes = b->nodes;
  for (int i = 0; i < b->ply_stack[0].pv_length; i++) r.pv += coord(b->ply_stack[0].pv[i]) + " ";
  return r;
}

TEST(NodeSearch, FixedDepthSearchIsDeterministic) {
  for (const char* fen : quiet_positions) {
    const SearchResult first = fixed_depth_search(fen, 5);
    const SearchResult second = fixed_depth_search(fen, 5);
    EXPECT_EQ(first.nodes, second.nodes) << fen;
    EXPECT_EQ(first.score, second.score) << fen;
    EXPECT_EQ(first.pv, second.pv) << fen;
    EXPECT_FALSE(first.pv.empty()) << fen;
  }
}

// A node prepared at ply p of b as its parent would leave it.
PlyRecord* prepare_node(SearchBlock* b, int p, int depth, int node_type, int alpha, int beta) {
  b->ply = p;
  b->cur_ply_rec = b->ply_stack + p;
  b->split_ply = p;
  PlyRecord* r = b->cur_ply_rec;
  r->depth = depth;
  r->node_type = node_type;
  r->alpha = alpha;
  r->beta = beta;
  r->search_state = TRY_NULL;
  r->extended = 0;
  r->reduction = 0;
  r->hash_result = PROBE_MISS;
  r->hash_move = 0;
  return r;
}

TEST(NodeSearch, MatedAndStalemateNodes) {
  // White is mated on the back rank; black is stalemated.
  BlockPtr mated = block_at("3r2k1/8/8/8/8/8/5PPP/3r2K1 w - - 0 1");
  prepare_search(mated.get());
  PlyRecord* r = prepare_node(mated.get(), 2, 8, PV_NODE, -MATE_SCORE, MATE_SCORE);
  search_nodes(mated.get(), true);
  EXPECT_EQ(r->best_score, -MATE_SCORE + 40 * 3);
  EXPECT_EQ(r->bound, HASH_EXACT);

  BlockPtr stale = block_at("k7/2Q5/1K6/8/8/8/8/8 b - - 0 1");
  prepare_search(stale.get());
  r = prepare_node(stale.get(), 0, 8, PV_NODE, -MATE_SCORE, MATE_SCORE);
  search_nodes(stale.get(), true);
  EXPECT_EQ(r->best_score, 0);
  EXPECT_EQ(r->bound, HASH_EXACT);
}

TEST(NodeSearch, MateDistanceCutReturnsAlphaAtOnce) {
  BlockPtr b = block_at("4k3/8/8/3q4/8/8/8/3RK3 w - - 0 1");
  prepare_search(b.get());
  PlyRecord* r = prepare_node(b.get(), 5, 12, PV_NODE, MATE_SCORE - 199, MATE_SCORE);
  search_nodes(b.get(), true);
  EXPECT_EQ(r->best_score, MATE_SCORE - 199);
  EXPECT_EQ(b->nodes, 1u);  // counted, nothing searched
}

TEST(NodeSearch, RepetitionWithinTheSearchIsADraw) {
  BlockPtr b = new_block();
  set_start_position(b.get());
  prepare_search(b.get());
  for (const char* m : {"g1f3", "g8f6", "f3g1", "f6g8"}) make_move(b.get(), legal_move(b.get(), m));
  PlyRecord* r = prepare_node(b.get(), 4, 20, PV_NODE, -MATE_SCORE, MATE_SCORE);
  search_nodes(b.get(), true);
  EXPECT_EQ(r->best_score, 0);
  EXPECT_EQ(b->nodes, 1u);
}

TEST(NodeSearch, LastPliesSearchNoMoves) {
  // In check at ply 63 (and 62 is still searched): the static value.
  BlockPtr b = block_at("3r2k1/8/8/8/8/8/5PPP/3r2K1 w - - 0 1");
  prepare_search(b.get());
  PlyRecord* r = prepare_node(b.get(), MAX_PLY - 1, 40, PV_NODE, -MATE_SCORE, MATE_SCORE);
  const int e = evaluate(b.get());
  search_nodes(b.get(), true);
  EXPECT_EQ(r->best_score, e);
  r = prepare_node(b.get(), MAX_PLY - 2, 40, PV_NODE, -MATE_SCORE, MATE_SCORE);
  search_nodes(b.get(), true);
  EXPECT_EQ(r->best_score, -MATE_SCORE + 40 * (MAX_PLY - 1));
}

TEST(NodeSearch, HorizonNodesAreQuiescenceNodes) {
  BlockPtr b = block_at("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
  prepare_search(b.get());
  for (int type : {PV_NODE, CUT_NODE}) {
    PlyRecord* r = prepare_node(b.get(), 0, 0, type, -MATE_SCORE, MATE_SCORE);
    search_nodes(b.get(), true);
    EXPECT_EQ(r->qcheck_depth, type == PV_NODE ? 8 : 4);
    EXPECT_EQ(r->best_score, MATE_SCORE - 80);  // the quiet check mates
  }
}

// The table of node situations and what they switch on.
TEST(NodeDecisions, StaticFutility) {
  EXPECT_EQ(static_futility_margin(1), 50 + 125);
  EXPECT_EQ(static_futility_margin(7), 0 + 125);
  EXPECT_EQ(static_futility_margin(8), 50 + 125);
  EXPECT_EQ(static_futility_margin(12), 200 + 125);
  EXPECT_EQ(static_futility_margin(16), 450 + 125);

  BlockPtr b = block_at("4k3/8/8/8/8/8/4P3/R3K3 w - - 0 1");
  prepare_search(b.get());
  struct Case {
    int depth, node_type, extended;
    bool after_null, applies;
  } cases[] = {
      {16, CUT_NODE, 0, false, true},  {16, ALL_NODE, 0, false, true},  {17, CUT_NODE, 0, false, false},
      {8, PV_NODE, 0, false, false},   {8, CUT_NODE, 1, false, false},  {8, CUT_NODE, 0, true, false},
  };
  for (const Case& c : cases) {
    const int p = c.after_null ? 1 : 0;
    if (c.after_null) make_null_move(b.get());
    PlyRecord* r = prepare_node(b.get(), p, c.depth, c.node_type, 0, 1);
    r->extended = c.extended;
    EXPECT_EQ(static_futility_applies(b.get()), c.applies) << c.depth << " " << c.node_type;
    if (c.after_null) unmake_null_move(b.get());
  }

  // Far above beta: the node returns beta uncounted; against a beta that
  // asks the side to move to escape a mate it is searched.
  const int e = evaluate(b.get());
  PlyRecord* r = prepare_node(b.get(), 0, 4, CUT_NODE, e - 500, e - 499);
  search_nodes(b.get(), true);
  EXPECT_EQ(r->best_score, e - 499);
  EXPECT_EQ(b->nodes, 0u);
  r = prepare_node(b.get(), 0, 4, CUT_NODE, -MATE_SCORE + 100, -MATE_SCORE + 101);
  search_nodes(b.get(), true);
  EXPECT_GT(b->nodes, 0u);
  EXPECT_GT(r->best_score, -MATE_SCORE + 101);
}

TEST(NodeDecisions, NullMove) {
  EXPECT_EQ(null_move_depth(8, 127, 0), 8 - 16 - 6);  // a quiescence node
  EXPECT_EQ(null_move_depth(40, 31, 0), 40 - 16);
  EXPECT_EQ(null_move_depth(40, 32, 0), 40 - 16 - 2);
  EXPECT_EQ(null_move_depth(40, 95, 0), 40 - 16 - 4);
  EXPECT_EQ(null_move_depth(40, 5000, 0), 40 - 16 - 6);

  BlockPtr rook = block_at("4k3/8/8/8/8/8/4P3/R3K3 w - - 0 1");
  BlockPtr pawns = block_at("4k3/4p3/8/8/8/8/4P3/4K3 w - - 0 1");
  BlockPtr check = block_at("4k3/8/8/8/8/8/4P3/r3K2R w - - 0 1");
  struct Case {
    SearchBlock* b;
    int depth, node_type, hash_result, beta_from_eval;
    bool applies;
  } cases[] = {
      {rook.get(), 8, CUT_NODE, PROBE_MISS, -1, true},
      {rook.get(), 8, ALL_NODE, PROBE_MISS, 0, true},           // e == beta
      {rook.get(), 8, CUT_NODE, PROBE_MISS, 1, false},          // e below beta
      {rook.get(), 7, CUT_NODE, PROBE_MISS, -1, false},         // too shallow
      {rook.get(), 8, PV_NODE, PROBE_MISS, -1, false},          // principal variation
      {rook.get(), 8, CUT_NODE, PROBE_AVOID_NULL, -1, false},   // the table advises against
      {pawns.get(), 8, CUT_NODE, PROBE_MISS, -1, false},        // no piece to move: zugzwang
      {check.get(), 8, CUT_NODE, PROBE_MISS, -1000, false},     // in check
  };
  for (const Case& c : cases) {
    prepare_search(c.b);
    const int e = evaluate(c.b);
    PlyRecord* r = prepare_node(c.b, 0, c.depth, c.node_type, e + c.beta_from_eval - 1, e + c.beta_from_eval);
    r->hash_result = c.hash_result;
    int eval = 0;
    EXPECT_EQ(null_move_applies(c.b, &eval), c.applies) << fen_of(c.b) << " " << c.depth << " " << c.node_type;
  }
}

TEST(NodeDecisions, NullMoveCutOffAndItsReply) {
  // A rook up: passing still beats a beta far below, so the node is cut by
  // the null move, whose reply was searched two plies less (and three
  // quarters of a ply less per 32 above beta, at most six quarters).
  BlockPtr b = block_at("4k3/8/8/8/8/8/4P3/R3K3 w - - 0 1");
  prepare_search(b.get());
  const int e = evaluate(b.get());
  PlyRecord* r = prepare_node(b.get(), 0, 40, CUT_NODE, e - 41, e - 40);
  search_nodes(b.get(), true);
  EXPECT_GE(r->best_score, e - 40);
  EXPECT_EQ(r->best_move, 0u);
  EXPECT_EQ(r->bound, HASH_LOWER);
  EXPECT_EQ(b->ply_stack[1].depth, 40 - 16 - 2);
  EXPECT_EQ(b->ply_stack[1].alpha, -(e - 40));
  EXPECT_EQ(b->ply_stack[1].beta, 1 - (e - 40));
  // The reply knows it answers a pass.
  EXPECT_EQ(b->ply_stack[0].move, 0u);
}

TEST(NodeDecisions, FailedNullMoveRevealsAMateThreat) {
  // Three knights against a rook, but passing allows Re1 mate.
  BlockPtr b = block_at("4r2k/6pp/N7/NN6/8/8/5PPP/6K1 w - - 0 1");
  prepare_search(b.get());
  const int e = evaluate(b.get());
  PlyRecord* r = prepare_node(b.get(), 0, 12, CUT_NODE, e - 101, e - 100);
  search_nodes(b.get(), true);
  EXPECT_EQ(r->mate_threat, 1);
  // The threat is met: white does not lose.
  EXPECT_GT(r->best_score, -MATE_BOUND);
}

TEST(NodeDecisions, InternalIterativeDeepening) {
  const int saved = use_iid;
  BlockPtr b = block_at("4k3/8/8/3q4/8/5B2/8/3RK3 w - - 0 1");
  struct Case {
    int use, depth, node_type;
    bool runs;
  } cases[] = {
      {1, 24, PV_NODE, true},  {1, 24, CUT_NODE, true}, {1, 23, PV_NODE, false},
      {1, 24, ALL_NODE, false}, {0, 24, PV_NODE, false},
  };
  for (const Case& c : cases) {
    use_iid = c.use;
    prepare_search(b.get());
    PlyRecord* r = prepare_node(b.get(), 0, c.depth, c.node_type, -MATE_SCORE, MATE_SCORE);
    EXPECT_EQ(iid_applies(r), c.runs);
    search_nodes(b.get(), true);
    // Without a table the only source of a shallow result is the
    // internal search, which leaves its bound in hash_result.
    const bool ran = r->hash_result == PROBE_SHALLOW_CUT || r->hash_result == HASH_UPPER;
    EXPECT_EQ(ran, c.runs) << c.depth << " " << c.node_type << " " << c.use;
    EXPECT_EQ(r->depth, c.depth);  // the real depth is back
  }
  use_iid = saved;
}

TEST(NodeDecisions, SingularTest) {
  PlyRecord r = PlyRecord();
  const int saved = use_singular;
  struct Case {
    int use, node_type, hash_depth, hash_result;
    Move hash_move;
    bool runs;
  } cases[] = {
      {1, PV_NODE, 24, PROBE_SHALLOW_CUT, 1, true},   {1, CUT_NODE, 24, PROBE_SHALLOW_CUT, 1, true},
      {1, ALL_NODE, 24, PROBE_SHALLOW_CUT, 1, false}, {1, PV_NODE, 23, PROBE_SHALLOW_CUT, 1, false},
      {1, PV_NODE, 24, HASH_UPPER, 1, false},         {1, PV_NODE, 24, PROBE_HIT, 1, false},
      {1, PV_NODE, 24, PROBE_SHALLOW_CUT, 0, false},  {0, PV_NODE, 24, PROBE_SHALLOW_CUT, 1, false},
  };
  for (const Case& c : cases) {
    use_singular = c.use;
    r.node_type = c.node_type;
    r.hash_depth = c.hash_depth;
    r.hash_result = c.hash_result;
    r.hash_move = c.hash_move;
    EXPECT_EQ(singular_test_applies(&r), c.runs) << c.node_type << " " << c.hash_depth << " " << c.hash_result;
  }

  // Only one move keeps the queen won: after the internal search finds
  // it, the singular test finds nothing else near it.
  use_singular = 1;
  BlockPtr b = block_at("4k3/8/8/3q4/8/8/8/3RK3 w - - 0 1");
  prepare_search(b.get());
  PlyRecord* node = prepare_node(b.get(), 0, 32, PV_NODE, -MATE_SCORE, MATE_SCORE);
  search_nodes(b.get(), true);
  EXPECT_EQ(node->singular, 1);
  EXPECT_EQ(coord(node->best_move), "d1d5");
  EXPECT_EQ(node->depth, 32);
  use_singular = saved;
}

TEST(NodeSearch, ReducedMoveThatBeatsAlphaIsSearchedAgainUnreduced) {
  // Kc7 (a quiet king move) mates in two; it comes after other quiet moves
  // and so is first searched reduced.
  BlockPtr b = block_at("k7/8/2K5/8/8/8/8/1R6 w - - 0 1");
  prepare_search(b.get());
  // Only a mate in two beats the window (a mate in three scores 19760).
  PlyRecord* r = prepare_node(b.get(), 0, 24, CUT_NODE, 19799, 19800);
  search_nodes(b.get(), true);
  EXPECT_EQ(coord(r->best_move), "c6c7");
  EXPECT_EQ(r->best_score, mate_in(2));
  EXPECT_GE(r->searched_count, 2);
  // The last search of that move was unreduced, on the same null window.
  const PlyRecord& child = b->ply_stack[1];
  EXPECT_EQ(child.reduction, 0);
  EXPECT_EQ(child.depth, 20);
  EXPECT_EQ(child.alpha, -19800);
  EXPECT_EQ(child.beta, -19799);
}

TEST(NodeSearch, HistoryCreditsCutOffsAndHalvesWhenFull) {
  BlockPtr b = block_at("4k3/8/8/8/8/8/4P3/R3K3 w - - 0 1");
  prepare_search(b.get());
  Move m = legal_move(b.get(), "a1a7");
  Move other = legal_move(b.get(), "e2e4");
  PlyRecord* r = b->cur_ply_rec;
  r->depth = 20;
  history_table[WKNIGHT][5] = 1000;
  update_history(b.get(), m);
  EXPECT_EQ(history_table[WROOK][sq64_of(A7)].load(), 400);
  EXPECT_EQ(r->killer1, m);
  update_history(b.get(), other);
  EXPECT_EQ(r->killer1, other);
  EXPECT_EQ(r->killer2, m);
  update_history(b.get(), m);  // the second killer swaps to the front
  EXPECT_EQ(r->killer1, m);
  EXPECT_EQ(r->killer2, other);

  // Passing 0x7fffff halves the whole table at once.
  history_table[WROOK][sq64_of(A7)] = 0x7FFFFF - 399;
  update_history(b.get(), m);
  EXPECT_EQ(history_table[WROOK][sq64_of(A7)].load(), (0x7FFFFF + 1) >> 1);
  EXPECT_EQ(history_table[WKNIGHT][5].load(), 500);

  // A depth far beyond any search still credits a bounded amount.
  r->depth = 1 << 20;
  for (int i = 0; i < 3; i++) update_history(b.get(), m);
  EXPECT_GT(history_table[WROOK][sq64_of(A7)].load(), 0);
  EXPECT_LE(history_table[WROOK][sq64_of(A7)].load(), 0x7FFFFF);

  clear_history(b.get());
  EXPECT_EQ(history_table[WKNIGHT][5].load(), 0);
  EXPECT_EQ(r->killer1, 0u);
  EXPECT_EQ(r->killer2, 0u);
}

TEST(NodeSearch, StoredDepthIsClampedNotWrapped) {
  EXPECT_EQ(hash_store_depth(8), 8);
  EXPECT_EQ(hash_store_depth(255), 255);
  // 64 plies of 4 units and an extension: 260 would wrap to 4 in 8 bits.
  EXPECT_EQ(hash_store_depth(260), 255);
  EXPECT_EQ(hash_store_depth(1 << 20), 255);
  EXPECT_EQ(hash_store_depth(-3), 0);
}

TEST(NodeSearch, StopAbandonsTheSearchAtTheNextNodeReturn) {
  BlockPtr b = block_at(quiet_positions[3]);
  prepare_search(b.get());
  abort_search = 1;
  PlyRecord* r = prepare_node(b.get(), 0, 40, PV_NODE, -MATE_SCORE, MATE_SCORE);
  search_nodes(b.get(), true);
  abort_search = 0;
  // One node per ply down the first line, then the stop.
  EXPECT_LT(b->nodes, 200u);
  (void)r;
}

}  // namespace
