// cluster_serve.cpp - thread 0's service of the messages from the other
// processes of a run.
//   receiving ........... probe, size, receive (scratch for a wrong size)
//   the loop ............ serve_cluster_messages with the idle pass (HELP)
//                         and the messages held back during a SPLIT search
//   by tag .............. QUIT, INIT, RELAX, HELP, CANCEL, SPLIT, MERGE,
//                         PING, ABORT; anything else is ignored
//   sending ............. broadcast_quit, cancel_help_requests, the QUIT
//                         to this process's own worker processes
//
// Every message is outside input: it is taken only from the process that
// may send it, at the size its tag carries, with its fields in range;
// anything else is dropped (and logged).

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "eval/hash_tables.h"
#include "platform/output.h"
#include "platform/platform.h"
#include "search/cluster.h"
#include "search/cluster_checks.h"
#include "search/cluster_worker.h"
#include "search/node_search.h"
#include "search/records.h"
#include "search/threads.h"

namespace {

// A received message: its source, tag, length and, when the length fits
// its tag, its payload.
struct Inbound {
  int source;
  int tag;
  int bytes;
  bool fits;
  union {
    InitMessage init;
    SplitMessage split;
    MergeMessage merge;
  } payload;
};

// A HELP of this process is outstanding (0 or 1) at help_rank.
int pending_help_requests = 0;
int help_rank = -1;
// Thread 0 searches a SPLIT of split_owner.
bool in_split_search = false;
int split_owner = -1;
// A QUIT of process 0 stops everything of its search until the next INIT
// (or its own next SPLIT, which it sends only after that QUIT).
bool stopped_by_root = false;
// A root position has come with an INIT; the last good INIT. A search
// runs from INIT to RELAX.
bool root_known = false;
bool search_active = false;
InitMessage last_good_init;

// INIT, SPLIT and RELAX that arrive while a SPLIT search runs wait here,
// in order, until it has unwound.
const int MAX_HELD = 8;
Inbound held[MAX_HELD];
int held_count = 0;

Inbound inbound;
MergeMessage merge_out;

// Messages of a wrong size are taken into scratch space up to this size;
// a larger one is received cut short, with MPI told to report the
// truncation rather than end the process.
const int SCRATCH_LIMIT = 1 << 20;
// After a CANCEL the next HELP waits this long, so that idle processes do
// not keep each other busy asking.
const unsigned CANCEL_BACKOFF_US = 1000;
// Between searches an idle worker looks for messages at this interval.
const unsigned IDLE_POLL_US = 200;

const char* tag_name(int tag) {
  static const char* const names[] = {"QUIT", "INIT",  "RELAX", "HELP", "CANCEL",
                                      "SPLIT", "MERGE", "PING", "PONG", "ABORT"};
  return tag >= 0 && tag <= ABORT ? names[tag] : "unknown";
}

void drop(const Inbound& in, const char* why) {
  print_log("cluster: %s from %d dropped: %s\n", tag_name(in.tag), in.source, why);
}

void receive_into_scratch(int source, int tag, int bytes) {
  static std::vector<char> scratch;
  if (bytes >= 0 && bytes <= SCRATCH_LIMIT) {
    scratch.resize((size_t)bytes + 1);
    MPI_Recv(scratch.data(), bytes, MPI_BYTE, source, tag, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
    return;
  }
  MPI_Comm_set_errhandler(MPI_COMM_WORLD, MPI_ERRORS_RETURN);
  char one;
  MPI_Recv(&one, 1, MPI_BYTE, source, tag, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
  MPI_Comm_set_errhandler(MPI_COMM_WORLD, MPI_ERRORS_ARE_FATAL);
}

// Takes the next waiting message, if any, into in. mpi_lock is held from
// the probe through the receive.
bool receive_next(Inbound* in) {
  platform_lock(&mpi_lock);
  if (mpi_closed) {
    platform_unlock(&mpi_lock);
    return false;
  }
  int waiting = 0;
  MPI_Status status;
  MPI_Iprobe(MPI_ANY_SOURCE, MPI_ANY_TAG, MPI_COMM_WORLD, &waiting, &status);
  if (!waiting) {
    platform_unlock(&mpi_lock);
    return false;
  }
  int bytes = 0;
  MPI_Get_count(&status, MPI_BYTE, &bytes);
  if (bytes == MPI_UNDEFINED) bytes = -1;
  in->source = status.MPI_SOURCE;
  in->tag = status.MPI_TAG;
  in->bytes = bytes;
  in->fits = message_size_fits(in->tag, bytes);
  if (!in->fits) {
    receive_into_scratch(in->source, in->tag, bytes);
  } else if (in->tag == INIT) {
    MPI_Recv(&in->payload.init, 1, init_message_type, in->source, INIT, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
  } else if (in->tag == SPLIT || in->tag == MERGE) {
    MPI_Recv(&in->payload, bytes, MPI_BYTE, in->source, in->tag, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
  } else {
    MPI_Recv(nullptr, 0, MPI_INT, in->source, in->tag, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
  }
  platform_unlock(&mpi_lock);
  return true;
}

int thread_slots() { return thread_count.load(); }

void set_worker_states(int state) {
  const int count = thread_slots();
  for (int i = 1; i < count; i++) thread_records[i]->state = state;
}

// This process stops: its own worker processes stop too, whoever told it.
void stop_own_worker_hosts() {
  platform_lock(&split_lock);
  for (int t = 0; t < MAX_THREADS; t++) {
    ThreadRecord* record = thread_records[t];
    if (!record) continue;
    for (int i = 0; i < BLOCKS_PER_THREAD; i++) {
      SearchBlock* b = &record->blocks[i];
      platform_lock(&b->lock);
      for (int h = 0; h < b->worker_host_count && h < MAX_HOSTS; h++) {
        send_empty_message(b->worker_hosts[h], QUIT);
      }
      platform_unlock(&b->lock);
    }
  }
  platform_unlock(&split_lock);
}

void handle_quit(const Inbound& in) {
  const bool from_root = in.source == 0 && mpi_rank != 0;
  if (!(from_root || (in_split_search && in.source == split_owner))) {
    drop(in, "it comes from no owner of this process's work");
    return;
  }
  if (from_root) stopped_by_root = true;
  // A stale QUIT of an owner whose SPLIT is answered already stops nothing.
  if (!in_split_search && !from_root) return;
  abort_search = 1;
  stop_own_worker_hosts();
}

void handle_init(const Inbound& in) {
  const InitMessage* m = &in.payload.init;
  const char* fault = init_message_fault(m);
  SearchBlock* b0 = &thread_records[0]->blocks[0];
  if (!fault && !apply_init_message(b0, m)) {
    fault = "a move is not legal in turn";
    // The previous root stays in force.
    root_known = root_known && apply_init_message(b0, &last_good_init);
  }
  if (fault) {
    drop(in, fault);
    return;
  }
  last_good_init = *m;
  root_known = true;
  search_active = true;
  stopped_by_root = false;
  abort_search = 0;
  hash_age = b0->hist_ply & 31;
  clear_history(b0);
  set_worker_states(THREAD_READY);
  while (ready_thread_count.load() < thread_slots()) platform_sleep_us(1000);
}

void handle_help(const Inbound& in) {
  if (in.source == mpi_rank) {
    drop(in, "it comes from this process");
    return;
  }
  platform_lock(&split_lock);
  if (host_works_here(in.source)) {
    platform_unlock(&split_lock);
    drop(in, "the process works for this one already");
    return;
  }
  // All threads idle: this process has nothing to give.
  if (ready_thread_count.load() == thread_slots()) {
    platform_unlock(&split_lock);
    send_empty_message(in.source, CANCEL);
    return;
  }
  append_idle_host(in.source);
  platform_unlock(&split_lock);
}

void handle_cancel(const Inbound& in) {
  if (pending_help_requests == 0 || in.source != help_rank) {
    drop(in, "no request of this process waits there");
    return;
  }
  pending_help_requests = 0;
  help_rank = -1;
  if (!in_split_search) platform_sleep_us(CANCEL_BACKOFF_US);
}

void handle_split(const Inbound& in) {
  // The search serves messages meanwhile, into the same buffer: what the
  // answer needs is kept apart first.
  const SplitMessage m = in.payload.split;
  const int source = in.source;
  const int received = in.bytes;
  if (source == 0) stopped_by_root = false;
  split_owner = source;
  in_split_search = true;
  abort_search = stopped_by_root ? 1 : 0;
  // Thread 0 searches: it is no ready thread meanwhile.
  platform_lock(&split_lock);
  ready_thread_count--;
  platform_unlock(&split_lock);
  const int bytes = search_split_message(&m, received, root_known, &merge_out, nullptr);
  platform_lock(&split_lock);
  ready_thread_count++;
  platform_unlock(&split_lock);
  thread_records[0]->state = THREAD_READY;
  in_split_search = false;
  cancel_help_requests();
  send_message(&merge_out, bytes, source, MERGE);
}

void hold(const Inbound& in) {
  if (held_count == MAX_HELD) {
    drop(in, "too many messages wait for the SPLIT search to end");
    return;
  }
  held[held_count++] = in;
}

void handle(const Inbound& in) {
  if (!in.fits) {
    drop(in, "its size does not fit its tag");
    return;
  }
  const bool from_root = in.source == 0 && mpi_rank != 0;
  switch (in.tag) {
    case QUIT:
      handle_quit(in);
      break;
    case INIT:
    case RELAX:
      if (!from_root) {
        drop(in, "only process 0 sends it");
      } else if (in_split_search) {
        hold(in);
      } else if (in.tag == INIT) {
        handle_init(in);
      } else {
        search_active = false;
        set_worker_states(THREAD_SLEEPING);
      }
      break;
    case HELP:
      handle_help(in);
      break;
    case CANCEL:
      handle_cancel(in);
      break;
    case SPLIT:
      if (mpi_rank == 0 || pending_help_requests == 0 || in.source != help_rank) {
        drop(in, "this process asked that process for no work");
      } else if (in_split_search) {
        hold(in);
      } else {
        handle_split(in);
      }
      break;
    case MERGE: {
      SearchBlock* b = take_host_result(in.source, &in.payload.merge, in.bytes);
      if (b) hand_next_move(b, in.source);
      break;
    }
    case PING:
      send_empty_message(in.source, PONG);
      break;
    case ABORT:
      if (!from_root) {
        drop(in, "only process 0 sends it");
        break;
      }
      finalize_mpi();
      exit(0);
    default:
      break;
  }
}

// A worker process whose threads all wait asks one other process, drawn
// at random, for work.
void ask_for_work(ThreadRecord* record) {
  if (mpi_rank == 0 || in_split_search || pending_help_requests != 0) return;
  if (record->state != THREAD_READY || ready_thread_count.load() != thread_slots()) return;
  platform_lock(&split_lock);
  bool all_ready = true;
  const int count = thread_slots();
  for (int i = 0; i < count; i++) {
    if (thread_records[i]->state != THREAD_READY) all_ready = false;
  }
  if (all_ready) {
    int r;
    do {
      r = rand() % mpi_size;
    } while (r == mpi_rank);
    help_rank = r;
    pending_help_requests = 1;
    send_empty_message(r, HELP);
  }
  platform_unlock(&split_lock);
}

}  // namespace

void serve_cluster_messages(ThreadRecord* record) {
  // Process 0's thread 0 watches the input and the clock between two calls:
  // it returns once nothing waits, and after so many messages in a row.
  const int ROOT_BATCH = 64;
  for (int count = 1;; count++) {
    bool handled = true;
    if (!in_split_search && held_count > 0) {
      // The oldest held message, as if it arrived now.
      const Inbound next = held[0];
      for (int i = 1; i < held_count; i++) held[i - 1] = held[i];
      held_count--;
      handle(next);
    } else if (receive_next(&inbound)) {
      handle(inbound);
    } else {
      handled = false;
      ask_for_work(record);
    }
    if (handled && !(mpi_rank == 0 && count >= ROOT_BATCH)) continue;
    if (record->state != THREAD_READY || mpi_rank == 0) return;
    // Between searches nothing is urgent.
    if (!in_split_search && mpi_rank != 0 && (!search_active || stopped_by_root)) {
      platform_sleep_us(IDLE_POLL_US);
    }
  }
}

// Process 0 has told the others that its search stops.
static std::atomic<bool> quit_sent{false};

void broadcast_quit() {
  if (quit_sent.exchange(true)) return;
  // Under split_lock, so that a SPLIT being handed out either goes before
  // the QUIT or sees the stop and is not sent.
  platform_lock(&split_lock);
  for (int r = 0; r < mpi_size; r++) {
    if (r != mpi_rank) send_empty_message(r, QUIT);
  }
  platform_unlock(&split_lock);
}

void rearm_broadcast_quit() { quit_sent = false; }

void cancel_help_requests() {
  platform_lock(&split_lock);
  while (!idle_hosts_empty()) {
    send_empty_message(first_idle_host(), CANCEL);
    remove_first_idle_host();
  }
  platform_unlock(&split_lock);
}

namespace {

// Receives and drops every message that waits until all processes have
// entered a barrier, however long that takes.
void drop_messages_until_all_come() {
  // Polled briskly at first; a process held up for longer is waited for
  // with fewer polls, so the wait costs little processor time.
  const unsigned BRISK_US = 2000000;
  MPI_Request barrier;
  platform_lock(&mpi_lock);
  MPI_Ibarrier(MPI_COMM_WORLD, &barrier);
  platform_unlock(&mpi_lock);
  Inbound in;
  for (unsigned waited = 0;;) {
    while (receive_next(&in)) {
    }
    int done = 0;
    platform_lock(&mpi_lock);
    MPI_Test(&barrier, &done, MPI_STATUS_IGNORE);
    platform_unlock(&mpi_lock);
    if (done) return;
    const unsigned pause = waited < BRISK_US ? 100 : 1000;
    platform_sleep_us(pause);
    if (waited < BRISK_US) waited += pause;
  }
}

}  // namespace

void drain_cluster_messages() {
  // Every process comes here once it sends no more; until all have come,
  // what they sent before is received and dropped. A late process is
  // waited for, however late: MPI_Finalize needs every process of the run
  // anyway, and over TCP one that comes once the others are inside it
  // hangs there.
  drop_messages_until_all_come();
  // Once more, until all have dropped what came: MPICH's TCP transport can
  // otherwise hang in MPI_Finalize.
  drop_messages_until_all_come();
}

void seed_cluster_random() {
  srand((unsigned)platform_wall_seconds() * 2654435761u + (unsigned)mpi_rank * 40503u);
}
