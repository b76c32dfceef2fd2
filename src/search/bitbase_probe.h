// bitbase_probe.h - asking the endgame-bitbase library about a position of
// at most five men: the raw probe, the search's rule of when to ask and how
// to score the answer, and the "score" command's bitbase line.
#pragma once

#include "board/position.h"

// The library's answer when it holds no value for a position.
enum { VORN_NO_VALUE = 99999, BITBASE_MAX_MEN = 5 };

// Set by think for each iteration: below this ply the search probes only
// after captures, promotions and pawn moves, at it always, beyond it only
// when the load type covers the men on the board.
extern int bitbase_probe_ply;

// The library's answer for b's position, unconverted, in score; true when
// it gave a value. Needs the library loaded and at most five men.
bool probe_bitbase(const SearchBlock* b, int* score);

// At a node of the search: true when the node's score comes from the
// bitbases; it is then in the current ply record's best_score, counted
// from the root. Needs the library loaded.
bool probe_bitbase_in_search(SearchBlock* b);

// As probe_bitbase_in_search, false when the library is not loaded.
bool probe_bitbase_if_loaded(SearchBlock* b);

// The library's score s at ply as a search score: mates count from the root.
int bitbase_score_at_ply(int s, int ply);

// "score" with five men or fewer and the library loaded: prints
// "bitbase_score = N" (99999 when the bitbases hold no value) and returns
// true. Otherwise prints nothing and returns false: the static evaluation
// is the answer then.
bool print_bitbase_score(const SearchBlock* b);
