// vorn_api.cpp - the library's two entry points: loading the table files of
// a folder, and the probe the engine calls from all its search threads.

#include <atomic>
#include <string>

#include "vorn_store.h"
#include "vorn_table.h"

using namespace vorn;

#define VORN_EXPORT extern "C" __attribute__((visibility("default")))

enum { NO_VALUE = 99999, MATE = 20000, PLY_STEP = 40 };

// The tables probes read. A load makes a new set and publishes it whole;
// an older set is never freed (the new one keeps it), as a probe may still
// be reading it.
static std::atomic<const TableSet*> loaded_set{nullptr};

// Maps the tables found in path (load type 1, 2 or 3: every three- and
// four-men table; 0: none). The cache size is not needed: the files are
// mapped and the system keeps what is read in memory. Prints nothing.
// Returns the number of tables mapped.
VORN_EXPORT int load_vorn_5men(const char* path, int cache_bytes, int load_type) {
  (void)cache_bytes;
  init_board_tables();
  int mapped = 0;
  TableSet* set = load_type > 0 && path ? map_all_tables(path, &mapped) : new TableSet();
  set->previous = loaded_set.load(std::memory_order_acquire);
  loaded_set.store(set, std::memory_order_release);
  return mapped;
}

// side to move (0 white, 1 black), the kings' squares, then up to three
// (piece code, square) pairs, (0, 0) for none; squares are a1 = 0 ... h8 = 63.
// Answers from the side to move's view: 20000 - 40n for a win in n plies,
// -(20000 - 40n) for a loss in n plies, 0 for a draw, 99999 when it does not
// know (five men, tables not loaded, or no legal position).
VORN_EXPORT int probe_vorn_5men(int side, int white_king, int black_king, int piece1, int square1,
                                int piece2, int square2, int piece3, int square3) {
  const TableSet* set = loaded_set.load(std::memory_order_acquire);
  if (!set || (side != 0 && side != 1)) return NO_VALUE;
  Pos p;
  p.stm = side;
  p.count = 2;
  p.men[0] = Man{W_KING, white_king};
  p.men[1] = Man{B_KING, black_king};
  if (white_king < 0 || white_king > 63 || black_king < 0 || black_king > 63) return NO_VALUE;
  const int pieces[3] = {piece1, piece2, piece3}, squares[3] = {square1, square2, square3};
  for (int i = 0; i < 3; ++i) {
    if (pieces[i] == 0) continue;
    if (pieces[i] == W_KING || pieces[i] == B_KING || pieces[i] < 0 || pieces[i] > B_PAWN) return NO_VALUE;
    if (squares[i] < 0 || squares[i] > 63) return NO_VALUE;
    // Five men are beyond these tables.
    if (p.count == MAX_MEN) return NO_VALUE;
    p.men[p.count++] = Man{pieces[i], squares[i]};
  }
  // Bare kings need no table, but only a legal pair is a draw.
  if (p.count == 2 && (white_king == black_king || square_attacked(p, 0, black_king))) return NO_VALUE;
  int v = lookup_value(*set, p);
  if (v < 0) return NO_VALUE;
  if (v == VALUE_DRAW) return 0;
  int plies = distance_of_value(v);
  int score = MATE - PLY_STEP * plies;
  return plies % 2 ? score : -score;
}
