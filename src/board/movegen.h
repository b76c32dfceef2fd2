// movegen.h - the move generators. Each appends Move words to the list of the
// current ply record (cur_ply_rec->moves from move_count on) and raises
// move_count; none changes the position, and none writes past MAX_MOVES.
#pragma once

#include "board/position.h"

// Captures, en-passant captures and queen promotions by push (pseudo-legal).
void gen_captures(SearchBlock* b);
// Castling (tested), other piece moves, pawn pushes and under-promotions by
// push (pseudo-legal).
void gen_quiet_moves(SearchBlock* b);
// gen_captures, then gen_quiet_moves, into the same list.
void gen_all_moves(SearchBlock* b);
// The legal replies of a side in check (the last history record says how).
void gen_evasions(SearchBlock* b);
// Quiet non-promoting moves that give check directly or by uncovering a line
// (pseudo-legal; a few pawn pushes along the king's own file give none).
void gen_quiet_checks(SearchBlock* b);

// Generates all moves into the current ply record (move_count reset to 0)
// and copies to `out` (room for MAX_MOVES; may be cur_ply_rec->moves) those
// after which the mover's king is not attacked, in generation order. Returns
// their number. Only cur_ply_rec is used as scratch.
int gen_legal_moves(SearchBlock* b, Move* out);

// Appends m to a move list of MAX_MOVES unless it is full. The bound can only
// be reached by set-up positions with absurd material; real lists stay far
// below it, so a full list drops the surplus rather than overrun.
inline void push_move(Move* list, int& n, Move m) {
  if (n < MAX_MOVES) list[n++] = m;
}

// A pawn move of side s onto `to`: on the last rank the four promotions
// (queen, knight, rook, bishop), else the one move.
inline void push_pawn_move(Move* list, int& n, int from, int to, int cap, int s) {
  int pawn = pawn_code(s);
  if ((s == WHITE && to >= A8) || (s == BLACK && to <= H1)) {
    int base = s * 6;
    push_move(list, n, make_move_word(from, to, pawn, cap, base + QUEEN));
    push_move(list, n, make_move_word(from, to, pawn, cap, base + KNIGHT));
    push_move(list, n, make_move_word(from, to, pawn, cap, base + ROOK));
    push_move(list, n, make_move_word(from, to, pawn, cap, base + BISHOP));
  } else {
    push_move(list, n, make_move_word(from, to, pawn, cap));
  }
}
