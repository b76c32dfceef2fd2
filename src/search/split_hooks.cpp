// split_hooks.cpp - the hand-over points of the node search to other
// threads and processes, doing nothing while one thread searches alone.
#include "search/split_hooks.h"

SearchBlock* try_split(SearchBlock* b) { return b; }

Move take_split_move(SearchBlock*) { return 0; }

void stop_split_once(SearchBlock*) {}

