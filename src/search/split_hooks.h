// split_hooks.h - where the node search hands work to other threads and
// processes: offering a node as a split point, taking a move from one,
// stopping one after a cut-off, serving cluster messages and telling the
// other processes to stop. Until split points and the cluster are built
// these do nothing, and the node search runs every node on its own.
#pragma once

#include "board/position.h"

// Offers the node at the current ply to ready threads and idle processes.
// Returns the block the thread goes on with: b itself, or (when b became a
// split point) the thread's own worker copy of it, in the same state.
SearchBlock* try_split(SearchBlock* b);

// The next move of the split point at a worker copy's split ply (it also
// sets the copy's searched_count); 0 when none is left.
Move take_split_move(SearchBlock* b);

// After a cut-off at a worker copy's split ply: stops the split point and
// all its other workers, once.
void stop_split_once(SearchBlock* b);

// Answers the cluster messages waiting for this process.
void serve_cluster_messages(SearchBlock* b);

// Tells every other process that the search is over.
void broadcast_quit();
