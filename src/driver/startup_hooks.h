// startup_hooks.h - what start-up and the command interpreter need from the
// opening book, the bitbase loader and the game loops (game_loop.cpp).
#pragma once

#include <atomic>

#include "book/book.h"  // book_on, open_book
#include "driver/commands.h"
#include "eval/bitbase.h"

// The game loops the interpreter's common tail starts at the top level:
// the think loop when the engine is to move, the analysis loop in analysis
// mode. Their outcome ends or continues the running parse_commands.
CommandOutcome run_think_loop();
CommandOutcome run_analysis_loop();
