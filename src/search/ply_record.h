// ply_record.h - the frame of one ply of the explicit search stack, the node
// types and search states it carries, and the words every search thread reads.
#pragma once

#include <atomic>

#include "board/types.h"

enum NodeType { PV_NODE = 0, CUT_NODE = 1, ALL_NODE = 2 };

enum SearchState {
  TRY_NULL = 1,
  SEARCH_MOVES = 2,
  IID_CHECK = 4,
  IID_MOVES = 6,
  SINGULAR_CHECK = 8,
  SINGULAR_MOVES = 10
};

// Bound types shared by hash entries and search frames.
enum { HASH_EXACT = 4, HASH_UPPER = 5, HASH_LOWER = 6, HASH_MOVE_ONLY = 7 };

struct PlyRecord {
  int pv_length;
  Move move;
  int move_count;
  int move_index;
  int bad_capture_count;
  int gen_phase;
  int sort_kind;
  int best_score;
  Move best_move;
  Move hash_move;
  int hash_result;
  int hash_depth;
  int hash_score;
  int extended;
  int reduction;
  int mate_threat;
  int singular;
  int searched_count;
  int alpha;
  int beta;
  int depth;
  int saved_alpha;
  int saved_beta;
  int saved_depth;
  int node_type;
  int child_node_type;
  int bound;
  int search_state;
  Move killer1;
  Move killer2;
  int qcheck_depth;
  int static_eval;
  Move moves[MAX_MOVES];
  int scores[MAX_MOVES];
  Move bad_captures[MAX_BAD_CAPTURES];
  Move pv[MAX_PLY];
};

// Shared by all search threads without a lock. The history entries are
// relaxed atomics: threads may lose one another's updates (which costs only
// ordering quality), but no access is a data race.
extern std::atomic<int> history_table[14][64];
extern std::atomic<int> abort_search;
extern std::atomic<int> poll_interval_nodes;
