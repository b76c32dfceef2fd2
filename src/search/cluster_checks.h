// cluster_checks.h - what a message from another process must satisfy
// before it is acted on: its size for its tag, the ranges of its fields,
// the legality of the moves it names; and what a run of processes needs
// of MPI at start-up. Pure tests: nothing here sends, receives or changes
// a search.
#pragma once

#include "board/position.h"
#include "search/cluster.h"

// Whether a message of bytes bytes is what its tag carries: the full
// InitMessage for INIT, at least the fixed part and at most the buffer for
// SPLIT and MERGE, nothing for the others (unknown tags included).
bool message_size_fits(int tag, int bytes);

// Why a received INIT cannot be taken (its FEN unterminated or refused, its
// count out of 0..127), or null. The moves are checked as they are made.
const char* init_message_fault(const InitMessage* m);

// Why a received SPLIT of bytes bytes cannot be searched (path length,
// depth, window, node type, state, flags, reduction), or null. The path's
// moves are checked as they are made.
const char* split_message_fault(const SplitMessage* m, int bytes);

// Why a received MERGE of bytes bytes cannot be taken for a split node at
// split_ply, or null: its counters negative, its PV end outside the split
// ply .. MAX_PLY or the bytes received, its score outside the mate range.
// A MERGE without a move carries no score and no PV worth checking.
const char* merge_message_fault(const MergeMessage* g, int bytes, int split_ply);

// Whether m is exactly a move word that the generators would produce for
// the side to move in b's position and that leaves its king safe. b is
// made and unmade on, and left as it was.
bool is_legal_move_word(SearchBlock* b, Move m);

// Why a run of size processes with the MPI thread level provided cannot
// go on, or null.
const char* cluster_start_fault(int size, int provided);
