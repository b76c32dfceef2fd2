// vorn_test_support.h - helpers shared by the library's tests: positions as
// FEN text, the engine's board as the independent judge of the rules, and
// the small tables solved once per test program.
#pragma once

#include <string>
#include <vector>

#include "vorn_board.h"
#include "vorn_solve.h"
#include "vorn_table.h"
#include "test_blocks.h"

// FEN of a library position (no castling, no en passant).
inline std::string vorn_fen(const vorn::Pos& p) {
  char board[64] = {0};
  static const char LETTERS[] = "_KQRBNPkqrbnp";
  for (int i = 0; i < p.count; ++i) board[p.men[i].sq] = LETTERS[p.men[i].code];
  std::string out;
  for (int r = 7; r >= 0; --r) {
    int empty = 0;
    for (int f = 0; f < 8; ++f) {
      char c = board[r * 8 + f];
      if (!c) {
        ++empty;
        continue;
      }
      if (empty) out += (char)('0' + empty);
      empty = 0;
      out += c;
    }
    if (empty) out += (char)('0' + empty);
    if (r) out += '/';
  }
  out += p.stm ? " b - - 0 1" : " w - - 0 1";
  return out;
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

// The tables of three men (and the bare ones they need), solved once.
struct SmallTables {
  vorn::TableSet set{};
  std::vector<uint8_t> kept[vorn::TABLE_COUNT][2];
  vorn::SolveResult results[vorn::TABLE_COUNT];
};

inline const SmallTables& small_tables() {
  static SmallTables* tables = [] {
    SmallTables* t = new SmallTables();
    for (const char* name : {"KQK", "KRK", "KBK", "KNK", "KPK"}) {
      int id = vorn::table_by_name(name);
      vorn::SolveResult r = vorn::solve_table(id, t->set);
      EXPECT_TRUE(r.ok) << name;
      t->results[id] = r;
      t->set.values[id][0] = t->results[id].values[0].data();
      t->set.values[id][1] = t->results[id].values[1].data();
    }
    return t;
  }();
  return *tables;
}
