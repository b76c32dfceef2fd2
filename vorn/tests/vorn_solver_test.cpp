// vorn_solver_test.cpp - the solver against the engine's own move rules:
// every position of the three-men tables is checked move by move, the
// classic facts of KQK and KRK hold, and the index names each position
// with all its mirror images alike.

#include <gtest/gtest.h>

#include "board/movegen.h"
#include "vorn_test_support.h"

using namespace vorn;

namespace {

// Every entry of the table, with what the engine says of its moves: a
// value equal to the best of its children's values, a draw or a mate at
// once when there is no move.
void check_entries_by_the_engines_moves(const TableSet& set, const char* name, uint32_t stride,
                                        int least_checked) {
  int id = table_by_name(name);
  ASSERT_GE(id, 0);
  const Table& t = table(id);
  BlockPtr b = new_block();
  int checked = 0, failures = 0;
  for (int stm = 0; stm < 2; ++stm)
    for (uint32_t index = stm; index < t.size; index += stride) {
      int stored = set.values[id][stm][index];
      Pos p;
      if (!decode(id, index, stm, &p) || side_not_to_move_in_check(p)) {
        EXPECT_EQ(stored, VALUE_BROKEN) << name << " index " << index;
        continue;
      }
      std::string fen = vorn_fen(p);
      ASSERT_TRUE(set_fen(b.get(), fen.c_str())) << fen;
      // A child missing from the set would leave the value unknown.
      int expected = value_by_engine_moves(set, b.get());
      ASSERT_GE(expected, 0) << fen;
      ++checked;
      if (stored != expected && ++failures <= 10) ADD_FAILURE() << fen << " stored " << stored << " expected " << expected;
    }
  EXPECT_EQ(failures, 0);
  EXPECT_GT(checked, least_checked);
}

}  // namespace

TEST(VornSolver, EveryThreeMenEntryAgreesWithTheEnginesMoves) {
  for (const char* name : {"KQK", "KRK", "KBK", "KNK", "KPK"}) {
    SCOPED_TRACE(name);
    check_entries_by_the_engines_moves(small_tables().set, name, 1, 50000);
  }
}

// A table of four men with a man on each side: captures lead to tables
// looked up with the colours swapped (K v KN). Checked on every 61st entry;
// its longest win is the known 40 moves.
TEST(VornSolver, RookAgainstKnightAgreesWithTheEnginesMoves) {
  TableSet set = small_tables().set;
  int id = table_by_name("KRKN");
  SolveResult r = solve_table(id, set);
  ASSERT_TRUE(r.ok);
  set.values[id][0] = r.values[0].data();
  set.values[id][1] = r.values[1].data();
  EXPECT_EQ(r.longest_win[0], 79);
  EXPECT_EQ(r.longest_loss[1], 80);
  check_entries_by_the_engines_moves(set, "KRKN", 61, 50000);
}

// With queen or rook against the bare king, white to move always wins;
// black to move holds only when stalemated or when it can take the piece.
TEST(VornSolver, QueenAndRookWinExceptStalemateAndTheImmediateCapture) {
  const SmallTables& small = small_tables();
  BlockPtr b = new_block();
  ::Move moves[MAX_MOVES];
  struct Case {
    const char* name;
    int longest_white_win, longest_black_loss;
  };
  // KQK: mate in 10 moves at most; KRK: in 16.
  for (const Case& c : {Case{"KQK", 19, 20}, Case{"KRK", 31, 32}}) {
    SCOPED_TRACE(c.name);
    int id = table_by_name(c.name);
    int longest[2] = {-1, -1};
    int stalemates = 0, captures = 0;
    for (int stm = 0; stm < 2; ++stm)
      for (uint32_t index = 0; index < table(id).size; ++index) {
        Pos p;
        if (!decode(id, index, stm, &p) || side_not_to_move_in_check(p)) continue;
        int v = small.set.values[id][stm][index];
        if (stm == 0) {
          ASSERT_NE(v, VALUE_DRAW) << vorn_fen(p);
          ASSERT_EQ(distance_of_value(v) % 2, 1) << vorn_fen(p);
        } else {
          std::string fen = vorn_fen(p);
          ASSERT_TRUE(set_fen(b.get(), fen.c_str()));
          int n = gen_legal_moves(b.get(), moves);
          bool takes = false;
          for (int i = 0; i < n; ++i) takes = takes || move_captured(moves[i]) != EMPTY;
          bool stalemate = n == 0 && !in_check(b.get());
          stalemates += stalemate;
          captures += takes;
          if (stalemate || takes) {
            ASSERT_EQ(v, VALUE_DRAW) << fen;
          } else {
            ASSERT_NE(v, VALUE_DRAW) << fen;
            ASSERT_EQ(distance_of_value(v) % 2, 0) << fen;
          }
        }
        if (v != VALUE_DRAW) longest[stm] = std::max(longest[stm], distance_of_value(v));
      }
    EXPECT_GT(stalemates, 0);
    EXPECT_GT(captures, 0);
    EXPECT_EQ(longest[0], c.longest_white_win);
    EXPECT_EQ(longest[1], c.longest_black_loss);
  }
}

// The eight images of a pawnless position (two for a pawn position), and
// the same position with the colours swapped, are one entry's value.
TEST(VornSolver, MirrorImagesShareTheirValue) {
  const SmallTables& small = small_tables();
  for (const char* name : {"KRK", "KPK"}) {
    int id = table_by_name(name);
    bool pawns = table(id).pawns > 0;
    for (uint32_t index = 0; index < table(id).size; index += 7)
      for (int stm = 0; stm < 2; ++stm) {
        Pos p;
        if (!decode(id, index, stm, &p)) continue;
        int v = small.set.values[id][stm][index];
        if (v == VALUE_BROKEN) continue;
        for (int image = 0; image < (pawns ? 2 : 8); ++image) {
          Pos q = p;
          for (int i = 0; i < q.count; ++i) {
            int sq = q.men[i].sq;
            if (image & 1) sq ^= 7;
            if (image & 2) sq ^= 56;
            if (image & 4) sq = (sq & 7) * 8 + (sq >> 3);
            q.men[i].sq = sq;
          }
          ASSERT_EQ(lookup_value(small.set, q), v) << name << " image " << image << " of " << vorn_fen(p);
          // Colours swapped and the board turned upside down.
          Pos r = q;
          r.stm ^= 1;
          std::swap(r.men[0], r.men[1]);
          for (int i = 0; i < r.count; ++i) {
            r.men[i].code = flip_colour(r.men[i].code);
            r.men[i].sq ^= 56;
          }
          ASSERT_EQ(lookup_value(small.set, r), v) << name << " colours swapped " << vorn_fen(p);
        }
      }
  }
}

// The tables come in dependency order: every capture and promotion of a
// table leads to one solved before it.
TEST(VornSolver, TablesAreListedWithTheirSuccessorsFirst) {
  EXPECT_EQ(table_by_name("KQK"), 0);
  EXPECT_LT(table_by_name("KQKP"), table_by_name("KPKP"));
  EXPECT_LT(table_by_name("KQKQ"), table_by_name("KQKP"));
  EXPECT_LT(table_by_name("KQPK"), table_by_name("KPPK"));
  EXPECT_LT(table_by_name("KNK"), table_by_name("KPK"));
  EXPECT_EQ(table_by_name("KPKQ"), -1);  // named with the stronger side white
  EXPECT_EQ(table(TABLE_COUNT - 1).count, 4);
  // A table whose successors are missing is refused, not guessed.
  TableSet none{};
  EXPECT_FALSE(solve_table(table_by_name("KPK"), none).ok);
}
