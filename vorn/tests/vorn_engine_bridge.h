// vorn_engine_bridge.h - between the library's positions and the engine's
// board, which judges the library's moves in its tests and in vorn_verify:
// a library position as FEN text, the engine's position as a library
// position, and the value a position should have by the engine's moves.
#pragma once

#include <algorithm>
#include <string>

#include "board/movegen.h"
#include "board/position.h"
#include "vorn_board.h"
#include "vorn_table.h"

inline std::string vorn_fen(const vorn::Pos& p) {
  char text[vorn::POS_FEN_SIZE];
  vorn::pos_to_fen(p, text);
  return text;
}

// The engine's position as a library position: kings first, then the
// other men from a1 upwards.
inline vorn::Pos vorn_pos_of(const SearchBlock* b) {
  vorn::Pos p{};
  p.stm = b->player;
  p.count = 2;
  for (int sq = 0; sq < 64; ++sq) {
    int code = b->board[sq88_of(sq)];
    if (code == EMPTY) continue;
    if (code == WKING) p.men[0] = vorn::Man{code, sq};
    else if (code == BKING) p.men[1] = vorn::Man{code, sq};
    else if (p.count < vorn::MAX_MEN) p.men[p.count++] = vorn::Man{code, sq};
  }
  return p;
}

// The value b's position should hold by the engine's legal moves and the
// values of the positions they lead to in set: the quickest win, else a
// draw, else the longest loss; a mate or stalemate when there is no move.
// -1 when set lacks the value of a position a move leads to.
inline int value_by_engine_moves(const vorn::TableSet& set, SearchBlock* b) {
  ::Move moves[MAX_MOVES];
  int n = gen_legal_moves(b, moves);
  if (n == 0) return in_check(b) ? vorn::value_of_distance(0) : vorn::VALUE_DRAW;
  int best_win = -1, worst_loss = -1;
  bool draw = false;
  for (int i = 0; i < n; ++i) {
    make_move(b, moves[i]);
    int v = vorn::lookup_value(set, vorn_pos_of(b));
    unmake_move(b);
    if (v < 0) return -1;
    if (v == vorn::VALUE_DRAW) {
      draw = true;
    } else if (vorn::distance_of_value(v) % 2 == 0) {
      int d = vorn::distance_of_value(v) + 1;
      if (best_win < 0 || d < best_win) best_win = d;
    } else {
      worst_loss = std::max(worst_loss, vorn::distance_of_value(v) + 1);
    }
  }
  return best_win >= 0 ? vorn::value_of_distance(best_win)
         : draw        ? vorn::VALUE_DRAW
                       : vorn::value_of_distance(worst_loss);
}
