// cluster_split.cpp - the owner's side of sharing a split node with other
// processes: the queue of processes waiting for work, the SPLIT buffers,
// filling one with the next move of a split block and sending it, and
// taking a worker process's MERGE into its split block.

#include "search/cluster.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>

#include "platform/output.h"
#include "platform/platform.h"
#include "search/cluster_checks.h"
#include "search/extensions.h"
#include "search/picker.h"
#include "search/records.h"
#include "search/split_points.h"

SplitMessage split_messages[MAX_HOSTS];

// A ring of at most MAX_HOSTS ranks; a rank is queued at most once, so it
// never overflows.
static int idle_ring[MAX_HOSTS];
static int idle_first = 0;
// Read without the lock by the quick test of a split decision.
static std::atomic<int> idle_count{0};
static bool idle_queued[MAX_HOSTS];

// The split block each process works on for this one (its address as sent
// in the SPLIT), 0 for none; and the processes taken off a split that still
// owe its MERGE. Guarded by split_lock.
static u64 host_block[MAX_HOSTS];
static bool host_owed[MAX_HOSTS];

// When the waits for worker processes first saw the whole search stopped.
// Guarded by split_lock.
static bool search_stop_seen = false;
static int search_stop_ms = 0;

// The send of each host's last SPLIT, kept until it completes: its buffer
// is not written before. Under mpi_lock.
static MPI_Request split_requests[MAX_HOSTS];
static bool split_in_flight[MAX_HOSTS];

bool idle_hosts_empty() { return idle_count == 0; }

int first_idle_host() { return idle_count ? idle_ring[idle_first] : -1; }

void remove_first_idle_host() {
  if (!idle_count) return;
  idle_queued[idle_ring[idle_first]] = false;
  idle_first = (idle_first + 1) % MAX_HOSTS;
  idle_count--;
}

void append_idle_host(int rank) {
  if (rank < 0 || rank >= MAX_HOSTS || idle_queued[rank]) return;
  idle_queued[rank] = true;
  idle_ring[(idle_first + idle_count) % MAX_HOSTS] = rank;
  idle_count++;
}

// fill_split_message, with the evaluations of the pruning tests made in
// the hash tables of thread slot `tables` (the calling thread's).
static bool fill_split_message_on(SearchBlock* b, SplitMessage* m, int tables) {
  platform_lock(&b->lock);
  const int owner = b->thread_index;
  b->thread_index = tables;
  PlyRecord* r = b->cur_ply_rec;
  for (;;) {
    // A stopped split, or a stopped search, hands out nothing more: the
    // answer would be thrown away, and the split waits for it.
    if (b->stopped || abort_search) {
      b->thread_index = owner;
      platform_unlock(&b->lock);
      return false;
    }
    const Move move = next_search_move(b);
    if (!move) {
      b->thread_index = owner;
      platform_unlock(&b->lock);
      return false;
    }
    r->searched_count++;
    make_move(b, move);
    b->ply++;
    b->cur_ply_rec++;
    PlyRecord* c = b->cur_ply_rec;
    c->depth = r->depth - UNITS_PER_PLY;
    if (!adjust_child_depth(b)) break;
    // Pruned: it counts as searched, and the next move is tried.
    b->ply--;
    b->cur_ply_rec--;
    unmake_move(b);
  }
  const PlyRecord* c = b->cur_ply_rec;
  const uint64_t address = (uint64_t)(uintptr_t)b;
  m->block_address[0] = (uint32_t)address;
  m->block_address[1] = (uint32_t)(address >> 32);
  m->depth = c->depth;
  m->extended = c->extended;
  m->reduction = c->reduction;
  m->alpha = -r->beta;
  m->beta = -r->alpha;
  m->node_type = r->child_node_type;
  m->search_state = TRY_NULL;
  const int n = b->ply;
  m->path_length = n;
  for (int i = 0; i < n; i++) m->path[i] = (int32_t)b->hist_stack[b->hist_ply - n + i].move;
  b->ply--;
  b->cur_ply_rec--;
  unmake_move(b);
  b->thread_index = owner;
  platform_unlock(&b->lock);
  return true;
}

bool fill_split_message(SearchBlock* b, SplitMessage* m) { return fill_split_message_on(b, m, b->thread_index); }

void send_split_message(int host) {
  SplitMessage* m = &split_messages[host];
  const int bytes = SPLIT_FIXED_BYTES + 4 * m->path_length;
  host_block[host] = (u64)m->block_address[0] | ((u64)m->block_address[1] << 32);
  search_stop_seen = false;
  MPI_Request request;
  if (!send_message_kept(m, bytes, host, SPLIT, &request)) return;
  platform_lock(&mpi_lock);
  split_requests[host] = request;
  split_in_flight[host] = true;
  platform_unlock(&mpi_lock);
}

bool split_buffer_free(int host) {
  if (host < 0 || host >= MAX_HOSTS) return false;
  platform_lock(&mpi_lock);
  if (split_in_flight[host] && !mpi_closed) {
    int done = 0;
    MPI_Test(&split_requests[host], &done, MPI_STATUS_IGNORE);
    if (done) split_in_flight[host] = false;
  }
  const bool free = !split_in_flight[host];
  platform_unlock(&mpi_lock);
  return free;
}

void complete_split_sends() {
  // Every process has received what it will; a send that has not completed
  // by now never will (its receiver is gone), and is let go.
  platform_lock(&mpi_lock);
  for (int h = 0; h < MAX_HOSTS; h++) {
    if (!split_in_flight[h]) continue;
    int done = 0;
    MPI_Test(&split_requests[h], &done, MPI_STATUS_IGNORE);
    if (!done) MPI_Request_free(&split_requests[h]);
    split_in_flight[h] = false;
  }
  platform_unlock(&mpi_lock);
}

bool host_works_here(int host) {
  return host >= 0 && host < MAX_HOSTS && (host_block[host] != 0 || host_owed[host]);
}

bool host_owes_answer(int host) { return host >= 0 && host < MAX_HOSTS && host_owed[host]; }

u64 bounded_host_count(u64 count) { return count < HOST_COUNT_LIMIT ? count : HOST_COUNT_LIMIT; }

SearchBlock* find_split_block(const uint32_t address[2]) {
  const u64 wanted = (u64)address[0] | ((u64)address[1] << 32);
  for (int t = 0; t < MAX_THREADS; t++) {
    ThreadRecord* record = thread_records[t];
    if (!record) continue;
    for (int i = 0; i < BLOCKS_PER_THREAD; i++) {
      if ((u64)(uintptr_t)&record->blocks[i] == wanted) return &record->blocks[i];
    }
  }
  return nullptr;
}

static bool is_worker_host(const SearchBlock* b, int host) {
  for (int i = 0; i < b->worker_host_count && i < MAX_HOSTS; i++) {
    if (b->worker_hosts[i] == host) return true;
  }
  return false;
}

static void remove_worker_host(SearchBlock* b, int host) {
  int kept = 0;
  for (int i = 0; i < b->worker_host_count && i < MAX_HOSTS; i++) {
    if (b->worker_hosts[i] != host) b->worker_hosts[kept++] = b->worker_hosts[i];
  }
  b->worker_host_count = kept;
}

static u64 get_u64(const uint32_t* words) { return (u64)words[0] | ((u64)words[1] << 32); }

// A sum that stops at the largest signed count: counts are printed signed.
static u64 add_bounded(u64 total, u64 more) {
  const u64 top = (u64)INT64_MAX;
  if (total >= top || more > top - total) return top;
  return total + more;
}

// Counters from another process may be anything: held at INT_MAX (the
// message's checks have refused negative ones).
static void add_count(int* total, int32_t more) {
  const long long sum = (long long)*total + more;
  *total = sum > INT_MAX ? INT_MAX : (int)sum;
}
static void add_count(u64* total, int32_t more) { *total += (u64)(more > 0 ? more : 0); }

// The longest prefix of g's PV from the split node that is legal in turn
// on b (the PV must begin with the split move); b is left as it was.
static int legal_pv_end(SearchBlock* b, const MergeMessage* g) {
  const int p = b->ply;
  if (g->pv_end <= p || (Move)g->pv[p] != (Move)g->move) return p;
  int end = p;
  while (end < g->pv_end && is_legal_move_word(b, (Move)g->pv[end])) {
    make_move(b, (Move)g->pv[end]);
    end++;
  }
  for (int q = p; q < end; q++) unmake_move(b);
  return end;
}

bool merge_host_result(SearchBlock* b, int host, const MergeMessage* g, int bytes) {
  platform_lock(&b->lock);
  PlyRecord* s = b->cur_ply_rec;
  const int p = b->ply;
  const char* fault = nullptr;
  if (!is_worker_host(b, host)) {
    fault = "the process works on no move of this block";
  } else {
    fault = merge_message_fault(g, bytes, p);
  }
  if (!fault && g->move && !is_legal_move_word(b, (Move)g->move)) fault = "the move is not legal there";
  if (fault) {
    platform_unlock(&b->lock);
    print_log("cluster: MERGE from %d dropped: %s\n", host, fault);
    return false;
  }
  // A block already stopped takes only the counters: its result is decided.
  if (g->move && !b->stopped && g->score > s->best_score) {
    s->best_score = g->score;
    s->best_move = (Move)g->move;
    if (g->score > s->alpha) {
      // Equal to beta is no cut-off here: the value is exact and raises
      // alpha to beta.
      if (g->score > s->beta) {
        s->bound = HASH_LOWER;
        platform_unlock(&b->lock);
        stop_split_block_once(b);
        platform_lock(&b->lock);
      } else {
        s->alpha = g->score;
        s->bound = HASH_EXACT;
        const int end = legal_pv_end(b, g);
        for (int q = p; q < end; q++) s->pv[q] = (Move)g->pv[q];
        // Without a PV the line still begins with the move.
        if (end == p) {
          s->pv[p] = (Move)g->move;
          s->pv_length = p + 1;
        } else {
          s->pv_length = end;
        }
      }
    }
  }
  // A stopped answer to a node that goes on leaves one of its moves
  // unsearched.
  if (!g->move && !b->stopped && !abort_search) b->lost_host_moves++;
  // Counters from outside are bounded: the sums must stay far from the
  // sign bit, and the clock's check point must not run away from the node
  // count, or thread 0 would stop looking at the clock.
  const u64 nodes = bounded_host_count(get_u64(g->nodes));
  b->nodes = add_bounded(b->nodes, nodes);
  b->qnodes = add_bounded(b->qnodes, std::min(bounded_host_count(get_u64(g->qnodes)), nodes));
  b->time_check_at =
      add_bounded(b->time_check_at, std::min(bounded_host_count(get_u64(g->time_check_at)), nodes));
  add_count(&b->eval_count, g->eval_count);
  add_count(&b->lazy_eval_count, g->lazy_eval_count);
  add_count(&b->split_count, g->split_count);
  add_count(&b->bad_split_count, g->bad_split_count);
  add_count(&b->vorn_probe_count, g->vorn_probe_count);
  platform_unlock(&b->lock);
  return true;
}

// host leaves split block b without a result that counts: the node misses
// its move (unless the node is stopped, when no result of it counts).
static void take_host_off(SearchBlock* b, int host) {
  platform_lock(&b->lock);
  if (is_worker_host(b, host)) {
    remove_worker_host(b, host);
    if (!b->stopped && !abort_search) b->lost_host_moves++;
  }
  platform_unlock(&b->lock);
}

SearchBlock* take_host_result(int host, const MergeMessage* g, int bytes) {
  if (host < 0 || host >= MAX_HOSTS || bytes < MERGE_FIXED_BYTES) return nullptr;
  platform_lock(&split_lock);
  if (host_owed[host]) {
    // The late answer of a process taken off its split: nothing of it
    // counts, and the process is free for work again.
    host_owed[host] = false;
    append_idle_host(host);
    platform_unlock(&split_lock);
    print_log("cluster: MERGE from %d dropped: it came after the process was taken off\n", host);
    return nullptr;
  }
  const bool named = host_block[host] != 0 && host_block[host] == get_u64(g->block_address);
  platform_unlock(&split_lock);
  SearchBlock* b = named ? find_split_block(g->block_address) : nullptr;
  if (!b) {
    print_log("cluster: MERGE from %d dropped: it names no block the process works on\n", host);
    return nullptr;
  }
  if (merge_host_result(b, host, g, bytes)) return b;
  // This was the answer to its SPLIT, and it cannot be taken: waiting for
  // another would be waiting for ever. The process waits for work again
  // (it may have been taken off meanwhile, but this answer is the one it
  // owed).
  platform_lock(&split_lock);
  take_host_off(b, host);
  host_block[host] = 0;
  host_owed[host] = false;
  append_idle_host(host);
  platform_unlock(&split_lock);
  return nullptr;
}

void give_up_on_hosts(SearchBlock* b) {
  platform_lock(&split_lock);
  platform_lock(&b->lock);
  for (int i = 0; i < b->worker_host_count && i < MAX_HOSTS; i++) {
    const int host = b->worker_hosts[i];
    print_log("cluster: process %d did not answer in time after a stop: taken off its split\n", host);
    host_block[host] = 0;
    host_owed[host] = true;
  }
  b->worker_host_count = 0;
  if (!b->stopped && !abort_search) b->lost_host_moves++;
  platform_unlock(&b->lock);
  platform_unlock(&split_lock);
}

void give_up_on_all_hosts() {
  platform_lock(&split_lock);
  for (int t = 0; t < MAX_THREADS; t++) {
    ThreadRecord* record = thread_records[t];
    if (!record) continue;
    for (SearchBlock& b : record->blocks) {
      platform_lock(&b.lock);
      for (int i = 0; i < b.worker_host_count && i < MAX_HOSTS; i++) {
        const int host = b.worker_hosts[i];
        print_log("cluster: process %d did not answer in time after the stop: taken off its split\n", host);
        host_block[host] = 0;
        host_owed[host] = true;
      }
      b.worker_host_count = 0;
      platform_unlock(&b.lock);
    }
  }
  platform_unlock(&split_lock);
}

int search_stop_seen_ms() {
  platform_lock(&split_lock);
  if (!search_stop_seen) {
    search_stop_seen = true;
    search_stop_ms = get_time_ms();
  }
  const int ms = search_stop_ms;
  platform_unlock(&split_lock);
  return ms;
}

void hand_next_move(SearchBlock* b, int host) {
  // Thread 0 evaluates for the block of another thread in its own tables;
  // split_lock keeps the block's owner from changing meanwhile, and keeps
  // the waiting thread from taking the process off in the middle.
  platform_lock(&split_lock);
  if (host_owed[host]) {
    // Taken off between its answer and now: that answer was the one owed.
    host_owed[host] = false;
    append_idle_host(host);
    platform_unlock(&split_lock);
    return;
  }
  if (split_buffer_free(host) && fill_split_message_on(b, &split_messages[host], 0)) {
    send_split_message(host);
    platform_unlock(&split_lock);
    return;
  }
  platform_lock(&b->lock);
  remove_worker_host(b, host);
  platform_unlock(&b->lock);
  host_block[host] = 0;
  append_idle_host(host);
  platform_unlock(&split_lock);
}
