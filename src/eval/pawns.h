// pawns.h - the pawn structure (doubled, isolated, backward pawns, duos,
// candidates, the passed files) through the per-thread pawn hash; its result
// is a score from white's view and the block's pawn_record.
#pragma once

#include "board/position.h"
#include "eval/pawn_tables.h"

// Pawn weights (middle game, end game), fixed at start-up.
extern const int16_t doubled_pawn_penalty[2];
extern const int16_t pawn_duo_bonus[2];
extern const int16_t isolated_open_penalty[2];
extern const int16_t isolated_penalty[2];
extern const int16_t backward_open_penalty[2];
extern const int16_t backward_penalty[2];

// white_attacks / black_attacks (0 or 1) ask for that side's attack on the
// other king in the shelter fields of pawn_record.
void eval_pawns(ScorePair* score, SearchBlock* b, int white_attacks, int black_attacks,
                const PawnRanks white_ranks, const PawnRanks black_ranks);

bool probe_pawn_hash(const SearchBlock* b, u64 key, ScorePair* score, PawnRecord* record);
void store_pawn_hash(const SearchBlock* b, u64 key, ScorePair score, const PawnRecord& record);
// Starts loading the key's entry into the cache. Changes nothing.
void prefetch_pawn_hash(const SearchBlock* b, u64 key);
