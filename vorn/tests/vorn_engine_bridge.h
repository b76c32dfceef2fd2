// vorn_engine_bridge.h - between the library's positions and the engine's
// board, which judges the library's moves in its tests and in vorn_verify:
// a library position as FEN text, and the engine's position as a library
// position.
#pragma once

#include <string>

#include "board/position.h"
#include "vorn_board.h"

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
