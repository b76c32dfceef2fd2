// cluster_split.cpp - what a split point needs of the cluster: the queue of
// processes waiting for work, the SPLIT buffers, filling one with the next
// move of a split block, and sending it.

#include "search/cluster.h"

#include "platform/platform.h"
#include "search/extensions.h"
#include "search/picker.h"
#include "search/records.h"

SplitMessage split_messages[MAX_HOSTS];

// A ring of at most MAX_HOSTS ranks; a rank is queued at most once, so it
// never overflows.
static int idle_ring[MAX_HOSTS];
static int idle_first = 0;
static int idle_count = 0;
static bool idle_queued[MAX_HOSTS];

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

bool fill_split_message(SearchBlock* b, SplitMessage* m) {
  platform_lock(&b->lock);
  PlyRecord* r = b->cur_ply_rec;
  for (;;) {
    const Move move = next_search_move(b);
    if (!move) {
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
  platform_unlock(&b->lock);
  return true;
}

void send_split_message(int host) {
  SplitMessage* m = &split_messages[host];
  const int bytes = SPLIT_FIXED_BYTES + 4 * m->path_length;
  platform_lock(&mpi_lock);
  MPI_Request request;
  MPI_Isend(m, bytes, MPI_BYTE, host, SPLIT, MPI_COMM_WORLD, &request);
  MPI_Request_free(&request);
  platform_unlock(&mpi_lock);
}
