// evaluation.cpp - the full static evaluation in its fixed order, the taper
// between middle game and end game with the draw scaling, and the
// evaluation hash in front of it.
//   evaluation hash ......... eval_check_word, probe_eval_hash,
//                             store_eval_hash, prefetch_evaluation
//   the full evaluation ..... evaluate_full (steps in order)
//   hash first .............. evaluate
//
// The position's hash_key has no side-to-move part, but the evaluation
// depends on the side to move (the pawn race counts who moves first). So
// the check word of an entry is the key's high half with a constant folded
// in for black to move: a score stored for one side is never handed out
// for the other side in the same placement. The entry stays eight bytes.
#include "eval/evaluation.h"

#include "eval/eval_terms.h"
#include "eval/material.h"
#include "eval/passers.h"
#include "eval/pawns.h"
#include "search/records.h"

namespace {

const uint32_t BLACK_TO_MOVE_CHECK = 0x9E3779B9u;

EvalHashEntry* eval_entry(const SearchBlock* b, u64 key) {
  const ThreadRecord* t = thread_records[b->thread_index];
  if (!t || !t->eval_hash_tab) return nullptr;
  return t->eval_hash_tab + ((uint32_t)key & (uint32_t)eval_hash_mask);
}

}  // namespace

uint32_t eval_check_word(u64 key, int side) {
  return (uint32_t)(key >> 32) ^ (side == BLACK ? BLACK_TO_MOVE_CHECK : 0u);
}

bool probe_eval_hash(SearchBlock* b, u64 key, int* score) {
  const EvalHashEntry* e = eval_entry(b, key);
  if (!e || e->check != eval_check_word(key, b->player)) return false;
  *score = e->score;
  return true;
}

void prefetch_evaluation(const SearchBlock* b) {
  if (const EvalHashEntry* e = eval_entry(b, b->hash_key)) __builtin_prefetch(e);
  prefetch_pawn_hash(b, b->pawn_hash_key);
}

void store_eval_hash(SearchBlock* b, u64 key, int score) {
  EvalHashEntry* e = eval_entry(b, key);
  if (!e) return;
  e->check = eval_check_word(key, b->player);
  e->score = (int16_t)score;
}

int evaluate_full(SearchBlock* b) {
  EvalTerms e = {};
  int scale[2] = {8, 8};
  const int material = b->piece_material[WHITE] + b->piece_material[BLACK];
  const int phase = material < 64 ? material : 64;

  ScorePair sums[2];
  eval_material(b, &sums[WHITE], &sums[BLACK], &scale[WHITE], &scale[BLACK]);
  for (int side = 0; side < 2; side++) {
    e.mg[side] = (int16_t)sp_mg(sums[side]);
    e.eg[side] = (int16_t)sp_eg(sums[side]);
  }

  eval_trapped_pieces(b, &e);

  build_pawn_ranks(b->pawns_bb[WHITE], e.pawn_ranks[WHITE]);
  build_pawn_ranks(b->pawns_bb[BLACK], e.pawn_ranks[BLACK]);
  // Only a side with a queen and more has the force for a king attack.
  for (int side = 0; side < 2; side++)
    e.attack_flag[side] = b->piece_count[side * 6 + QUEEN] > 0 && b->piece_material[side] > 9;

  ScorePair pawn_score;
  eval_pawns(&pawn_score, b, e.attack_flag[WHITE], e.attack_flag[BLACK], e.pawn_ranks[WHITE],
             e.pawn_ranks[BLACK]);
  add_mg(&e, WHITE, sp_mg(pawn_score));
  add_eg(&e, WHITE, sp_eg(pawn_score));

  const PawnRecord& rec = b->pawn_record;
  if (rec.passer_files[WHITE] | rec.passer_files[BLACK]) {
    int v = eval_passed_pawns(b, e.pawn_ranks[WHITE], e.pawn_ranks[BLACK], rec.pawn_files[0] | rec.pawn_files[1]);
    add_eg(&e, WHITE, v);
    add_mg(&e, WHITE, v * 12 / 16);
  }

  if (e.attack_flag[BLACK]) add_mg(&e, BLACK, rec.shelter_score[1]);
  if (e.attack_flag[WHITE]) add_mg(&e, WHITE, rec.shelter_score[0]);

  eval_pieces(b, &e);

  // Counts of a crowded position (ten rooks, nine queens) are held to the
  // tables' last entries.
  const int open_diff = open_file_bonus[table_index(e.open_file_count[WHITE], OPEN_FILE_ENTRIES)] -
                        open_file_bonus[table_index(e.open_file_count[BLACK], OPEN_FILE_ENTRIES)];
  const int seventh_diff = seventh_rank_bonus[table_index(e.seventh_count[WHITE], SEVENTH_RANK_ENTRIES)] -
                           seventh_rank_bonus[table_index(e.seventh_count[BLACK], SEVENTH_RANK_ENTRIES)];
  add_both(&e, WHITE, open_diff + seventh_diff * 12 / 16);

  eval_king_attack(b, &e);

  b->eval_count++;

  // Taper by the pieces left, from the mover's view, then let the favoured
  // side's draw factor pull the score toward zero.
  const int m = b->player, o = m ^ 1;
  int s = ((e.mg[m] - e.mg[o]) * phase + (e.eg[m] - e.eg[o]) * (64 - phase)) / 64;
  s = s > 0 ? s * scale[m] / 8 : s * scale[o] / 8;

  b->cur_ply_rec->static_eval = s;
  store_eval_hash(b, b->hash_key, m == WHITE ? s : -s);
  return s;
}

int evaluate(SearchBlock* b) {
  int stored;
  if (probe_eval_hash(b, b->hash_key, &stored)) {
    const int s = b->player == WHITE ? stored : -stored;
    b->cur_ply_rec->static_eval = s;
    b->eval_count++;
    return s;
  }
  return evaluate_full(b);
}
