// eval_terms.h - the working values of one full evaluation, shared by the
// steps that evaluate_full runs in order: trapped pieces, the piece terms
// (mobility, outposts, tropism, seventh rank, open files, rooks behind
// passed pawns) and the king attack.
#pragma once

#include "board/position.h"
#include "eval/pawn_tables.h"

struct EvalTerms {
  // Each side's middle-game and end-game sums: 16-bit, as the score pairs
  // they start from.
  int16_t mg[2];
  int16_t eg[2];
  int attack_flag[2];  // the side has the material to attack the king
  int attackers[2];
  int attack_weight[2];
  int tropism[2];
  int seventh_count[2];
  int open_file_count[2];
  PawnRanks pawn_ranks[2];
};

// 16-bit additions on one half, as the score pairs do.
inline void add_mg(EvalTerms* e, int side, int v) { e->mg[side] = (int16_t)(e->mg[side] + v); }
inline void add_eg(EvalTerms* e, int side, int v) { e->eg[side] = (int16_t)(e->eg[side] + v); }
inline void add_both(EvalTerms* e, int side, int v) {
  add_mg(e, side, v);
  add_eg(e, side, v);
}

void eval_trapped_pieces(const SearchBlock* b, EvalTerms* e);
void eval_pieces(const SearchBlock* b, EvalTerms* e);
// Turns the attack counts into each side's king-attack bonus.
void eval_king_attack(const SearchBlock* b, EvalTerms* e);

// Table sizes and the clamp that keeps a count of any set-up position
// inside them.
enum { SEVENTH_RANK_ENTRIES = 24, OPEN_FILE_ENTRIES = 16 };
extern const int seventh_rank_bonus[SEVENTH_RANK_ENTRIES];
extern const int open_file_bonus[OPEN_FILE_ENTRIES];
inline int table_index(int count, int entries) { return count < entries ? count : entries - 1; }
