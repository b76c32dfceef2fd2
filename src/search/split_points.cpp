// split_points.cpp - the split decision, worker copies, handing out moves,
// stopping after a fail-high, merging, leaving and adopting (the lock order
// is in split_points.h).

#include "search/split_points.h"

#include "platform/output.h"
#include "platform/platform.h"
#include "search/cluster.h"
#include "search/picker.h"
#include "search/records.h"
#include "search/threads.h"
#include "search/time_control.h"

namespace {

// The 64-bit counters of a block that a merge adds up.
void add_counters(SearchBlock* into, const SearchBlock* from) {
  into->nodes += from->nodes;
  into->qnodes += from->qnodes;
  into->time_check_at += from->time_check_at;
  into->eval_count += from->eval_count;
  into->lazy_eval_count += from->lazy_eval_count;
  into->split_count += from->split_count;
  into->bad_split_count += from->bad_split_count;
  into->vorn_probe_count += from->vorn_probe_count;
}


// Hosts first: each idle process gets one move of b as a SPLIT, while b
// has moves and fewer than MAX_SPLIT_HOSTS processes work on it.
void hand_moves_to_hosts(SearchBlock* b) {
  while (!idle_hosts_empty() && b->worker_host_count < MAX_SPLIT_HOSTS) {
    const int h = first_idle_host();
    if (!split_buffer_free(h)) {
      // Its last SPLIT is still on the way: it waits its turn again.
      remove_first_idle_host();
      append_idle_host(h);
      return;
    }
    if (!fill_split_message(b, &split_messages[h])) return;
    platform_lock(&b->lock);
    b->worker_hosts[b->worker_host_count++] = h;
    platform_unlock(&b->lock);
    send_split_message(h);
    remove_first_idle_host();
  }
}

// A thread that leaves its work goes back to the ready state, unless the
// search has meanwhile put it to sleep: that state must not be overwritten,
// or the thread would spin until the next search.
void return_to_ready(ThreadRecord* record) {
  int working = THREAD_WORKING;
  if (record->state.compare_exchange_strong(working, THREAD_READY)) record->active_block = nullptr;
}

}  // namespace

void clear_counters(SearchBlock* b) {
  b->nodes = 0;
  b->qnodes = 0;
  b->time_check_at = 0;
  b->eval_count = 0;
  b->lazy_eval_count = 0;
  b->split_count = 0;
  b->bad_split_count = 0;
  b->vorn_probe_count = 0;
}

void take_up_work(SearchBlock* b, SearchBlock* parent, int thread, int split_ply) {
  b->split_ply = split_ply;
  b->stopped = 0;
  b->parent = parent;
  b->in_use = true;
  b->thread_index = thread;
  b->worker_host_count = 0;
  b->lost_host_moves = 0;
  b->worker_count = 0;
  for (SearchBlock*& w : b->workers) w = nullptr;
  clear_counters(b);
}

bool has_free_block(const ThreadRecord* record) {
  for (const SearchBlock& block : record->blocks) {
    if (!block.in_use) return true;
  }
  return false;
}

void attach_worker_block(SearchBlock* b, int t) {
  ThreadRecord* record = thread_records[t];
  SearchBlock* copy = nullptr;
  for (SearchBlock& block : record->blocks) {
    if (!block.in_use) {
      copy = &block;
      break;
    }
  }
  if (!copy) return;
  // A MERGE may make and unmake a move on b for a worker process at any
  // time: the copy is taken under b's lock, never half-way through.
  platform_lock(&b->lock);
  copy_block_state(copy, b);
  platform_unlock(&b->lock);
  take_up_work(copy, b, t, b->ply);
  PlyRecord* w = copy->ply_stack + b->ply;
  w->pv_length = b->ply;
  w->best_move = 0;
  record->active_block = copy;
  b->workers[t] = copy;
  b->worker_count++;
}

SearchBlock* try_split(SearchBlock* b) {
  const PlyRecord* r = b->cur_ply_rec;
  const int p = r->depth >> 2;
  // Quick test without a lock, after every searched move of every node.
  const bool threads_wanted = p > smp_depth && ready_thread_count > 0;
  const bool hosts_wanted = p > cluster_depth && mpi_size > 1 && !idle_hosts_empty();
  if (!threads_wanted && !hosts_wanted) return b;
  // A copy does not split again at its own split ply, nor does the node a
  // block took up; a node in check (evasion phases) never splits.
  if (b->stopped || b->ply == b->split_ply || r->gen_phase > 5) return b;
  const int owner = b->thread_index;
  if (!has_free_block(thread_records[owner])) return b;

  platform_lock(&split_lock);
  if (p > cluster_depth && mpi_size > 1 && !idle_hosts_empty() && b->worker_host_count < MAX_SPLIT_HOSTS)
    hand_moves_to_hosts(b);
  if (p > smp_depth && ready_thread_count > 0) {
    const int count = thread_count;
    for (int t = 0; t < count && b->worker_count < MAX_SPLIT_THREADS; t++) {
      if (t != owner && thread_records[t] && thread_records[t]->state == THREAD_READY)
        attach_worker_block(b, t);
    }
  }
  if (b->worker_count == 0 && b->worker_host_count == 0) {
    platform_unlock(&split_lock);
    return b;
  }
  // The processes just handed a move may answer already: thread 0 adds
  // their counters into b under its lock.
  platform_lock(&b->lock);
  b->split_count++;
  platform_unlock(&b->lock);
  attach_worker_block(b, owner);
  const int count = thread_count;
  for (int t = 0; t < count; t++) {
    if (t != owner && b->workers[t]) thread_records[t]->state = THREAD_WORKING;
  }
  platform_unlock(&split_lock);
  return thread_records[owner]->active_block;
}

Move take_split_move(SearchBlock* w) {
  SearchBlock* b = w->parent;
  PlyRecord* wr = w->cur_ply_rec;
  platform_lock(&b->lock);
  // A stopped split hands out nothing more: its node is decided.
  if (b->stopped) {
    platform_unlock(&b->lock);
    return 0;
  }
  PlyRecord* s = b->cur_ply_rec;
  const Move m = next_search_move(b);
  if (!m) {
    platform_unlock(&b->lock);
    return 0;
  }
  // The move becomes this copy's own, with its place in the whole node, so
  // extensions, reductions and the child's probes read the right one.
  wr->move = s->move;
  wr->move_count = s->move_count;
  wr->move_index = s->move_index;
  wr->moves[s->move_index - 1] = s->moves[s->move_index - 1];
  wr->scores[s->move_index - 1] = s->scores[s->move_index - 1];
  wr->gen_phase = s->gen_phase;
  s->searched_count++;
  wr->searched_count = s->searched_count;
  if (wr->best_score > s->best_score) {
    s->best_score = wr->best_score;
    s->best_move = wr->best_move;
    s->bound = wr->bound;
    s->alpha = wr->alpha;
    s->beta = wr->beta;
  } else if (wr->best_score < s->best_score) {
    wr->best_score = s->best_score;
    wr->bound = s->bound;
    wr->alpha = s->alpha;
    wr->beta = s->beta;
    wr->best_move = 0;
  }
  platform_unlock(&b->lock);
  return m;
}

void stop_split_workers(SearchBlock* b) {
  // The copies and their counts change only under split_lock, which the
  // caller holds; the block's own lock is needed for its hosts alone, and
  // is not held while a copy's is taken: blocks are reused, so a copy here
  // may be this block's parent in a later split, and nested block locks
  // would be taken in both orders over a search (split_lock keeps that
  // from deadlocking, but lock-order checkers stop the program on it).
  for (int t = 0; t < MAX_THREADS; t++) {
    SearchBlock* w = b->workers[t];
    if (!w) continue;
    if (w->worker_count != 0) stop_split_workers(w);
    w->stopped = 1;
  }
  platform_lock(&b->lock);
  for (int i = 0; i < b->worker_host_count; i++) send_empty_message(b->worker_hosts[i], QUIT);
  platform_unlock(&b->lock);
}

void stop_split_once(SearchBlock* w) { stop_split_block_once(w->parent); }

void stop_split_block_once(SearchBlock* b) {
  platform_lock(&split_lock);
  if (!b->stopped) {
    stop_split_workers(b);
    b->stopped = 1;
    // Thread 0 may be adding a worker process's counters into b meanwhile.
    platform_lock(&b->lock);
    b->bad_split_count++;
    platform_unlock(&b->lock);
  }
  platform_unlock(&split_lock);
}

void merge_worker_into_split(SearchBlock* w) {
  SearchBlock* b = w->parent;
  const int ply = b->ply;
  add_counters(b, w);
  // A stopped copy may stand deeper; its board is given up as it is.
  w->hist_ply = b->hist_ply;
  w->ply = ply;
  w->cur_ply_rec = w->ply_stack + ply;
  const PlyRecord* wr = w->cur_ply_rec;
  PlyRecord* s = b->cur_ply_rec;
  if (wr->best_score > s->best_score) {
    s->best_score = wr->best_score;
    s->bound = wr->bound;
    s->best_move = wr->best_move;
    s->alpha = wr->alpha;
    s->beta = wr->beta;
  }
  if (s->best_move == wr->best_move) {
    if (wr->bound == HASH_EXACT) {
      for (int i = ply; i < wr->pv_length; i++) s->pv[i] = wr->pv[i];
      s->pv_length = wr->pv_length;
    }
    for (int i = 0; i < MAX_PLY; i++) {
      b->ply_stack[i].killer1 = w->ply_stack[i].killer1;
      b->ply_stack[i].killer2 = w->ply_stack[i].killer2;
    }
  }
  // The entry is found by the copy itself: a block adopted from another
  // thread may stand in an entry other than its thread's.
  for (int t = 0; t < MAX_THREADS; t++) {
    if (b->workers[t] == w) b->workers[t] = nullptr;
  }
  b->worker_count--;
}

// The last thread of split block b waits for the processes still on it.
// It waits as long as the node goes on (the clock or a command stops a
// search that must end: thread 0 watches them meanwhile), but once the
// node is stopped, not longer than a process needs to see the stop; once
// the whole search is stopped, not longer than that from the first wait
// that saw it.
static void wait_for_hosts(ThreadRecord* record, SearchBlock* b) {
  int stop_from_ms = 0;
  bool stop_seen = false;
  bool whole_search = false;
  for (;;) {
    platform_lock(&b->lock);
    const int hosts = b->worker_host_count;
    platform_unlock(&b->lock);
    if (hosts == 0) return;
    // Thread 0 receives the answers here; any other thread spins, so that
    // the node goes on the moment the last one has come.
    wait_for_work(record);
    if (!stop_seen) {
      whole_search = abort_search != 0;
      if (!whole_search && !b->stopped && !stop_is_inherited(b)) continue;
      stop_seen = true;
      stop_from_ms = whole_search ? search_stop_seen_ms() : get_time_ms();
    }
    if (ms_since(stop_from_ms) >= HOST_ANSWER_AFTER_STOP_MS) {
      if (whole_search) {
        give_up_on_all_hosts();
      } else {
        give_up_on_hosts(b);
      }
      return;
    }
  }
}

bool stop_is_inherited(const SearchBlock* b) {
  if (abort_search) return true;
  for (const SearchBlock* p = b->parent; p; p = p->parent) {
    if (p->stopped) return true;
  }
  return false;
}

SearchBlock* leave_split_point(ThreadRecord* record, SearchBlock* w) {
  SearchBlock* b = w->parent;
  platform_lock(&split_lock);
  platform_lock(&b->lock);
  merge_worker_into_split(w);
  const int threads_left = b->worker_count;
  const int hosts_left = b->worker_host_count;
  platform_unlock(&b->lock);
  platform_unlock(&split_lock);

  if (threads_left != 0) {
    // Others still work on the split: this thread is free for other work.
    platform_lock(&split_lock);
    w->in_use = false;
    return_to_ready(record);
    platform_unlock(&split_lock);
    return nullptr;
  }
  // Only processes still work on it: the last thread holds the split until
  // their last MERGE has come in (thread 0 receives them while it waits).
  if (hosts_left != 0) wait_for_hosts(record, b);

  // The last one out adopts the split block. A stop that came from above
  // (an ancestor split that failed high, or the end of the search) stays;
  // only the split's own fail-high is cleared, so the node can store its
  // result and return. Under split_lock, so no ancestor's stop can slip in
  // between the test and the clearing.
  platform_lock(&split_lock);
  if (!stop_is_inherited(b)) b->stopped = 0;
  record->active_block = b;
  SearchBlock* g = b->parent;
  if (g && b->thread_index != w->thread_index && !g->workers[w->thread_index]) {
    for (int t = 0; t < MAX_THREADS; t++) {
      if (g->workers[t] == b) g->workers[t] = nullptr;
    }
    g->workers[w->thread_index] = b;
  }
  b->thread_index = w->thread_index;
  w->in_use = false;
  platform_unlock(&split_lock);
  return b;
}
