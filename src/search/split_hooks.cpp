// split_hooks.cpp - the hand-over points of the node search to other
// processes, doing nothing while one process searches alone.
#include "search/split_hooks.h"

void serve_cluster_messages(SearchBlock*) {}

void broadcast_quit() {}
