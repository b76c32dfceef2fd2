// vorn_test_support.h - helpers shared by the library's tests: positions as
// FEN text, the engine's board as the independent judge of the rules, and
// the small tables solved once per test program.
#pragma once

#include <string>
#include <vector>

#include "vorn_board.h"
#include "vorn_engine_bridge.h"
#include "vorn_solve.h"
#include "vorn_table.h"
#include "test_blocks.h"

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
