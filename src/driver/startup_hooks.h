// startup_hooks.h - what start-up needs from the opening book, the bitbase
// loader and the thread pool. Until each of those exists, startup_hooks.cpp
// stands in for it with weak definitions that its real code replaces.
#pragma once

#include <atomic>

struct ThreadRecord;

// Thread pool.
extern std::atomic<int> thread_count;
extern std::atomic<int> ready_thread_count;
void run_search_loop(ThreadRecord* record);

// Bitbase loader: publishes vorn_available before it sets vorn_loading_done.
extern std::atomic<int> vorn_available;
extern std::atomic<unsigned char> vorn_loading_done;
void vorn_loader_thread();

// Opening book.
extern int book_on;
void open_book();
