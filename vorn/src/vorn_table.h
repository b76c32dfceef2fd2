// vorn_table.h - the endgames the library knows (every material of three
// and four men), how a position is named by its endgame and an index, and
// the values stored per index.
#pragma once

#include <cstdint>

#include "vorn_board.h"

namespace vorn {

// One endgame. The men stand in a fixed order: white king, black king,
// then white men by kind (queen first), then black men by kind. The white
// side is the stronger one (more men, or the same number of stronger kinds);
// a position with the colours the other way round is looked up mirrored.
struct Table {
  char name[8];     // e.g. "KRPK", "KQKR"
  int count;        // men, kings included
  int codes[MAX_MEN];
  int pawns;        // pawns of either colour
  // Squares of the white king in the index: 16 (one quarter of the board)
  // without pawns, 32 (the queen's side half) with them.
  int king_squares;
  uint32_t size;    // entries per side to move
};

enum { TABLE_COUNT = 35 };

// Every table, in the order they must be solved (fewer men first, then
// fewer pawns, so that captures and promotions lead to solved tables).
const Table& table(int id);
// The table of name, or -1.
int table_by_name(const char* name);

// A stored value: 0 draw, VALUE_BROKEN for no position (men on one square,
// kings in contact, the side not to move in check, or an index that names
// another entry's position), else 1 + the distance to mate in plies; an odd
// distance is a win for the side to move, an even one a loss.
enum { VALUE_DRAW = 0, VALUE_BROKEN = 255, MAX_DISTANCE = 253 };
inline int value_of_distance(int plies) { return plies + 1; }
inline int distance_of_value(int value) { return value - 1; }

// Where a position is stored: its table (-1: not three or four men, or no
// men besides the kings), the index, and the side to move in the table's
// colours. Mirrors the colours and the board as needed.
struct Location {
  int table;      // -1 when none; -2 for bare kings (a draw)
  int stm;
  uint32_t index;
};
Location locate(const Pos& p);

// The position stored at index for stm; false when the index holds none
// (men on one square or two like men in the other order).
bool decode(int table_id, uint32_t index, int stm, Pos* out);

// The data of the tables: one array per table and side to move, or null.
struct TableSet {
  const uint8_t* values[TABLE_COUNT][2];
  // The set this one replaced (kept, as probes may still read it).
  const TableSet* previous;
};

// The stored value of any position in the set, -1 when its table is not
// there or it is no position; bare kings give VALUE_DRAW.
int lookup_value(const TableSet& set, const Pos& p);

}  // namespace vorn
