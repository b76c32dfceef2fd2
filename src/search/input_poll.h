// input_poll.h - what the search does every so many nodes on thread 0 of
// process 0: adapt the polling interval to the search's speed, run the
// waiting input lines nested inside the search, and apply the clock; the
// same while it waits.
#pragma once

#include <cstdint>

#include "board/position.h"

// Bounds of poll_interval_nodes.
enum { MIN_POLL_INTERVAL = 5000, MAX_POLL_INTERVAL = 100000 };

// About the nodes one of thread_count threads searches in 100 ms, going by
// nodes searched in elapsed_ms (> 0), held to the bounds above.
int poll_interval_for(uint64_t nodes, int elapsed_ms, int thread_count);

// Sets poll_interval_nodes, runs every waiting input line through the
// command interpreter (a line that asks to stop sets abort_search), and
// sets abort_search when the move's time is up.
void check_input(SearchBlock* b);

// The clock part of check_input: true when a search that has run
// elapsed_ms must stop.
bool move_time_is_up(int elapsed_ms);

// Thread 0 of process 0 while it waits inside a search (for work, for its
// root block, for the answers of worker processes): the input lines and
// the clock as between nodes, at most once a millisecond; a stop is sent
// on to the other processes at once.
void watch_while_waiting();
