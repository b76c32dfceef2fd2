// split_hooks.h - where the node search meets the other processes: serving
// cluster messages and telling the other processes to stop. Until the
// cluster is built these do nothing.
#pragma once

#include "board/position.h"

// Answers the cluster messages waiting for this process.
void serve_cluster_messages(SearchBlock* b);

// Tells every other process that the search is over.
void broadcast_quit();
