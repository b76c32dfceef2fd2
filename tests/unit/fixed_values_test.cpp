// fixed_values_test.cpp - the numbers that decide the search tree, held to
// what the engine computed before its hot functions were made faster: the
// full evaluation of each side to move, the order of every generated move
// list (captures, quiet moves, quiet checks, evasions) and the exchange
// value of every capture and quiet move, over the Win-at-Chess positions,
// each kind folded into one 64-bit number. A faster version of any of these
// functions must give the same numbers; a change of the evaluation or of
// the order on purpose changes them here too, on purpose.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/movegen.h"
#include "eval/evaluation.h"
#include "search/see.h"
#include "book_helpers.h"
#include "test_blocks.h"

namespace {

struct Fold {
  uint64_t h = 0xCBF29CE484222325ULL;
  void add(uint64_t v) {
    for (int i = 0; i < 8; i++) h = (h ^ ((v >> (8 * i)) & 0xFF)) * 0x100000001B3ULL;
  }
};

// The moves one generator appends to an empty list, in order.
std::vector<Move> generated(SearchBlock* b, void (*gen)(SearchBlock*)) {
  b->cur_ply_rec->move_count = 0;
  gen(b);
  return std::vector<Move>(b->cur_ply_rec->moves, b->cur_ply_rec->moves + b->cur_ply_rec->move_count);
}

TEST(FixedValues, EvaluationMoveOrderAndExchangesOverWinAtChess) {
  ensure_main_record();
  FILE* f = fopen(data_file("wac.epd").c_str(), "r");
  ASSERT_NE(f, nullptr);
  Fold evals, order, exchanges;
  char line[512];
  int positions = 0;
  while (fgets(line, sizeof line, f)) {
    std::string fen;
    int words = 0;
    for (char* w = strtok(line, " \t\r\n"); w && words < 4; w = strtok(nullptr, " \t\r\n"), words++)
      fen += std::string(w) + " ";
    BlockPtr b = block_at(fen.c_str());
    positions++;
    for (int turn = 0; turn < 2; turn++) {
      evals.add((uint64_t)(int64_t)evaluate_full(b.get()));
      std::vector<std::vector<Move>> lists;
      if (in_check(b.get())) {
        lists.push_back(generated(b.get(), gen_evasions));
      } else {
        lists.push_back(generated(b.get(), gen_captures));
        lists.push_back(generated(b.get(), gen_quiet_moves));
        lists.push_back(generated(b.get(), gen_quiet_checks));
      }
      for (const std::vector<Move>& list : lists) {
        order.add(list.size());
        for (Move m : list) {
          order.add(m);
          exchanges.add((uint64_t)(int64_t)static_exchange_eval(b.get(), m));
        }
      }
      // The other side to move, when that is a legal position.
      if (in_check(b.get())) break;
      std::string other = fen;
      const size_t side = other.find(' ') + 1;
      other[side] = other[side] == 'w' ? 'b' : 'w';
      if (fen_error(other.c_str())) break;
      b = block_at(other.c_str());
    }
  }
  fclose(f);
  EXPECT_EQ(positions, 299);
  EXPECT_EQ(evals.h, 0x79A332C84288ED11ULL) << std::hex << evals.h;
  EXPECT_EQ(order.h, 0x163C94387BBD0307ULL) << std::hex << order.h;
  EXPECT_EQ(exchanges.h, 0x48237AA98270A544ULL) << std::hex << exchanges.h;
}

}  // namespace
