// split_points.h - one node of the tree searched by several threads (and
// processes) at once.
//   try_split ............... the split decision; the owner goes on in its
//                             own worker copy
//   has_free_block, attach_worker_block
//   take_split_move ......... the next move of the split node for a copy,
//                             with the best score kept in step
//   stop_split_once, stop_split_workers - after a fail-high
//   merge_worker_into_split, leave_split_point - a copy's way out; the last
//                             one out adopts the split block
//
// Locks, always taken in this order: split_lock; then block locks, a split
// block's before its copies' (parent before child); then mpi_lock, inside
// which no other lock is taken. print_lock is a leaf, never held while
// another lock is taken.
//   split_lock guards the split decision and attaching, ready_thread_count,
//   the idle-host queue, stopping splits, merging, leaving and adopting, and
//   the hand-over of a root block to thread 0.
//   A split block's lock guards its move picker and position, its current
//   record's best score, best move, bound, window and PV, worker_hosts /
//   worker_host_count, and every change to its counters once it is shared
//   (a merge from a thread or a process, its split count, a bad split):
//   thread 0 adds a process's counters under that lock alone.
#pragma once

#include "board/position.h"

struct ThreadRecord;

// Most copies a split hands to threads (the owner's own comes on top), and
// most processes that work on one split.
enum { MAX_SPLIT_THREADS = 8, MAX_SPLIT_HOSTS = 8 };

// Offers b's current node to idle processes and ready threads after one of
// its moves was searched without a cut-off. Returns the block the thread
// goes on with: b, or its own new worker copy when b became a split point.
SearchBlock* try_split(SearchBlock* b);

bool has_free_block(const ThreadRecord* record);
// Zeroes the counters a merge adds up (message_check_at keeps its value).
void clear_counters(SearchBlock* b);
// Block b takes up new work at split_ply for thread slot `thread`: as a
// worker copy of parent, or (parent null) as the root of a SPLIT search.
// It is in use, not stopped, has no workers or worker processes, and its
// counters start at 0.
void take_up_work(SearchBlock* b, SearchBlock* parent, int thread, int split_ply);
// Gives thread slot t a worker copy of split block b (nothing when t has no
// free block). The caller holds split_lock.
void attach_worker_block(SearchBlock* b, int t);

// The next move of the split node for worker copy w, recorded in w's own
// record at its split ply; 0 when none is left or the split was stopped.
Move take_split_move(SearchBlock* w);

// After a cut-off at worker copy w's split ply: stops the split block and
// all its copies, the first time only, and counts a bad split.
void stop_split_once(SearchBlock* w);
// The same for split block b itself (a worker process's fail-high).
void stop_split_block_once(SearchBlock* b);
// Marks every copy of split block b stopped, through nested splits, and
// tells b's worker processes to quit. The caller holds split_lock.
void stop_split_workers(SearchBlock* b);

// Adds worker copy w's result and counters into its split block and
// unregisters it. The caller holds split_lock and the split block's lock.
void merge_worker_into_split(SearchBlock* w);

// Worker copy w of the thread of `record` is done (its node finished, or it
// was stopped or the search aborted). Returns the split block when this was
// the last copy out and the thread now owns it, else null (the thread is
// ready for other work).
SearchBlock* leave_split_point(ThreadRecord* record, SearchBlock* w);

// True when a block whose work was stopped must stay stopped: an ancestor
// split is stopped or the whole search is aborted.
bool stop_is_inherited(const SearchBlock* b);
