// commands_eval.cpp - the evaluation tools of the interpreter.
//   "score" ................. command_score: static or bitbase score of the
//                             game position
//   EPD lines ............... read_epd_fen: one file line to a FEN text
//   "runeval" ............... command_runeval: the colour-symmetry check
//                             over every position of an EPD file
#include "driver/commands_eval.h"

#include <cstdio>
#include <cstring>

#include "driver/startup.h"
#include "driver/startup_hooks.h"
#include "eval/bitbase.h"
#include "eval/evaluation.h"
#include "platform/output.h"
#include "search/bitbase_probe.h"
#include "search/records.h"

namespace {

// One read of an EPD file: 255 characters and the NUL.
enum { EPD_LINE_SIZE = 256, EPD_FEN_FIELDS = 4 };

}  // namespace

CommandOutcome command_score(CommandCall*) {
  // Five men or fewer are the bitbases' business, when a library answers.
  if (print_bitbase_score(&game_block)) return COMMAND_GO_ON;
  print_message("score = %d\n", evaluate(&game_block));
  return COMMAND_GO_ON;
}

namespace {

// Joins the first four words of an EPD line, each with one blank after it,
// into fen (room for a whole line and the blanks). False for a line without
// words.
bool read_epd_fen(char* line, char* fen) {
  // A real line end is removed, and nothing else: a last line without one
  // keeps its last character.
  size_t length = strlen(line);
  if (length > 0 && line[length - 1] == '\n') line[--length] = '\0';
  if (length > 0 && line[length - 1] == '\r') line[--length] = '\0';
  // A 255-character line holds at most 128 words; the token list has room
  // for more than that.
  char* tokens[MAX_TOKENS];
  int count = tokenize_command(line, tokens);
  if (count == TOKENS_OVERFLOW || tokens[0] == nullptr) return false;
  fen[0] = '\0';
  for (int i = 0; i < EPD_FEN_FIELDS && tokens[i]; i++) {
    strcat(fen, tokens[i]);
    strcat(fen, " ");
  }
  return true;
}

}  // namespace

CommandOutcome command_runeval(CommandCall* call) {
  const char* name = take_argument(call);
  if (!name) {
    print_message("Error (missing argument): %s\n", "runeval");
    return COMMAND_GO_ON;
  }
  FILE* file = fopen(name, "r");
  if (!file) {
    print_message("epd file not found!\n");
    return COMMAND_GO_ON;
  }
  if (pv_style == 1) {
    print_message("\n\t\tNodes     Time      NPS      splits     bad\n\t\t=====     ====      ===      ======     ===\n");
  } else {
    print_message("******************************************\n");
  }
  char line[EPD_LINE_SIZE];
  char fen[EPD_LINE_SIZE + EPD_FEN_FIELDS + 1];
  int line_count = 0;
  // A longer line keeps its first 255 characters; the rest is dropped, not
  // read as a line of its own.
  while (read_whole_line(file, line, sizeof line) >= 0) {
    ++line_count;
    // An empty line is no position; a refused FEN was reported by set_fen.
    if (!read_epd_fen(line, fen) || !set_fen(&game_block, fen)) continue;
    int sc = evaluate(&game_block);
    mirror_board(&game_block);
    int sc1 = evaluate(&game_block);
    if (sc == sc1) {
      print_message("*%d* %d\n", line_count, sc);
    } else {
      print_message("*****WRONG RESULT*****\n");
      print_message("[ %s ] \nsc = %6d sc1 = %6d\n", fen, sc, sc1);
      print_message("**********************\n");
    }
  }
  set_start_position(&game_block);
  fclose(file);
  return COMMAND_GO_ON;
}
