// The quiescence search: standing pat, mates and stalemate-free check
// replies, its own draw, ply and mate-distance rules, and that it leaves
// the block as it found it.
#include <gtest/gtest.h>

#include "eval/evaluation.h"
#include "search/quiescence.h"
#include "search_helpers.h"

namespace {

// Runs the quiescence search on b at ply p (records below p untouched).
int qsearch(SearchBlock* b, int alpha, int beta, int qcheck_depth = 4, int p = 0) {
  prepare_search(b);
  b->ply = p;
  b->cur_ply_rec = b->ply_stack + p;
  PlyRecord* r = b->cur_ply_rec;
  r->alpha = alpha;
  r->beta = beta;
  r->qcheck_depth = qcheck_depth;
  quiescence_search(b);
  EXPECT_EQ(b->ply, p);
  EXPECT_EQ(b->cur_ply_rec, b->ply_stack + p);
  return r->best_score;
}

int static_value(SearchBlock* b) {
  b->cur_ply_rec = b->ply_stack;
  return evaluate(b);
}

TEST(Quiescence, QuietPositionReturnsItsEvaluationOutsideTheWindow) {
  BlockPtr b = block_at("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
  const int e = static_value(b.get());
  EXPECT_EQ(qsearch(b.get(), e + 50, e + 100), e);  // below alpha: fail-soft
  EXPECT_EQ(qsearch(b.get(), e - 100, e - 50), e);  // above beta
  // Standing pat at or above beta generates nothing: one node.
  EXPECT_EQ(b->nodes, 1u);
  EXPECT_EQ(b->qnodes, 1u);
}

TEST(Quiescence, WinsTheHangingPieceAndKeepsThePosition) {
  BlockPtr b = block_at("4k3/8/8/3q4/8/8/8/3RK3 w - - 0 1");
  const std::string before = fen_of(b.get());
  const int e = static_value(b.get());
  const int v = qsearch(b.get(), -MATE_SCORE, MATE_SCORE);
  EXPECT_GT(v, e + 700);
  EXPECT_EQ(coord(b->ply_stack[0].best_move), "d1d5");
  EXPECT_EQ(b->ply_stack[0].pv_length, 1);
  EXPECT_EQ(coord(b->ply_stack[0].pv[0]), "d1d5");
  EXPECT_EQ(fen_of(b.get()), before);
}

TEST(Quiescence, CheckmateScoresByPly) {
  // White is mated (back rank), in check, no reply.
  BlockPtr b = block_at("3r2k1/8/8/8/8/8/5PPP/3r2K1 w - - 0 1");
  EXPECT_EQ(qsearch(b.get(), -MATE_SCORE, MATE_SCORE, 4, 3), -(MATE_SCORE - 160));
  EXPECT_EQ(qsearch(b.get(), -MATE_SCORE, MATE_SCORE, 4, 0), -(MATE_SCORE - 40));
}

TEST(Quiescence, InCheckTheBestEvasionCountsEvenBelowAlpha) {
  // Black in check from the rook, a rook down whatever it plays: there is
  // no standing pat, and the best reply's score stands though below alpha.
  BlockPtr c = block_at("4k3/8/8/8/8/8/8/4R1K1 b - - 0 1");
  const int v = qsearch(c.get(), 5000, 5001);
  EXPECT_LT(v, 5000);
  EXPECT_GT(v, -MATE_SCORE + 1000);  // a real evasion's score, not "no score"
  EXPECT_NE(c->ply_stack[0].best_move, 0u);
}

TEST(Quiescence, QuietChecksFindMateInOneNearTheHorizon) {
  BlockPtr b = block_at("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
  EXPECT_EQ(qsearch(b.get(), -MATE_SCORE, MATE_SCORE, 4), MATE_SCORE - 80);
  // Without quiet checks the mate is not seen.
  EXPECT_LT(qsearch(b.get(), -MATE_SCORE, MATE_SCORE, 0), MATE_BOUND);
}

TEST(Quiescence, LastPlyReturnsTheStaticValueEvenInCheck) {
  BlockPtr b = block_at("3r2k1/8/8/8/8/8/5PPP/3r2K1 w - - 0 1");
  b->ply = MAX_PLY - 1;
  b->cur_ply_rec = b->ply_stack + MAX_PLY - 1;
  const int e = evaluate(b.get());
  EXPECT_EQ(qsearch(b.get(), -MATE_SCORE, MATE_SCORE, 4, MAX_PLY - 1), e);
}

TEST(Quiescence, MateDistanceCutReturnsAlpha) {
  BlockPtr b = block_at("4k3/8/8/3q4/8/8/8/3RK3 w - - 0 1");
  // At ply 10 nothing can score above 20000 - 400.
  EXPECT_EQ(qsearch(b.get(), MATE_SCORE - 399, MATE_SCORE, 4, 10), MATE_SCORE - 399);
  EXPECT_EQ(b->nodes, 1u);
  // At that bound itself the node is searched.
  EXPECT_LT(qsearch(b.get(), MATE_SCORE - 400, MATE_SCORE, 4, 10), MATE_SCORE - 400);
}

TEST(Quiescence, RepetitionInsideTheSearchIsADraw) {
  BlockPtr b = new_block();
  set_start_position(b.get());
  for (const char* m : {"g1f3", "g8f6", "f3g1", "f6g8"}) make_move(b.get(), legal_move(b.get(), m));
  EXPECT_EQ(qsearch(b.get(), -MATE_SCORE, MATE_SCORE), 0);
  EXPECT_EQ(b->nodes, 1u);
}

}  // namespace
