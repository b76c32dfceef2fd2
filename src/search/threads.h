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
// Set by the game loop for as long as a search runs. Tables and thread
// records are neither freed nor replaced while it is set.
extern std::atomic<bool> search_running;

// The work loop of a search thread on its record. Thread 0 returns when its
// root block's node is done; a worker returns only when its slot is
// released.
void run_search_loop(ThreadRecord* record);
// run_search_loop on thread record 0.
void search_on_main_thread();
// One wait of a thread with nothing to search: thread 0 of a run of
// several processes serves cluster messages, any other spins while ready.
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

// Where a worker copy leaves its split point when its work is done (split
// points are not built yet: nothing to do).
void leave_split_point(ThreadRecord* record, SearchBlock* copy);
