// commands_hash.h - the commands that size and empty the hash tables and
// set the thread count, and the requests among them that wait for the end
// of a running search.
#pragma once

#include "driver/commands.h"

// "ht", "pht", "eht": table sizes in megabytes. "mt" and "cores": the thread
// count, or "auto" for the online processors.
CommandOutcome command_ht(CommandCall* call);
CommandOutcome command_pht(CommandCall* call);
CommandOutcome command_eht(CommandCall* call);
CommandOutcome command_mt(CommandCall* call);

// Empties the hash tables for "clear_hash", "new" and "setboard". While a
// search runs the transposition table is emptied at once, entry by entry,
// and the pawn and evaluation hashes when the search has ended.
void request_clear_hash();

// Carries out the size, thread-count and clearing requests that arrived
// while search_running was set (the latest of each kind), printing their
// lines. The game loop calls it once it has cleared search_running; while
// the flag is still set it does nothing.
void apply_pending_resizes();
// True while a request waits for the end of the search.
bool resize_pending();
