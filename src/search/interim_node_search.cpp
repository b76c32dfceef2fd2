// interim_node_search.cpp - stands in for the node search until it exists:
// a node that is finished as soon as it is entered. Weak, so the real
// search_nodes takes its place without a change here.

#include "board/position.h"

__attribute__((weak)) void search_nodes(SearchBlock*, bool) {}
