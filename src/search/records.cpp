// records.cpp - the process-wide search records: the thread records, the
// game position the commands act on, the root block every search starts
// from, and the words all search threads share.
#include "search/records.h"

#include "platform/output.h"

ThreadRecord* thread_records[MAX_THREADS];
SearchBlock game_block;
SearchBlock* main_block;

std::atomic<int> history_table[14][64];
std::atomic<int> abort_search;
std::atomic<int> poll_interval_nodes;

namespace {
// game_block is built before main() runs, like any static record.
struct GameBlockInit {
  GameBlockInit() { init_search_block(&game_block); }
} game_block_init;
}  // namespace

void create_main_thread_record() {
  // Zeroed, so every counter and table pointer of the blocks starts at 0.
  ThreadRecord* t = new ThreadRecord();
  for (int i = 0; i < BLOCKS_PER_THREAD; i++) init_search_block(&t->blocks[i]);
  t->state = THREAD_WORKING;
  t->active_block = &t->blocks[0];
  t->blocks[0].in_use = true;
  t->blocks[0].thread_index = 0;
  // Without memory for even the smallest tables the engine still plays:
  // stores are dropped and probes miss until a size command succeeds.
  if (!alloc_thread_tables(t)) {
    print_message("Error (cannot allocate the hash tables of thread %d)\n", 0);
  }
  thread_records[0] = t;
}
