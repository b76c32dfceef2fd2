// bitbase_probe.cpp - the bitbase probes of the search. Until they are
// built the bitbases give no value and every position is searched.
#include "search/bitbase_probe.h"

int bitbase_probe_ply = 0;

bool probe_bitbase(SearchBlock*, int*) { return false; }

bool probe_bitbase_in_search(SearchBlock*) { return false; }
