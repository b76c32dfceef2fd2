// cluster_worker.h - the work of a worker process: taking the root
// position of a search (INIT), walking its block along a SPLIT's path with
// as few moves as possible, and searching the node a SPLIT names with the
// window rules of a shared node, answered by a MERGE.
#pragma once

#include "board/position.h"
#include "search/cluster.h"

// Sets b to the INIT's FEN and plays its moves as game history (b at ply
// 0). False when a move is not legal in turn (a 0 is a null move, which is
// not legal in check); b then holds a sound position that is no root of
// anything.
bool apply_init_message(SearchBlock* b, const InitMessage* m);

// Brings b from its present ply to the end of path (n moves from its ply
// 0): the moves it shares with the path stay made, the rest are taken back
// and the path's tail is made. Counts the moves taken back and made. False
// (b at the last legal step) when a path move is not legal in turn.
bool replay_split_path(SearchBlock* b, const int32_t* path, int n, int* taken_back, int* made);

// The windows, depths and node types one SPLIT search ran, in order.
struct SplitSearchRun {
  int alpha, beta, depth, node_type;
};
struct SplitSearchTrace {
  int runs;
  SplitSearchRun run[4];
};

// Searches the SPLIT m (bytes received) on thread record 0's block 0 and
// writes the answer into g; returns the MERGE's length in bytes. A SPLIT
// that is malformed, arrives before any root (root_known false) or names an
// illegal path is answered as a stopped search (move 0). The block ends on
// the split node (the path less its last move). abort_search is left as the
// caller set it: a stop that holds stops this search as well. trace may be
// null.
int search_split_message(const SplitMessage* m, int bytes, bool root_known, MergeMessage* g,
                         SplitSearchTrace* trace);
