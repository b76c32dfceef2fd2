// game_loop.cpp - playing and analysing.
//   the running search ..... search_running, search_game_position,
//                            running_search_is_moot, stop_search_for_exit
//   think loop ............. the engine's move, resign, draw offer, result
//   pondering .............. choosing the ponder move, the ponder search,
//                            answer_opponent_move (hit and miss)
//   analysis loop .......... run_analysis_loop

#include "driver/game_loop.h"

#include "board/movegen.h"
#include "board/notation.h"
#include "board/position.h"
#include "board/rules.h"
#include "driver/commands_hash.h"
#include "driver/startup.h"
#include "driver/startup_hooks.h"
#include "platform/output.h"
#include "platform/platform.h"
#include "search/records.h"
#include "search/think.h"
#include "search/time_control.h"


namespace {

// The game position the running search serves (game_block when it began)
// and the root it searches (the same, or one predicted move further).
u64 served_key = 0;
int served_ply = 0;
u64 root_key = 0;
int root_ply = 0;

// The resign rule counts this many bad searches in a row.
const int RESIGN_AFTER = 3;
// How long "quit" waits for worker threads to leave their blocks.
const int EXIT_WAIT_MS = 1000;

Move run_search(int kind, Move predicted) {
  copy_block_state(main_block, &game_block);
  served_key = game_block.hash_key;
  served_ply = game_block.hist_ply;
  if (predicted) make_move(main_block, predicted);
  root_key = main_block->hash_key;
  root_ply = main_block->hist_ply;
  search_running = kind;
  Move m = think(main_block);
  search_running = SEARCH_NONE;
  // Size changes asked for during the search wait until nothing uses the
  // tables and thread records they replace.
  apply_pending_resizes();
  return m;
}

bool is_legal_in_game(Move m) {
  if (!m) return false;
  Move legal[MAX_MOVES];
  int count = gen_legal_moves(&game_block, legal);
  for (int i = 0; i < count; i++) {
    if (legal[i] == m) return true;
  }
  return false;
}

// A found move is played only in the position it was found for, and only
// when it is legal there.
bool move_fits_game(Move m) {
  return m != 0 && game_result == RESULT_NONE && game_block.player == engine_side &&
         game_block.hash_key == root_key && game_block.hist_ply == root_ply && is_legal_in_game(m);
}

// The engine ponders only while the game goes on, it plays the side that
// moves after the opponent, no analysis is asked for, and the predicted
// move is legal in the game as it stands.
bool ponder_move_fits_game(Move p) {
  return p != 0 && game_result == RESULT_NONE && !analysis_mode &&
         engine_side == game_block.opponent && is_legal_in_game(p);
}

// The resign rule: only searches that scored the position count, and a
// move that is not sent is not kept made.
bool resigns_now() {
  if (!root_score_fresh) return false;
  if (last_root_score < -resign_value) {
    resign_count++;
    return resign_count == RESIGN_AFTER;
  }
  resign_count = 0;
  return false;
}

void send_move(Move m) {
  char coord[COORD_TEXT_SIZE];
  move_to_coord(m, coord);
  print_log("<%012d>", ms_since(start_time));
  print_message("move %s\n", coord);
}

// The opponent's likely reply: the second move of the principal variation,
// or, when the search left none, the move a short search finds for them.
// 0 when there is none, or when the opponent's move arrived meanwhile.
Move choose_ponder_move() {
  const PlyRecord* r = main_block->ply_stack;
  if (r->pv_length <= 1) {
    print_message("Pondering for opponent's move ...\n");
    Move p = run_search(SEARCH_PONDER_MOVE, 0);
    if (!time_control.ponder_move_search) return 0;
    // A nested command may have set up another position meanwhile.
    if (game_block.hash_key != root_key || game_block.hist_ply != root_ply) return 0;
    return p;
  }
  // A line cut short by the table may hold a move that does not fit.
  return is_legal_in_game(r->pv[1]) ? r->pv[1] : 0;
}

}  // namespace

Move search_game_position(int kind) { return run_search(kind, 0); }

bool running_search_is_moot() {
  int kind = search_running;
  if (kind == SEARCH_NONE) return false;
  if (game_block.hash_key != served_key || game_block.hist_ply != served_ply) return true;
  if (kind == SEARCH_ANALYSIS || kind == SEARCH_TOOL) return false;
  if (game_result != RESULT_NONE) return true;
  if (kind == SEARCH_OWN) return engine_side != game_block.player;
  // Pondering serves the side that moves after the opponent, and gives way
  // to an analysis asked for meanwhile.
  return analysis_mode || engine_side != game_block.opponent;
}

void stop_search_for_exit() {
  if (search_running == SEARCH_NONE) return;
  abort_search = 1;
  // Workers see the stop at their next node and go back to waiting; they
  // are put to rest before the process ends under them.
  int count = thread_count;
  int waited = 0;
  while (ready_thread_count < count - 1 && waited < EXIT_WAIT_MS) {
    platform_sleep_us(1000);
    waited++;
  }
  for (int i = 1; i < count; i++) thread_records[i]->state = THREAD_SLEEPING;
}

CommandOutcome run_think_loop() {
  for (;;) {
    game_result = check_game_result(&game_block, true);
    if (game_result != RESULT_NONE) return COMMAND_GO_ON;
    Move m = run_search(SEARCH_OWN, 0);

    // A ponder hit comes back here with the move of the ponder search.
    for (;;) {
      if (!move_fits_game(m)) return COMMAND_GO_ON;
      if (resigns_now()) {
        print_message("resign\n");
        return COMMAND_GO_ON;
      }
      make_move(&game_block, m);
      game_result = check_game_result(&game_block, false);
      if (game_result == RESULT_DRAW) print_message("offer draw\n");
      send_move(m);
      if (game_result != RESULT_NONE) {
        check_game_result(&game_block, true);
        return COMMAND_GO_ON;
      }
      // After the end of input nobody will answer: no search on their time.
      if (!ponder_on || input_at_end || analysis_mode) break;

      time_control.ponder_move_search = 1;
      Move p = choose_ponder_move();
      if (!time_control.ponder_move_search) break;  // their move came: think on it
      if (!ponder_move_fits_game(p) || input_at_end) {
        time_control.ponder_move_search = 0;
        break;
      }
      char lan[LAN_TEXT_SIZE];
      move_to_lan(p, lan);
      print_message("pondering after move [%s]\n", lan);
      time_control.pondering = 1;
      ponder_move = p;
      m = run_search(SEARCH_PONDER, p);
      // A hit turned the ponder search into the engine's own: play its move.
      if (!time_control.pondering) continue;
      // A miss (the opponent's real move is on the board), or the search
      // ended without the opponent's move.
      time_control.pondering = 0;
      time_control.ponder_move_search = 0;
      break;
    }
    // Whatever stopped the search may have asked for something else: "go"
    // for the side to move, or "analyze". Otherwise the engine waits for the
    // opponent's move at the top level.
    if (analysis_mode) return game_result == RESULT_NONE ? run_analysis_loop() : COMMAND_GO_ON;
    if (game_block.player != engine_side) return COMMAND_GO_ON;
  }
}

CommandOutcome answer_opponent_move(Move m) {
  time_control.ponder_move_search = 0;
  // The search for a ponder move is over once the move it predicts is known.
  if (!time_control.pondering) return COMMAND_RETURN_FALSE;
  if (m == 0 || m != ponder_move) {
    print_message("ponder miss\n");
    return COMMAND_RETURN_FALSE;
  }
  print_message("ponder hit\n");
  time_control.pondering = 0;
  // From now on the search serves the game as it stands, under the clock.
  search_running = SEARCH_OWN;
  served_key = game_block.hash_key;
  served_ply = game_block.hist_ply;
  set_move_time(&time_control, game_block.hist_ply);
  time_control.target_time += ms_since(search_start_ms) / 2;
  return COMMAND_RETURN_TRUE;
}

CommandOutcome run_analysis_loop() {
  do {
    time_control.pondering = 1;
    run_search(SEARCH_ANALYSIS, 0);
    time_control.pondering = 0;
    // Nobody is left to read the analysis: end as the main loop does.
    if (input_at_end) return COMMAND_RETURN_FALSE;
    if (!abort_search) {
      abort_search = 1;
      return COMMAND_RETURN_TRUE;
    }
  } while (analysis_mode);
  return COMMAND_GO_ON;
}
