// commands_book.h - the opening book's commands for the command table:
// "book" (show the book moves, or switch the book on or off), "build" (a
// book from a PGN file) and "merge" (two books into a third).
#pragma once

#include "driver/commands.h"

CommandOutcome command_book(CommandCall* call);
CommandOutcome command_build(CommandCall* call);
CommandOutcome command_merge(CommandCall* call);
