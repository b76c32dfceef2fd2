// commands.h - the word splitter and the command interpreter that the
// configuration file, the command line and every input line feed.
#pragma once

enum {
  // A token list: the words, then two null end marks.
  MAX_TOKENS = 256,
  MAX_WORDS = MAX_TOKENS - 2,
  // The joined text of the configuration file or the command line.
  CONFIG_TEXT_SIZE = 2048
};

// tokenize_command's answer when the text holds more than MAX_WORDS words.
enum { TOKENS_OVERFLOW = -1 };

// The version the engine names itself with.
extern const char ENGINE_VERSION[];

// Cuts text in place at blanks, '=', line ends and tabs and stores the word
// pointers in tokens (MAX_TOKENS entries) followed by one null entry.
// Returns the entries written, the null included (words + 1); the caller
// nulls the entry at that index as well. A text of more than MAX_WORDS
// words is refused whole: TOKENS_OVERFLOW, and tokens[0] and tokens[1] are
// null, so the list runs as empty.
int tokenize_command(char* text, char** tokens);
int tokenize_with(char* text, char** tokens, const char* delimiters);

// Runs a token list from left to right, each command taking the argument
// words that follow it. True when the list ran to its end; false asks the
// caller to stop: nested in a search the search stops; at the top level
// the caller ends.
bool parse_commands(char** tokens);

// True while parse_commands runs nested inside another call (input read
// while a search runs).
bool commands_nested();

// State of one run of a token list, handed to each command.
struct CommandCall {
  char** tokens;
  int next;  // index of the next word to run or to take as an argument
};

// What a command asks of the interpreter after it has run.
enum CommandOutcome {
  COMMAND_GO_ON = 0,
  COMMAND_RETURN_TRUE = 1,
  COMMAND_RETURN_FALSE = 2,
  // Go on, and the game may need a search now ("go", "analyze", a move).
  COMMAND_START_LOOP = 3
};

// Takes the next word as an argument; null (and nothing taken) at the end.
const char* take_argument(CommandCall* call);

// One row of the command table: the keyword and the command that runs it.
struct CommandRow {
  const char* keyword;
  CommandOutcome (*run)(CommandCall* call);
};

// The table in the order of the tests, ended by a row with a null keyword.
// A word found in no row is tried as a move.
extern const CommandRow command_table[];

// The help texts in the order "help" writes them, ended by a null entry.
extern const char* const help_texts[];

// The seven "feature option" lines of the search options, with their
// current values.
void print_search_option_features();
