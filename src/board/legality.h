// legality.h - attack and legality tests that never make a move: whether a
// square is attacked, whether a man shields its king, whether a pseudo-legal
// move leaves the own king attacked, whether a stored move fits the position,
// and whether a pawn move just made was a push to the seventh or of a passer.
#pragma once

#include "board/position.h"

// True when a man of `side` attacks the sq88 square `sq` (false for a side
// other than 0 and 1).
bool is_attacked(const SearchBlock* b, int side, int sq);

// The line step from `side`'s king toward `sq` when the man on `sq` shields
// that king from an enemy slider behind it on that line, else 0.
int pin_direction(const SearchBlock* b, int sq, int side);

// True when the pseudo-legal move `m` of the side to move (not in check)
// would leave the mover's king attacked.
bool is_illegal_move(const SearchBlock* b, Move m);

// True when a move taken from a hash entry or a killer slot is pseudo-legal
// in the current position.
bool is_valid_move(const SearchBlock* b, Move m);

// For a pawn move `m` just made: 2 for a push to the mover's seventh rank,
// 1 for a passed pawn as `mode` allows (0 never, 1 on the fifth and sixth
// ranks, 2 anywhere), else 0.
int is_passed_push(const SearchBlock* b, Move m, int mode);

// Whether a pseudo-legal move leaves the mover's king unattacked, found by
// making it and unmaking it (for callers outside the search's pickers).
bool leaves_king_safe(SearchBlock* b, Move m);
