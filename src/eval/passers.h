// passers.h - passed pawns scored with the pieces and kings of the position:
// support, blockade, king distances, the unstoppable-pawn race, king
// proximity in endings and pawns against a lone knight. Never hashed.
#pragma once

#include "board/position.h"
#include "eval/pawn_tables.h"

// From white's view; all_pawn_files = pawn_files[0] | pawn_files[1].
int eval_passed_pawns(const SearchBlock* b, const PawnRanks white_ranks, const PawnRanks black_ranks,
                      int all_pawn_files);
