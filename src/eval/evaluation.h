// evaluation.h - the static evaluation of a position from the side to
// move's view, and the evaluation hash in front of it.
#pragma once

#include "board/position.h"

// The full evaluation: also written to the current ply's static_eval and
// stored in the evaluation hash.
int evaluate_full(SearchBlock* b);
// The evaluation hash first, then evaluate_full.
int evaluate(SearchBlock* b);
bool probe_eval_hash(SearchBlock* b, u64 key, int* score);
// Starts loading the evaluation-hash and pawn-hash entries of the position
// into the cache, for an evaluation a little later. Changes nothing.
void prefetch_evaluation(const SearchBlock* b);
void store_eval_hash(SearchBlock* b, u64 key, int score);
// The check word of an evaluation-hash entry: the key's high half, with the
// side to move folded in (the key itself has no side-to-move part).
uint32_t eval_check_word(u64 key, int side);
