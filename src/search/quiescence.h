// quiescence.h - the capture search below the horizon of the node search.
#pragma once

#include "board/position.h"

// Searches the position at the block's current ply (its ply record holding
// alpha, beta and qcheck_depth) over captures, queen promotions by push
// and, while qcheck_depth allows, quiet checks, standing pat on the static
// evaluation when not in check. Fail-soft. On return the block is back at
// the same ply and position, and the record holds best_score (side to
// move's view), best_move and the principal variation of any move that
// raised alpha. Runs to its end: no table, no split, no abort test.
void quiescence_search(SearchBlock* b);
