// commands.cpp - the word splitter, the command table with the commands it
// knows, and parse_commands, which runs a word list through the table.

#include "driver/commands.h"

#include <cstring>

#include "driver/output.h"
#include "driver/startup.h"

static const char COMMAND_DELIMITERS[] = " =\n\r\t";

int tokenize_with(char* text, char** tokens, const char* delimiters) {
  char* state = nullptr;
  int count = 0;
  for (char* word = strtok_r(text, delimiters, &state); word;
       word = strtok_r(nullptr, delimiters, &state)) {
    // Two entries must stay free for the end marks; a longer text is not
    // run in part.
    if (count == MAX_WORDS) {
      tokens[0] = nullptr;
      tokens[1] = nullptr;
      return TOKENS_OVERFLOW;
    }
    tokens[count++] = word;
  }
  tokens[count] = nullptr;
  return count + 1;
}

int tokenize_command(char* text, char** tokens) {
  return tokenize_with(text, tokens, COMMAND_DELIMITERS);
}

const char* take_argument(CommandCall* call) {
  const char* word = call->tokens[call->next];
  if (word) ++call->next;
  return word;
}

// "log on" or "log 1" wants the log kept; any other word does not. Only the
// flag changes: start-up decides whether the file stays.
static CommandOutcome command_log(CommandCall* call) {
  const char* value = take_argument(call);
  if (!value) {
    print_message("Error (missing argument): %s\n", "log");
    return COMMAND_GO_ON;
  }
  log_on = (strcmp(value, "on") == 0 || strcmp(value, "1") == 0) ? 1 : 0;
  return COMMAND_GO_ON;
}

static CommandOutcome command_quit(CommandCall*) {
  terminate_processes();
  print_message("Bye Bye\n");
  finalize_and_exit(0);
  return COMMAND_RETURN_FALSE;
}

const CommandRow command_table[] = {
    {"log", command_log},
    {"quit", command_quit},
    {nullptr, nullptr},
};

static const CommandRow* find_command(const char* word) {
  for (const CommandRow* row = command_table; row->keyword; ++row) {
    if (strcmp(row->keyword, word) == 0) return row;
  }
  return nullptr;
}

bool parse_commands(char** tokens) {
  CommandCall call = {tokens, 0};
  while (const char* word = take_argument(&call)) {
    const CommandRow* row = find_command(word);
    if (!row) {
      print_message("Error (unknown command): %s\n", word);
      continue;
    }
    CommandOutcome outcome = row->run(&call);
    if (outcome == COMMAND_RETURN_TRUE) return true;
    if (outcome == COMMAND_RETURN_FALSE) return false;
  }
  return true;
}
