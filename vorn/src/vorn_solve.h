// vorn_solve.h - solving one endgame by retrograde analysis: distance to
// mate in plies for every position, both sides to move.
#pragma once

#include <cstdint>
#include <vector>

#include "vorn_table.h"

namespace vorn {

struct SolveResult {
  bool ok;                        // false: a table it leads to is missing (or a
                                  // mate beyond MAX_DISTANCE)
  std::vector<uint8_t> values[2]; // per side to move, as stored
  int longest_win[2];             // longest win in plies per side to move (-1: none)
  int longest_loss[2];            // longest loss in plies per side to move (-1: none)
};

// Solves table_id. Captures and promotions lead to other tables, which
// must be in known (solved earlier in table order).
SolveResult solve_table(int table_id, const TableSet& known);

}  // namespace vorn
