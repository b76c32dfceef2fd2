// records.h - the records the search threads own: one ThreadRecord per
// thread with its sixteen SearchBlocks, the game position and the root block.
#pragma once

#include <atomic>

#include "board/position.h"
#include "eval/hash_tables.h"

enum ThreadState { THREAD_SLEEPING = 0, THREAD_READY = 1, THREAD_WORKING = 2, THREAD_FINISHED = 3 };

struct ThreadRecord {
  SearchBlock blocks[BLOCKS_PER_THREAD];
  SearchBlock* active_block;
  std::atomic<int> state;
  // This thread's share of the transposition table (one array per side to
  // move), its pawn hash and its evaluation hash.
  HashEntry* hash_tab[2];
  PawnHashEntry* pawn_hash_tab;
  EvalHashEntry* eval_hash_tab;
};

extern ThreadRecord* thread_records[MAX_THREADS];
extern SearchBlock game_block;
extern SearchBlock* main_block;

void create_main_thread_record();
