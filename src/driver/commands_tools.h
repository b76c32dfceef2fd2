// commands_tools.h - the commands that use the search as a tool: the
// status line of the running search and the search over an EPD file.
#pragma once

#include "driver/commands.h"

// ".": the status line of the running search.
CommandOutcome command_status(CommandCall* call);
// "runsearch FILE": searches every position of an EPD file.
CommandOutcome command_runsearch(CommandCall* call);
