// Search blocks for tests: built with the tables ready, freed with their
// list nodes when the test drops them.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "board/attacks.h"
#include "board/position.h"
#include "eval/pcsq.h"

struct BlockDeleter {
  void operator()(SearchBlock* b) const {
    for (int sq = 0; sq < 128; sq++) delete b->sq_node[sq];
    pthread_mutex_destroy(&b->lock);
    delete b;
  }
};
typedef std::unique_ptr<SearchBlock, BlockDeleter> BlockPtr;

inline BlockPtr new_block() {
  static bool tables_ready = (init_attack_tables(), init_pcsq(), true);
  (void)tables_ready;
  BlockPtr b(new SearchBlock());
  init_search_block(b.get());
  return b;
}

// A block holding the FEN's position; a refused text fails the test and
// leaves the start position behind.
inline BlockPtr block_at(const char* fen) {
  BlockPtr b = new_block();
  if (!set_fen(b.get(), fen)) {
    ADD_FAILURE() << "refused: " << fen;
    set_start_position(b.get());
  }
  return b;
}
