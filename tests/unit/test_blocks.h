// Search blocks for tests: built with the tables ready, freed with their
// list nodes when the test drops them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "board/attacks.h"
#include "board/position.h"
#include "eval/pcsq.h"
#include "search/records.h"

struct BlockDeleter {
  void operator()(SearchBlock* b) const {
    for (int sq = 0; sq < 128; sq++) delete b->sq_node[sq];
    platform_lock_destroy(&b->lock);
    delete b;
  }
};
typedef std::unique_ptr<SearchBlock, BlockDeleter> BlockPtr;

// The attack tables and the piece-square table, built once per test run
// as start-up builds them.
inline void ensure_tables() {
  static bool tables_ready = (init_attack_tables(), init_pcsq(), true);
  (void)tables_ready;
}

inline BlockPtr new_block() {
  ensure_tables();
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

inline std::string fen_of(const SearchBlock* b) {
  char buf[256];
  get_fen(b, buf);
  return buf;
}

// Coordinate text with a lower-case promotion letter: e2e4, b7a8q.
inline std::string coord(Move m) {
  std::string s;
  s += (char)('a' + file_of(move_from(m)));
  s += (char)('1' + rank_of(move_from(m)));
  s += (char)('a' + file_of(move_to(m)));
  s += (char)('1' + rank_of(move_to(m)));
  if (move_promotion(m)) s += "?qrbn?"[piece_kind[move_promotion(m)] - 1];
  return s;
}

// Thread record 0 with its tables, as start-up builds it, once per test run.
inline void ensure_main_record() {
  ensure_tables();
  if (!thread_records[0]) {
    create_main_thread_record();
    main_block = thread_records[0]->active_block;
  }
}
