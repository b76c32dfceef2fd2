// startup.h - the process: the driver's settings, the one-time set-up of
// globals, the configuration file and command line, start-up through the
// main loop, and the two ways the program ends.
#pragma once

#include "board/types.h"

// Driver settings (commands and the game loop change them).
extern int engine_side;    // 0 white, 1 black, 2 neither (force mode)
extern int pv_style;       // 0 protocol thinking lines, 1 test-suite table
extern int resign_value;   // resign below minus this score
extern int resign_count;   // engine moves in a row below -resign_value
extern int ponder_on;
extern int analysis_mode;
extern int game_result;    // 0 none, 1 white won, 2 black won, 3 draw
extern Move ponder_move;

// Sets up the globals that need code rather than a constant (the game's
// search block); runs once, first thing in main.
void init_globals();

// The whole life of a process from the locks to its end; main's result:
// 1 when the run of processes is refused at start-up (too many processes,
// or an MPI library without the thread level it needs), 0 otherwise.
int run_engine(int argc, char** argv);

// Tells every other process of the run to end, and reports each one
// (itself included) as terminated.
void terminate_processes();
// Finalises MPI when it runs and ends the process with status; the
// registered exit-time destructors run.
[[noreturn]] void finalize_and_exit(int status);

enum ConfigStatus { CONFIG_OK = 0, CONFIG_MISSING = 1, CONFIG_TOO_LONG = 2 };

// Reads the configuration file at path into text (size bytes): lines that
// begin with '/', '#' or a line end are skipped, the others are appended
// with their line ends. A text that would not fit is refused whole
// (CONFIG_TOO_LONG, text left empty).
ConfigStatus read_configuration(const char* path, char* text, int size);

// Joins argv[1..argc-1], each word after one blank, into text (size
// bytes). False, with text left empty, when the words would not fit.
bool build_command_line_text(int argc, char** argv, char* text, int size);

// Cuts text into a token list and runs it; a text of too many words is
// refused with a message naming source and the limit, and counts as run.
// The words stay in text, so text must not change while they run: a line
// read during a search (nested) needs a buffer other than the main loop's.
bool run_command_text(char* text, const char* source);
