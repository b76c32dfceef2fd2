// startup_hooks.h - what start-up and the command interpreter need from the
// opening book, the bitbase loader and probe, the cluster and the game
// loops. Until each of those exists, startup_hooks.cpp stands in for it;
// the real code takes the stand-in's place there.
#pragma once

#include <atomic>

#include "book/book.h"  // book_on, open_book
#include "driver/commands.h"
#include "eval/bitbase.h"

// Bitbases: the library's value for a position of at most five men, from
// the side to move's view (99999: none); true when it gave one. Only while
// the library is loaded.
struct SearchBlock;
bool probe_bitbase(SearchBlock* b, int* score);

// The game loops the interpreter's common tail starts at the top level:
// the think loop when the engine is to move, the analysis loop in analysis
// mode. Their outcome ends or continues the running parse_commands.
CommandOutcome run_think_loop();
CommandOutcome run_analysis_loop();
