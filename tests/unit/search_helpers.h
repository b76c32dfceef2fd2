// Running the node search without the root search: the position of a block
// is searched as a PV node at ply 0, one depth after the other, as the
// iterations of a real search would order it.
#pragma once

#include "search/node_search.h"
#include "search/time_control.h"
#include "test_blocks.h"

// Puts b at ply 0 with fresh counters, history and killers. The block never
// polls (the tests have no input and no clock).
inline void prepare_search(SearchBlock* b) {
  abort_search = 0;
  poll_interval_nodes = 5000;
  b->ply = 0;
  b->cur_ply_rec = b->ply_stack;
  b->split_ply = 0;
  b->nodes = b->qnodes = 0;
  b->time_check_at = b->message_check_at = 0;
  b->eval_count = 0;
  b->stopped = 0;
  b->parent = nullptr;
  b->thread_index = 1;
  clear_history(b);
}

// Searches ply 0 once at `plies` with the window (alpha, beta).
inline int search_once(SearchBlock* b, int plies, int alpha = -MATE_SCORE, int beta = MATE_SCORE) {
  PlyRecord* r = b->ply_stack;
  r->depth = plies * UNITS_PER_PLY;
  r->alpha = alpha;
  r->beta = beta;
  r->node_type = PV_NODE;
  r->search_state = TRY_NULL;
  r->extended = 0;
  r->reduction = 0;
  search_nodes(b, true);
  return r->best_score;
}

// Deepens from one ply to `plies`; the score of the last search.
inline int search_to_depth(SearchBlock* b, int plies) {
  prepare_search(b);
  int score = 0;
  for (int d = 1; d <= plies; d++) score = search_once(b, d);
  return score;
}

// The score of giving mate in n moves, from the mating side's view.
inline int mate_in(int n) { return MATE_SCORE - 80 * n; }

#include "board/notation.h"

// The legal move of b's side to move written as coordinate text.
inline Move legal_move(SearchBlock* b, const char* text) {
  Move m = 0;
  coord_to_move(&m, text);
  if (!complete_user_move(b, &m)) {
    ADD_FAILURE() << "no legal move " << text << " in " << fen_of(b);
    return 0;
  }
  return m;
}
