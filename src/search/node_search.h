// node_search.h - the alpha-beta search below the root on a block's
// explicit ply stack, its transposition-table cut-off test and the upkeep
// of the history table and killers.
#pragma once

#include "board/position.h"

// Scores beyond this (either sign) are mates found by the search, with at
// most MAX_PLY plies to go. A static evaluation never comes near them, so
// static pruning decisions are not taken against such a bound.
enum { MATE_BOUND = MATE_SCORE - 40 * MAX_PLY };

// Searches block b from its current ply without recursion. With enter set,
// a new node starts at that ply (its PlyRecord prepared by the caller:
// alpha, beta, depth, node_type, search_state, extended, reduction);
// otherwise the node there resumes in its search_state. Returns when the
// node at b->split_ply is finished (its result in that record's
// best_score), or as soon as a node returns while b->stopped or
// abort_search is set.
void search_nodes(SearchBlock* b, bool enter);

bool probe_hash_for_cutoff(SearchBlock* b);
void update_history(SearchBlock* b, Move m);
void clear_history(SearchBlock* b);

// The search on thread record 0's active block (main_block): run_search_loop
// of record 0 with the block's node prepared at its current ply.
void search_on_main_thread();
