// threads.cpp - the thread pool.
//   shared words ........ thread_count, ready_thread_count, worker_started,
//                         search_running, the release flags
//   work loop ........... run_search_loop, the ends of a block's work,
//                         search_on_main_thread, wait_for_work
//   workers ............. worker_thread_main, start_worker_thread,
//                         free_thread_record, set_thread_count

#include "search/threads.h"

#include <cstdint>
#include <new>

#include "platform/output.h"
#include "platform/platform.h"
#include "search/cluster.h"
#include "search/input_poll.h"
#include "search/node_search.h"
#include "search/records.h"
#include "search/split_points.h"
#include "search/time_control.h"

std::atomic<int> thread_count{1};
std::atomic<int> ready_thread_count{0};
std::atomic<int> worker_started{0};
std::atomic<int> search_running{SEARCH_NONE};

// A released slot's thread leaves its work loop when it next finds itself
// without work; the state word has no value for "end".
static std::atomic<bool> worker_released[MAX_THREADS];
static PlatformThread worker_threads[MAX_THREADS];

static int slot_of(const ThreadRecord* record) {
  for (int slot = 0; slot < MAX_THREADS; slot++) {
    if (thread_records[slot] == record) return slot;
  }
  return -1;
}

static bool is_released(int slot) { return slot > 0 && worker_released[slot]; }

// ---------------------------------------------------------------------------
// The work loop

// A root block that another thread finished goes back to thread 0, which
// waits for it in its ready state; this thread is free for splits again.
// Its own state changes first: once thread 0 sees its block the search may
// end and put the workers to sleep, which a later write must not undo.
static void hand_root_block_to_main(ThreadRecord* record, SearchBlock* b) {
  ThreadRecord* main_record = thread_records[0];
  platform_lock(&split_lock);
  int working = THREAD_WORKING;
  record->state.compare_exchange_strong(working, THREAD_READY);
  record->active_block = nullptr;
  b->thread_index = 0;
  main_record->active_block = b;
  main_record->state = THREAD_FINISHED;
  platform_unlock(&split_lock);
}

// The work on b is done (its node at split_ply finished, or it was stopped
// or the search aborted). A worker copy leaves its split; the last one out
// goes on with the split node where its move loop ended, or, when the
// split's work was stopped from above, leaves that in turn. True when
// run_search_loop returns (thread 0 holds its root block again).
static bool finish_block(ThreadRecord* record, SearchBlock* b) {
  while (b->parent) {
    SearchBlock* split = leave_split_point(record, b);
    if (!split) return false;
    // The thread owns the split block alone now.
    const bool lost = split->lost_host_moves != 0;
    split->lost_host_moves = 0;
    if (split->stopped || abort_search) {
      b = split;
    } else {
      b = run_nodes(split, lost ? ENTRY_AFTER_MOVES_UNSTORED : ENTRY_AFTER_MOVES);
    }
  }
  if (record == thread_records[0]) return true;
  hand_root_block_to_main(record, b);
  return false;
}

void wait_for_work(ThreadRecord* record) {
  const int slot = slot_of(record);
  // Thread 0 of process 0 is the one that watches the input and the clock.
  // Whatever it waits for (work, its root block handed back, the answers of
  // worker processes), it goes on doing so, or a search whose other threads
  // or processes are slow to finish would overrun the move's time and not
  // hear "?" or "quit".
  const bool watches = slot == 0 && mpi_rank == 0;
  if (slot == 0 && mpi_size != 1) {
    if (!watches) {
      serve_cluster_messages(record);
      return;
    }
    do {
      serve_cluster_messages(record);
      watch_while_waiting();
    } while (record->state == THREAD_READY);
    return;
  }
  // Busy: a ready thread must start on a split point at once. Now and then
  // it lets another thread have the processor: when there are more threads
  // than processors, a spinning thread would otherwise hold up the very
  // thread whose split it waits for.
  for (unsigned spins = 1; record->state == THREAD_READY && !is_released(slot); spins++) {
    if (spins % 256 != 0) continue;
    platform_yield();
    if (watches) watch_while_waiting();
  }
}

void run_search_loop(ThreadRecord* record) {
  const int slot = slot_of(record);
  // Direct entry: the caller has prepared a new node on the active block.
  // The state is read first: another thread hands out active blocks only
  // together with the working state.
  bool enter = false;
  if (record->state == THREAD_WORKING && record->active_block) {
    record->active_block->split_ply = record->active_block->ply;
    enter = true;
  }
  for (;;) {
    if (!enter) {
      const int state = record->state;
      if (state != THREAD_WORKING && is_released(slot)) return;
      if (state == THREAD_READY) {
        platform_lock(&split_lock);
        ready_thread_count++;
        platform_unlock(&split_lock);
        wait_for_work(record);
        platform_lock(&split_lock);
        ready_thread_count--;
        platform_unlock(&split_lock);
        continue;
      }
      if (state == THREAD_SLEEPING) {
        platform_sleep_us(1000);
        continue;
      }
      if (state == THREAD_FINISHED) {
        record->state = THREAD_WORKING;
        return;
      }
      if (state != THREAD_WORKING || !record->active_block) continue;
    }
    SearchBlock* b = run_nodes(record->active_block, enter ? ENTRY_NEW_NODE : ENTRY_RESUME);
    enter = false;
    if (finish_block(record, b)) return;
  }
}

void search_on_main_thread() { run_search_loop(thread_records[0]); }

// ---------------------------------------------------------------------------
// Workers

static void destroy_record(ThreadRecord* record) {
  free_hash_tables(record);
  for (int i = BLOCKS_PER_THREAD - 1; i >= 0; i--) destroy_search_block(&record->blocks[i]);
  delete record;
}

void worker_thread_main(int slot) {
  // Zeroed, so every counter and pointer of the blocks starts at 0.
  ThreadRecord* record = new (std::nothrow) ThreadRecord();
  if (!record) {
    worker_started = -1;
    return;
  }
  for (int i = 0; i < BLOCKS_PER_THREAD; i++) init_search_block(&record->blocks[i]);
  record->state = THREAD_SLEEPING;
  record->active_block = nullptr;
  if (!alloc_thread_tables(record)) {
    destroy_record(record);
    worker_started = -1;
    return;
  }
  // Published before the flag, so the starter finds the slot filled.
  thread_records[slot] = record;
  worker_started = 1;
  run_search_loop(record);
}

static void* worker_thread_proc(void* slot) {
  worker_thread_main((int)(intptr_t)slot);
  return nullptr;
}

bool start_worker_thread(int slot) {
  worker_started = 0;
  worker_released[slot] = false;
  PlatformThread thread;
  if (!platform_start_joinable_thread(worker_thread_proc, (void*)(intptr_t)slot, &thread)) {
    return false;
  }
  // The new thread builds its record and tables meanwhile, which takes a
  // while (longer still on a machine with little processor time to give):
  // the starter sleeps rather than spin, leaving the processor to it.
  while (worker_started == 0) platform_sleep_us(100);
  if (worker_started < 0) {
    platform_join_thread(thread);
    return false;
  }
  worker_threads[slot] = thread;
  return true;
}

void free_thread_record(int slot) {
  ThreadRecord* record = thread_records[slot];
  if (!record) return;
  thread_records[slot] = nullptr;
  destroy_record(record);
}

// The thread has left its loop and ended before its record goes.
static void end_worker_thread(int slot) {
  worker_released[slot] = true;
  platform_join_thread(worker_threads[slot]);
  worker_released[slot] = false;
  free_thread_record(slot);
}

void set_thread_count(int n) {
  if (n > MAX_THREADS) n = MAX_THREADS;
  for (int slot = 1; slot < MAX_THREADS && thread_count < n; slot++) {
    if (thread_records[slot]) continue;
    if (!start_worker_thread(slot)) {
      print_message("Error (thread %d could not start): %d threads run\n", slot, thread_count.load());
      break;
    }
    thread_count++;
    print_message("+ Thread %d started.\n", slot);
  }
  for (int slot = MAX_THREADS - 1; slot >= 1 && n < thread_count; slot--) {
    if (!thread_records[slot]) continue;
    end_worker_thread(slot);
    thread_count--;
    print_message("- Thread %d terminated.\n", slot);
  }
}
