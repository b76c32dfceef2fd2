// game_loop.h - the loops the interpreter hands over to when the engine is
// to move or analyses: the think loop with its resign and draw-offer rules
// and pondering, the analysis loop, the opponent's move while the engine
// ponders, and what the running search is for.
#pragma once

#include <atomic>

#include "board/types.h"
#include "driver/commands.h"
#include "search/threads.h"  // search_running and its kinds


// run_think_loop and run_analysis_loop are declared with the interpreter's
// other hooks (startup_hooks.h).

// Copies game_block into main_block, notes the position the search serves
// and runs think on it as a search of the given kind.
Move search_game_position(int kind);

// The move row while a ponder or ponder-move search runs: m is the
// opponent's move, already made on game_block, or 0 when the word was no
// legal move. Ends the running input line: false stops the search (a miss,
// or the move the ponder-move search waited for), true lets a ponder hit
// go on as the engine's own search.
CommandOutcome answer_opponent_move(Move m);

// True, nested inside a search, when its result can no longer be used:
// game_block no longer holds the position it was started for, the game
// has ended, or the engine no longer plays the side it searches for.
bool running_search_is_moot();

// A "quit" inside a search: stops the search and puts the worker threads
// back to rest before the process ends.
void stop_search_for_exit();
