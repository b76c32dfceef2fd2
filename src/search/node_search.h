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

// Where run_nodes takes up a block: a new node at its current ply, the node
// there resumed in its search_state, or the node there after its move loop
// (a split block adopted by the last of its workers: its result is stored
// and the node goes on by its state; not stored when a worker process's
// move was lost).
enum NodeEntry { ENTRY_NEW_NODE, ENTRY_RESUME, ENTRY_AFTER_MOVES, ENTRY_AFTER_MOVES_UNSTORED };
// search_nodes from any entry. The thread may end on another block than it
// started on (a node that became a split point goes on in the thread's own
// worker copy): the block it ended on is returned.
SearchBlock* run_nodes(SearchBlock* b, NodeEntry entry);

bool probe_hash_for_cutoff(SearchBlock* b);

// The depth a node stores in the table: its own, held to what the entry's
// 8-bit field can say (a deep search is stored as the deepest entry, never
// wrapped to a shallow one).
int hash_store_depth(int depth);

// The decisions a node takes on its way to its moves, by its record and
// position at the current ply.
//
// Static futility close to the horizon: the margin for depth d (1 to 16
// quarter plies), and whether the node qualifies at all (not on the PV,
// not after a null move, not extended). The margin is taken in 64 bits:
// the option may hold any value.
long long static_futility_margin(int depth);
bool static_futility_applies(const SearchBlock* b);
// The null move: true when the node passes, with the evaluation that the
// test needed in *eval; the depth of the reply.
bool null_move_applies(SearchBlock* b, int* eval);
int null_move_depth(int depth, int eval, int beta);
// Internal iterative deepening, and the singular test of the hash move.
bool iid_applies(const PlyRecord* r);
bool singular_test_applies(const PlyRecord* r);
void update_history(SearchBlock* b, Move m);
void clear_history(SearchBlock* b);

// The search on thread record 0's active block (main_block): run_search_loop
// of record 0 with the block's node prepared at its current ply.
void search_on_main_thread();
