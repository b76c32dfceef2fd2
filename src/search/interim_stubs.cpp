// interim_stubs.cpp - TEMPORARY stand-ins for the transposition table and
// the evaluation while those are built on other branches. Deleted when they
// are merged: the real definitions then take over.
#include "board/position.h"
#include "eval/evaluation.h"
#include "eval/hash_tables.h"

int hash_mask = 255;
int pawn_hash_mask = 255;
int eval_hash_mask = 255;
int hash_age = 0;

void store_main_hash(int, u64, int, int, int, int, Move, int) {}
int probe_main_hash(int, u64, int, int, int*, Move*, int, int, int*, int*) { return PROBE_MISS; }

static int half(ScorePair p, int high) { return (int16_t)(high ? (p >> 16) : (p & 0xFFFF)); }

// Material and piece-square values only, tapered by the remaining material.
int evaluate_full(SearchBlock* b) {
  int mg = half(b->piece_square_sum[0], 0) - half(b->piece_square_sum[1], 0);
  int eg = half(b->piece_square_sum[0], 1) - half(b->piece_square_sum[1], 1);
  int phase = b->piece_material[0] + b->piece_material[1];
  if (phase > 64) phase = 64;
  int score = (mg * phase + eg * (64 - phase)) / 64;
  if (b->player == BLACK) score = -score;
  b->cur_ply_rec->static_eval = score;
  b->eval_count++;
  return score;
}
int evaluate(SearchBlock* b) { return evaluate_full(b); }
bool probe_eval_hash(SearchBlock*, u64, int*) { return false; }
void store_eval_hash(SearchBlock*, u64, int) {}

// Until the thread pool is merged: record 0 searches its block directly.
#include "search/node_search.h"
#include "search/records.h"
void search_on_main_thread() {
  SearchBlock* b = thread_records[0]->active_block;
  b->split_ply = b->ply;
  search_nodes(b, true);
}
