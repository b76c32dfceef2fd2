// The depth of a child node: which moves are extended, which are exempt,
// which are pruned near the leaves and how far late quiet moves are
// reduced, on a table of node situations.
#include <gtest/gtest.h>

#include "eval/evaluation.h"
#include "search/extensions.h"
#include "search/picker.h"
#include "search_helpers.h"

namespace {

struct ChildCase {
  const char* what;
  const char* fen;
  const char* previous;  // a move played before the node (null for none)
  const char* move;      // the parent's move under test
  int node_type;
  int parent_depth;
  int n;                 // the move's number at the parent
  int gen_phase;
  int mate_threat;
  int singular;
  int move_count;
  bool pruned;
  int child_depth;       // when not pruned
  int extended;
  int reduction;
};

const int Q = PHASE_QUIET, C = PHASE_CAPTURES, EV = PHASE_EVASIONS;

// Far from alpha: only the depth rules speak. (The futility margin cases
// with a chosen alpha are below.)
const ChildCase child_cases[] = {
    {"PV check by a passer push: one ply, not two", "8/3k4/8/4P3/8/8/8/4K3 w - - 0 1", nullptr, "e5e6",
     PV_NODE, 20, 1, Q, 0, 0, 30, false, 20, 1, 0},
    {"PV passer push without check: one ply", "8/8/2k5/4P3/8/8/8/4K3 w - - 0 1", nullptr, "e5e6",
     PV_NODE, 20, 1, Q, 0, 0, 30, false, 20, 1, 0},
    {"non-PV check: no depth, exempt from late-move pruning", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", nullptr, "a1a8",
     CUT_NODE, 8, 8, Q, 0, 0, 30, false, 4, 1, 0},
    {"non-PV passer push at pd 5: not looked at, reduced", "8/8/2k5/4P3/8/8/8/4K3 w - - 0 1", nullptr, "e5e6",
     CUT_NODE, 20, 2, Q, 0, 0, 30, false, 12, 0, 4},
    {"non-PV passer push at pd 6: exempt, no depth", "8/8/2k5/4P3/8/8/8/4K3 w - - 0 1", nullptr, "e5e6",
     CUT_NODE, 24, 2, Q, 0, 0, 30, false, 20, 1, 0},
    {"late quiet move at pd 2: pruned unseen", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", nullptr, "a1b1", CUT_NODE, 8, 8,
     Q, 0, 0, 30, true, 0, 0, 0},
    {"late quiet move at pd 2 under a mate threat: kept", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", nullptr, "a1b1",
     CUT_NODE, 8, 8, Q, 1, 0, 30, false, 4, 1, 0},
    {"late quiet move at pd 2 on the PV: kept", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", nullptr, "a1b1",
     PV_NODE, 8, 8, Q, 0, 0, 30, false, 4, 0, 0},
    {"a killer at pd 2 is no quiet-stage move", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", nullptr, "a1b1", CUT_NODE, 8,
     8, PHASE_KILLERS, 0, 0, 30, false, 4, 0, 0},
    {"pd 8: no pruning, an exempt move is not reduced", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", nullptr, "a1a8",
     CUT_NODE, 32, 10, Q, 0, 0, 30, false, 28, 1, 0},
    {"pd 8: a late quiet move is reduced two plies", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", nullptr, "a1b1",
     CUT_NODE, 32, 10, Q, 0, 0, 30, false, 20, 0, 8},
    {"singular hash move: exactly one ply even with check", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", nullptr, "a1a8",
     PV_NODE, 20, 1, PHASE_HASH_MOVE, 0, 1, 30, false, 20, 1, 0},
    {"single reply to check: half a ply", "k7/8/8/8/8/4B3/5PPP/r5K1 w - - 0 1", nullptr, "e3c1", CUT_NODE, 20,
     1, EV, 0, 0, 1, false, 18, 1, 0},
    {"recapture of an equal piece: one ply", "4k3/8/4n3/8/3N4/5N2/8/4K3 b - - 0 1", "e6d4", "f3d4", CUT_NODE,
     20, 1, C, 0, 0, 30, false, 20, 1, 0},
    {"last piece taken into a pawn ending: one ply", "4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", nullptr, "e4d5",
     CUT_NODE, 20, 1, C, 0, 0, 30, false, 20, 1, 0},
    {"40th quiet move at depth 48: seven plies less", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", nullptr, "a1b1",
     CUT_NODE, 48, 40, Q, 0, 0, 50, false, 16, 0, 28},
    {"eighth quiet move of a PV node at depth 48: two plies less", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", nullptr,
     "a1b1", PV_NODE, 48, 8, Q, 0, 0, 50, false, 36, 0, 8},
    {"seventh quiet move of a PV node: one ply less", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", nullptr, "a1b1",
     PV_NODE, 48, 7, Q, 0, 0, 50, false, 40, 0, 4},
    {"first quiet move is never reduced", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", nullptr, "a1b1", CUT_NODE, 48, 1, Q,
     0, 0, 50, false, 44, 0, 0},
};

// Plays the case up to the call: the previous move as part of the game,
// the parent record at ply 0 filled in, the move made and the block at
// ply 1 with the child's depth one ply less.
void make_child(SearchBlock* b, const ChildCase& c, int alpha, int best_score) {
  ASSERT_TRUE(set_fen(b, c.fen)) << c.what;
  prepare_search(b);
  if (c.previous) make_move(b, legal_move(b, c.previous));
  PlyRecord* parent = b->cur_ply_rec;
  Move m = legal_move(b, c.move);
  parent->move = m;
  parent->depth = c.parent_depth;
  parent->node_type = c.node_type;
  parent->searched_count = c.n;
  parent->gen_phase = c.gen_phase;
  parent->mate_threat = c.mate_threat;
  parent->singular = c.singular;
  parent->move_count = c.move_count;
  parent->alpha = alpha;
  parent->best_score = best_score;
  parent->best_move = 0;
  make_move(b, m);
  b->ply++;
  b->cur_ply_rec++;
  b->cur_ply_rec->depth = c.parent_depth - UNITS_PER_PLY;
}

TEST(ChildDepth, TableOfNodeSituations) {
  for (const ChildCase& c : child_cases) {
    BlockPtr b = new_block();
    make_child(b.get(), c, -MATE_SCORE, NO_SCORE);
    const bool pruned = adjust_child_depth(b.get());
    EXPECT_EQ(pruned, c.pruned) << c.what;
    if (pruned) {
      // Pruned without an evaluation: the parent's best score is as it was.
      EXPECT_EQ(b->ply_stack[0].best_score, NO_SCORE) << c.what;
      continue;
    }
    EXPECT_EQ(b->cur_ply_rec->depth, c.child_depth) << c.what;
    EXPECT_EQ(b->cur_ply_rec->extended, c.extended) << c.what;
    EXPECT_EQ(b->cur_ply_rec->reduction, c.reduction) << c.what;
  }
}

// The futility margin of a quiet move at pd 3 and n 5 with the default
// margin 125 is max(93, 375 - 50) = 325: pruned exactly when 325 - e <
// alpha, e being the child's evaluation.
TEST(ChildDepth, FutilityPrunesBelowTheMarginOnly) {
  ASSERT_EQ(futility_margin, 125);
  const ChildCase c = {"", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", nullptr, "a1b1", CUT_NODE, 12, 5, Q, 0, 0, 30,
                       true, 0, 0, 0};
  BlockPtr b = new_block();
  make_child(b.get(), c, 0, NO_SCORE);
  const int e = evaluate(b.get());
  for (int alpha : {325 - e + 1, 325 - e}) {
    make_child(b.get(), c, alpha, NO_SCORE);
    const bool pruned = adjust_child_depth(b.get());
    EXPECT_EQ(pruned, alpha == 325 - e + 1) << alpha;
    if (pruned) {
      // The pruned move stands in as the best so far with its static score.
      EXPECT_EQ(b->ply_stack[0].best_score, -e);
      EXPECT_EQ(coord(b->ply_stack[0].best_move), "a1b1");
    } else {
      // Not pruned at pd 3: one ply of reduction (a child depth of 8
      // leaves too little for two).
      EXPECT_EQ(b->cur_ply_rec->reduction, 4);
    }
  }
  // A better score already in hand is kept.
  make_child(b.get(), c, 325 - e + 1, -e + 1);
  EXPECT_TRUE(adjust_child_depth(b.get()));
  EXPECT_EQ(b->ply_stack[0].best_score, -e + 1);
  EXPECT_EQ(b->ply_stack[0].best_move, 0u);
}

// A child left with no depth after its move has margin 0.
TEST(ChildDepth, NoMarginAtTheHorizon) {
  const ChildCase c = {"", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", nullptr, "a1b1", CUT_NODE, 4, 2, Q, 0, 0, 30,
                       true, 0, 0, 0};
  BlockPtr b = new_block();
  make_child(b.get(), c, 0, NO_SCORE);
  const int e = evaluate(b.get());
  make_child(b.get(), c, -e + 1, NO_SCORE);
  EXPECT_TRUE(adjust_child_depth(b.get()));
  make_child(b.get(), c, -e, NO_SCORE);
  EXPECT_FALSE(adjust_child_depth(b.get()));
  EXPECT_EQ(b->cur_ply_rec->depth, 0);
}

// A mate in hand is never given up for a static guess: with alpha at a
// mate score no quiet move is pruned by its evaluation.
TEST(ChildDepth, NoFutilityAgainstAMateScore) {
  const ChildCase c = {"", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", nullptr, "a1b1", CUT_NODE, 12, 5, Q, 0, 0, 30,
                       false, 0, 0, 0};
  BlockPtr b = new_block();
  make_child(b.get(), c, MATE_SCORE - 200, NO_SCORE);
  EXPECT_FALSE(adjust_child_depth(b.get()));
}

TEST(ChildDepth, PawnPushTestIsForPawnsOnly) {
  BlockPtr b = block_at("8/8/2k5/4P3/8/8/8/R3K3 w - - 0 1");
  Move push = legal_move(b.get(), "e5e6");
  Move rook = legal_move(b.get(), "a1a6");
  make_move(b.get(), push);
  EXPECT_EQ(check_pawn_push(b.get(), push, 1), 1);
  unmake_move(b.get());
  make_move(b.get(), rook);
  EXPECT_EQ(check_pawn_push(b.get(), rook, 1), 0);
}

}  // namespace
