// shelter.h - king shelter and pawn storm: how open the attacked king's
// position is, kept in the block's pawn_record for the king-attack term.
#pragma once

#include "board/position.h"
#include "eval/pawn_tables.h"

// Stores both king squares, then computes black's attack on the white king
// (index 1) when black_attacks is 1 and white's on the black king (index 0)
// when white_attacks is 1. Reads pawn_files, which must be ready.
void eval_king_shelter(SearchBlock* b, int white_attacks, int black_attacks, const PawnRanks white_ranks,
                       const PawnRanks black_ranks);
