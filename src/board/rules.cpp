// rules.cpp - the two draw rules (the search's and the game's), the game
// result with its exact lines, and perft on the block's explicit ply stack.
#include "board/rules.h"

#include "board/legality.h"
#include "board/movegen.h"
#include "platform/output.h"
#include "search/picker.h"

namespace {

// The lowest history index a repetition scan may look at: the position
// after the last capture or pawn move, and never below the game's first ply.
inline int scan_floor(const SearchBlock* b) {
  int floor = b->hist_ply - b->fifty;
  if (floor < b->game_first_ply) floor = b->game_first_ply;
  return floor < 0 ? 0 : floor;
}

}  // namespace

bool is_draw(const SearchBlock* b) {
  if (b->fifty > 100) return true;
  if (b->fifty == 100 && b->hist_stack[b->hist_ply - 1].checks == 0) return true;
  for (int i = b->hist_ply - 2, floor = scan_floor(b); i >= floor; i -= 2)
    if (b->hist_stack[i].hash_key == b->hash_key) return true;
  return false;
}

int check_game_result(SearchBlock* b, bool print) {
  PlyRecord* rec = b->cur_ply_rec;
  rec->move_count = 0;
  gen_captures(b);
  gen_quiet_moves(b);
  bool has_legal_move = false;
  for (int i = 0; i < rec->move_count && !has_legal_move; i++)
    has_legal_move = leaves_king_safe(b, rec->moves[i]);

  int result = RESULT_NONE;
  const char* line = nullptr;
  if (!has_legal_move) {
    if (!in_check(b)) {
      result = RESULT_DRAW, line = "1/2-1/2 {Stalemate}\n";
    } else if (b->player == WHITE) {
      result = RESULT_BLACK_WINS, line = "0-1 {Black mates}\n";
    } else {
      result = RESULT_WHITE_WINS, line = "1-0 {White mates}\n";
    }
  } else {
    int repeats = 0;
    for (int i = b->hist_ply - 2, floor = scan_floor(b); i >= floor; i -= 2)
      if (b->hist_stack[i].hash_key == b->hash_key) repeats++;
    if (repeats >= 2) {
      result = RESULT_DRAW, line = "1/2-1/2 {Draw by repetition}\n";
    } else if (b->fifty >= 100) {
      result = RESULT_DRAW, line = "1/2-1/2 {Draw by fifty move rule}\n";
    } else if (b->pawn_count[0] + b->pawn_count[1] == 0 &&
               b->piece_material[0] + b->piece_material[1] <= 3) {
      result = RESULT_DRAW, line = "1/2-1/2 {Draw by insufficent material}\n";
    }
  }
  if (print && line) print_message("%s", line);
  return result;
}

u64 perft(SearchBlock* b, int depth) {
  const int start = b->ply;
  b->nodes = 0;
  b->cur_ply_rec->depth = depth;
  b->cur_ply_rec->gen_phase = 0;
  b->cur_ply_rec->hash_move = b->cur_ply_rec->killer1 = b->cur_ply_rec->killer2 = 0;
  for (;;) {
    Move m = next_search_move(b);
    if (m) {
      make_move(b, m);
      b->ply++;
      PlyRecord* child = ++b->cur_ply_rec;
      child->gen_phase = 0;
      // No hash move or killers: the picker then hands out each legal move
      // exactly once.
      child->hash_move = child->killer1 = child->killer2 = 0;
      child->depth = (child - 1)->depth - 1;
      if (child->depth <= 0) {
        b->nodes++;
      } else if (b->ply > MAX_PLY - 2) {
        // The stack ends here; nothing deeper is expanded.
      } else {
        if (b->ply == 1) print_message(".");
        continue;
      }
    }
    // Back up: the move just counted, or a ply whose moves are exhausted.
    if (b->ply == start) return b->nodes;
    b->cur_ply_rec--;
    b->ply--;
    unmake_move(b);
  }
}
