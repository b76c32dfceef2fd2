// threads.h - the thread pool: the search threads, their states and work
// loop, starting and releasing worker threads, and the words that count
// the threads and tell whether a search runs.
#pragma once

#include <atomic>

struct ThreadRecord;
struct SearchBlock;

// Search threads, slot 0 included: slots 0 .. thread_count - 1 are filled.
extern std::atomic<int> thread_count;
// Threads inside their ready state now; changed only under split_lock.
extern std::atomic<int> ready_thread_count;
// The start-up hand-shake with a new worker: 0 while it builds its record,
// 1 once the record is published, -1 when it could not be built.
extern std::atomic<int> worker_started;
// What the search running on main_block is for, set by the game loop for
// as long as a search runs; SEARCH_NONE between searches. Tables and thread
// records are neither freed nor replaced while it is set, and commands that
// arrive nested inside a search read it.
enum SearchKind {
  SEARCH_NONE = 0,
  SEARCH_OWN = 1,          // the engine's move, under its clock
  SEARCH_PONDER_MOVE = 2,  // a short search for the opponent's likely move
  SEARCH_PONDER = 3,       // on the opponent's time, after the predicted move
  SEARCH_ANALYSIS = 4,     // analysis mode, without end
  SEARCH_TOOL = 5          // a test run ("runsearch")
};
extern std::atomic<int> search_running;

// The work loop of a search thread on its record. Thread 0 returns when its
// root block's node is done; a worker returns only when its slot is
// released.
void run_search_loop(ThreadRecord* record);
// run_search_loop on thread record 0.
void search_on_main_thread();
// One wait of a thread with nothing to search: thread 0 of a run of
// several processes serves cluster messages, any other spins while ready;
// thread 0 of process 0 watches the input and the clock meanwhile.
void wait_for_work(ThreadRecord* record);

// Starts or ends worker threads until thread_count is n (held to 1 ..
// MAX_THREADS), printing a line per thread. No search may run.
void set_thread_count(int n);
// Starts a worker for an empty slot and waits until it has published its
// record; false (nothing started) when the thread or its record cannot be
// had.
bool start_worker_thread(int slot);
// The body of a worker thread.
void worker_thread_main(int slot);
// Releases a worker's record and empties its slot; its thread has ended.
void free_thread_record(int slot);
