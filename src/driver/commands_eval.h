// commands_eval.h - the evaluation tools "score" and "runeval".
#pragma once

#include "driver/commands.h"

CommandOutcome command_score(CommandCall* call);
CommandOutcome command_runeval(CommandCall* call);
