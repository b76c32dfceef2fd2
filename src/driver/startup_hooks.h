// startup_hooks.h - what start-up and the command interpreter need from the
// opening book, the bitbase loader, the thread pool, the hash tables and the
// game loops. Until each of those exists, startup_hooks.cpp stands in for
// it; the real code takes the stand-in's place there.
#pragma once

#include <atomic>

#include "book/book.h"  // book_on, open_book
#include "driver/commands.h"
#include "eval/bitbase.h"

struct ThreadRecord;

// Thread pool.
extern std::atomic<int> thread_count;
extern std::atomic<int> ready_thread_count;
void run_search_loop(ThreadRecord* record);

// Hash tables: emptied by "new" and "setboard".
void clear_hash_tables();

// The game loops the interpreter's common tail starts at the top level:
// the think loop when the engine is to move, the analysis loop in analysis
// mode. Their outcome ends or continues the running parse_commands.
CommandOutcome run_think_loop();
CommandOutcome run_analysis_loop();
