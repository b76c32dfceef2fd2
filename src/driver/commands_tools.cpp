// commands_tools.cpp - the search as a tool: "." reports on the running
// search, "runsearch" searches every position of an EPD file.

#include "driver/commands_tools.h"

#include <cstdio>
#include <cstring>

#include "board/notation.h"
#include "board/position.h"
#include "driver/game_loop.h"
#include "driver/startup.h"
#include "driver/startup_hooks.h"
#include "platform/output.h"
#include "search/records.h"
#include "search/think.h"
#include "search/time_control.h"

namespace {

// Of an EPD line only the four fields of the position count.
const int EPD_POSITION_FIELDS = 4;

// The FEN text of an EPD line: its first four words, each followed by a
// blank. False when they do not fit.
bool epd_position_text(char* line, char* fen, size_t size) {
  char* words[MAX_TOKENS];
  int count = tokenize_command(line, words);
  size_t used = 0;
  fen[0] = '\0';
  for (int i = 0; i < EPD_POSITION_FIELDS && count != TOKENS_OVERFLOW && words[i]; i++) {
    size_t length = strlen(words[i]);
    if (used + length + 2 > size) return false;
    memcpy(fen + used, words[i], length);
    used += length;
    fen[used++] = ' ';
    fen[used] = '\0';
  }
  return true;
}

void strip_line_end(char* line) {
  size_t length = strlen(line);
  while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) line[--length] = '\0';
}

}  // namespace

CommandOutcome command_status(CommandCall*) {
  // Only a running search has anything to report.
  if (abort_search || search_running == SEARCH_NONE) return COMMAND_GO_ON;
  const PlyRecord* r = main_block->ply_stack;
  char lan[LAN_TEXT_SIZE];
  move_to_lan(r->move, lan);
  print_message("stat01: %d %lld %d %d %d %s\n", ms_since(search_start_ms) / 10,
                (long long)main_block->nodes, iteration_depth, r->move_count - r->move_index - 1,
                r->move_count, lan);
  return COMMAND_GO_ON;
}

CommandOutcome command_runsearch(CommandCall* call) {
  const char* name = take_argument(call);
  if (!name) {
    print_message("Error (missing argument): %s\n", "runsearch");
    return COMMAND_GO_ON;
  }
  // main_block is the running search's: a second one would search over it.
  if (search_running != SEARCH_NONE) {
    print_message("Error (a search is running): %s\n", "runsearch");
    return COMMAND_GO_ON;
  }
  FILE* file = fopen(name, "r");
  if (!file) {
    print_message("epd file not found!\n");
    return COMMAND_GO_ON;
  }
  if (pv_style == 1) {
    print_message("\n\t\tNodes     Time      NPS      splits     bad\n"
                  "\t\t=====     ====      ===      ======     ===\n");
  } else {
    print_message("******************************************\n");
  }
  char line[INPUT_LINE_SIZE];
  int line_count = 0;
  while (read_whole_line(file, line, sizeof line) >= 0) {
    line_count++;
    // Only a line end is cut: a last line without one keeps all its text.
    strip_line_end(line);
    char fen[2 * INPUT_LINE_SIZE];
    if (!epd_position_text(line, fen, sizeof fen)) {
      print_message("Error (position text too long): line %d\n", line_count);
    } else if (set_fen(&game_block, fen)) {
      // A refused position is not searched: the last one would be instead.
      clear_hash_tables();
      search_game_position(SEARCH_TOOL);
    }
    if (pv_style != 1) print_message("********** %d ************\n", line_count);
  }
  set_start_position(&game_block);
  fclose(file);
  return COMMAND_GO_ON;
}
