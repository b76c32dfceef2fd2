// see.h - static exchange evaluation: the material a move wins or loses when
// both sides keep recapturing on its target square with their cheapest men.
#pragma once

#include "board/position.h"

// The exchange balance of move m of the side to move (a capture, a promotion
// by push or a quiet move), from the mover's point of view, in see_value
// units. The board is only read; the promotion field and flags are ignored.
int static_exchange_eval(const SearchBlock* b, Move m);
