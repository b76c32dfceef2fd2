// commands_book.cpp - the opening book's commands.
//   book .................... command_book
//   build ................... command_build
//   merge ................... command_merge

#include "driver/commands_book.h"

#include <cstdlib>
#include <cstring>

#include "book/book.h"
#include "platform/output.h"
#include "search/records.h"

// "book" alone shows the book moves of the game; "on" and "off" switch the
// book, and any other word is taken and ignored.
CommandOutcome command_book(CommandCall* call) {
  const char* word = take_argument(call);
  if (!word) {
    if (book_on) show_book_moves(&game_block);
  } else if (strcmp(word, "on") == 0) {
    book_on = 1;
  } else if (strcmp(word, "off") == 0) {
    book_on = 0;
  }
  return COMMAND_GO_ON;
}

// Takes the command's n arguments, or says which command lacked them.
static bool take_arguments(CommandCall* call, const char* command, const char** words, int n) {
  for (int i = 0; i < n; i++) {
    words[i] = take_argument(call);
    if (!words[i]) {
      print_message("Error (missing argument): %s\n", command);
      return false;
    }
  }
  return true;
}

CommandOutcome command_build(CommandCall* call) {
  const char* words[5];
  if (!take_arguments(call, "build", words, 5)) return COMMAND_GO_ON;
  int colour = BOOK_KEEP_BOTH;
  if (strcmp(words[4], "white") == 0) colour = BOOK_KEEP_WHITE;
  if (strcmp(words[4], "black") == 0) colour = BOOK_KEEP_BLACK;
  build_book(&game_block, words[0], words[1], read_int_argument(words[2]),
             read_int_argument(words[3]), colour);
  return COMMAND_GO_ON;
}

CommandOutcome command_merge(CommandCall* call) {
  const char* words[5];
  if (!take_arguments(call, "merge", words, 5)) return COMMAND_GO_ON;
  merge_books(words[0], words[1], words[2], strtod(words[3], nullptr), strtod(words[4], nullptr));
  return COMMAND_GO_ON;
}
