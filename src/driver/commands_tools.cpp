// commands_tools.cpp - the search as a tool: "." reports on the running
// search, "runsearch" searches every position of an EPD file.

#include "driver/commands_tools.h"

#include "board/notation.h"
#include "board/position.h"
#include "driver/epd.h"
#include "driver/game_loop.h"
#include "driver/startup.h"
#include "driver/startup_hooks.h"
#include "platform/output.h"
#include "platform/platform.h"
#include "search/cluster.h"
#include "search/records.h"
#include "search/think.h"
#include "search/time_control.h"

CommandOutcome command_status(CommandCall*) {
  // Only a running search has anything to report.
  if (abort_search || search_running == SEARCH_NONE) return COMMAND_GO_ON;
  const PlyRecord* r = main_block->ply_stack;
  char lan[LAN_TEXT_SIZE];
  move_to_lan(r->move, lan);
  // While the root block is a split point, the threads that leave it add
  // their counts in under its lock. Another thread that has taken it over
  // (thread 0 then waits, and reads commands meanwhile) counts into it as
  // it searches: the count last read stands until the block is back.
  // split_lock keeps the block from changing hands during the read.
  static long long last_nodes = 0;
  static int last_search_start = 0;
  if (last_search_start != search_start_ms) last_nodes = 0;
  last_search_start = search_start_ms;
  platform_lock(&split_lock);
  if (main_block->thread_index == 0) {
    platform_lock(&main_block->lock);
    last_nodes = (long long)main_block->nodes;
    platform_unlock(&main_block->lock);
  }
  platform_unlock(&split_lock);
  const long long nodes = last_nodes;
  print_message("stat01: %d %lld %d %d %d %s\n", ms_since(search_start_ms) / 10, nodes,
                iteration_depth, r->move_count - r->move_index - 1, r->move_count, lan);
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
  EpdFile epd;
  if (!open_epd_file(&epd, name)) return COMMAND_GO_ON;
  char fen[EPD_FEN_SIZE];
  while (read_epd_line(&epd, fen)) {
    // A line without a position, or a refused one, is not searched: the
    // last position would be instead.
    if (fen[0] && set_fen(&game_block, fen)) {
      clear_hash_tables();
      search_game_position(SEARCH_TOOL);
    }
    if (pv_style != 1) print_message("********** %d ************\n", epd.line_count);
  }
  set_start_position(&game_block);
  close_epd_file(&epd);
  return COMMAND_GO_ON;
}
