// commands_eval.cpp - the evaluation tools of the interpreter.
//   "score" ................. command_score: static or bitbase score of the
//                             game position
//   "runeval" ............... command_runeval: the colour-symmetry check
//                             over every position of an EPD file
#include "driver/commands_eval.h"

#include "driver/epd.h"
#include "driver/startup.h"
#include "driver/startup_hooks.h"
#include "eval/bitbase.h"
#include "eval/evaluation.h"
#include "platform/output.h"
#include "search/bitbase_probe.h"
#include "search/records.h"

CommandOutcome command_score(CommandCall*) {
  // Five men or fewer are the bitbases' business, when a library answers.
  if (print_bitbase_score(&game_block)) return COMMAND_GO_ON;
  print_message("score = %d\n", evaluate(&game_block));
  return COMMAND_GO_ON;
}

CommandOutcome command_runeval(CommandCall* call) {
  const char* name = take_argument(call);
  if (!name) {
    print_message("Error (missing argument): %s\n", "runeval");
    return COMMAND_GO_ON;
  }
  EpdFile epd;
  if (!open_epd_file(&epd, name)) return COMMAND_GO_ON;
  char fen[EPD_FEN_SIZE];
  while (read_epd_line(&epd, fen)) {
    // A line without a position is passed over; a refused FEN was reported
    // by set_fen.
    if (!fen[0] || !set_fen(&game_block, fen)) continue;
    int sc = evaluate(&game_block);
    mirror_board(&game_block);
    int sc1 = evaluate(&game_block);
    if (sc == sc1) {
      print_message("*%d* %d\n", epd.line_count, sc);
    } else {
      print_message("*****WRONG RESULT*****\n");
      print_message("[ %s ] \nsc = %6d sc1 = %6d\n", fen, sc, sc1);
      print_message("**********************\n");
    }
  }
  set_start_position(&game_block);
  close_epd_file(&epd);
  return COMMAND_GO_ON;
}
