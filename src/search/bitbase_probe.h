// bitbase_probe.h - asking the endgame bitbases for the value of a position
// at the root, at a node of the search or of the quiescence search.
#pragma once

#include "board/position.h"

// Set by think for each iteration: below this ply the search probes only
// after captures, promotions and pawn moves; at it always; beyond it as the
// load type allows.
extern int bitbase_probe_ply;

// The library's value of b's position (at most five men, library loaded):
// true with its score, false when it has none.
bool probe_bitbase(SearchBlock* b, int* score);

// True when the node's score comes from the bitbases; the score is then in
// the current ply record's best_score. Only called while the library is
// loaded.
bool probe_bitbase_in_search(SearchBlock* b);
