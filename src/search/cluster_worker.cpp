// cluster_worker.cpp - a worker process's side of a shared search: the
// root position from INIT, the path of a SPLIT replayed from the moves the
// block already stands on, and the SPLIT search with its MERGE.

#include "search/cluster_worker.h"

#include <algorithm>
#include <cstdint>

#include <cstring>

#include "search/cluster_checks.h"
#include "search/records.h"
#include "search/split_points.h"
#include "search/threads.h"

namespace {

void take_back(SearchBlock* b) {
  if (b->hist_stack[b->hist_ply - 1].move == 0) {
    unmake_null_move(b);
  } else {
    unmake_move(b);
  }
}

// Makes m (0: a null move) when it is legal here; false otherwise.
bool make_checked_move(SearchBlock* b, Move m) {
  if (m == 0) {
    if (in_check(b)) return false;
    make_null_move(b);
    return true;
  }
  if (!is_legal_move_word(b, m)) return false;
  make_move(b, m);
  return true;
}

void put_u64(uint32_t* words, u64 value) {
  words[0] = (uint32_t)value;
  words[1] = (uint32_t)(value >> 32);
}

void start_merge(const SplitMessage* m, MergeMessage* g) {
  memset(g, 0, sizeof *g);
  g->block_address[0] = m->block_address[0];
  g->block_address[1] = m->block_address[1];
}

// The SPLIT search proper, on b standing at the node (ply n); the result
// move (0 for a stopped search) and its score from the split node's side.
Move run_split_search(SearchBlock* b, const SplitMessage* m, int* score, SplitSearchTrace* trace) {
  ThreadRecord* t0 = thread_records[0];
  PlyRecord* r = b->cur_ply_rec;
  r->extended = m->extended;
  r->reduction = m->reduction;
  r->depth = m->depth;
  r->alpha = m->alpha;
  r->beta = m->beta;
  r->node_type = m->node_type;
  r->search_state = m->search_state;
  // A wide window is first tried as a null window at the split node's
  // beta: most shared moves fail low there, and cheaply.
  bool full_window_pending = m->beta != m->alpha + 1;
  if (full_window_pending) {
    r->node_type = CUT_NODE;
    r->beta = m->alpha + 1;
  }
  const Move noted = b->hist_stack[b->hist_ply - 1].move;
  t0->active_block = b;
  t0->state = THREAD_WORKING;
  for (;;) {
    if (trace && trace->runs < 4) trace->run[trace->runs++] = {r->alpha, r->beta, r->depth, r->node_type};
    run_search_loop(t0);
    if (b->stopped || abort_search) return 0;
    *score = -r->best_score;
    if (noted == 0) return 0;
    const bool inside = -m->beta < *score && *score < -m->alpha;
    const bool reaches_beta = *score >= -m->alpha;
    if ((full_window_pending && inside) || (r->reduction != 0 && reaches_beta)) {
      // Inside the split node's window the value must be exact; a reduced
      // move that reaches beta is searched again at its full depth, in one
      // step.
      if (r->reduction != 0 && reaches_beta) {
        r->depth = m->depth + m->reduction;
        r->reduction = 0;
      }
      full_window_pending = false;
      r->alpha = m->alpha;
      r->beta = m->beta;
      r->node_type = m->node_type;
      r->search_state = TRY_NULL;
      continue;
    }
    return noted;
  }
}

}  // namespace

bool apply_init_message(SearchBlock* b, const InitMessage* m) {
  if (!set_fen(b, m->fen)) return false;
  b->ply = 0;
  b->cur_ply_rec = b->ply_stack;
  for (int i = 0; i < m->count; i++) {
    if (!make_checked_move(b, (Move)m->moves[i])) return false;
  }
  return true;
}

bool replay_split_path(SearchBlock* b, const int32_t* path, int n, int* taken_back, int* made) {
  *taken_back = 0;
  *made = 0;
  const int base = b->hist_ply - b->ply;
  const int limit = n < b->ply ? n : b->ply;
  int k = 0;
  while (k < limit && b->hist_stack[base + k].move == (Move)path[k]) k++;
  while (b->ply > k) {
    take_back(b);
    b->ply--;
    b->cur_ply_rec--;
    ++*taken_back;
  }
  for (int i = k; i < n; i++) {
    if (!make_checked_move(b, (Move)path[i])) return false;
    b->ply++;
    b->cur_ply_rec++;
    ++*made;
  }
  return true;
}

int search_split_message(const SplitMessage* m, int bytes, bool root_known, MergeMessage* g,
                         SplitSearchTrace* trace) {
  start_merge(m, g);
  if (trace) trace->runs = 0;
  SearchBlock* b = &thread_records[0]->blocks[0];
  int taken_back = 0, made = 0;
  if (!root_known || split_message_fault(m, bytes) ||
      !replay_split_path(b, m->path, m->path_length, &taken_back, &made)) {
    g->pv_end = 0;
    return MERGE_FIXED_BYTES;
  }
  const int n = m->path_length;
  take_up_work(b, nullptr, 0, n);
  int score = 0;
  const Move move = run_split_search(b, m, &score, trace);
  const PlyRecord* r = &b->ply_stack[n];
  int pv_length = r->pv_length;
  // A stop leaves the block where it was; the next SPLIT starts from the
  // split node.
  while (b->ply >= n) {
    take_back(b);
    b->ply--;
    b->cur_ply_rec--;
  }

  put_u64(g->nodes, b->nodes);
  put_u64(g->qnodes, b->qnodes);
  put_u64(g->time_check_at, b->time_check_at);
  // The message's words are 32 bits: a longer count is held at their top.
  g->eval_count = (int32_t)std::min<u64>(b->eval_count, INT32_MAX);
  g->lazy_eval_count = (int32_t)std::min<u64>(b->lazy_eval_count, INT32_MAX);
  g->split_count = b->split_count;
  g->bad_split_count = b->bad_split_count;
  g->vorn_probe_count = b->vorn_probe_count;
  g->move = (int32_t)move;
  g->score = move ? score : 0;
  g->pv_end = n - 1;
  if (move && -m->beta < score && score < -m->alpha) {
    if (pv_length < n) pv_length = n;
    if (pv_length > MAX_PLY) pv_length = MAX_PLY;
    g->pv[n - 1] = (int32_t)move;
    for (int q = n; q < pv_length; q++) g->pv[q] = (int32_t)r->pv[q];
    g->pv_end = pv_length;
  }
  return MERGE_FIXED_BYTES + 4 * g->pv_end;
}
