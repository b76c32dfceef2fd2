// legality.cpp - attack and legality tests on the 0x88 board.
//
//   is_attacked      pawns, knights, bishops, rooks, queens, king of a side
//   pin_direction    the line a shielding man must not leave
//   is_illegal_move  king steps, pinned men, the en-passant discoveries
//   is_valid_move    does a stored move still fit this position
//   is_passed_push   seventh-rank pushes and passed-pawn pushes
#include "board/legality.h"

#include <cstdlib>

#include "board/attacks.h"
#include "board/lines.h"

namespace {

enum { KING_BIT = 1, QUEEN_BIT = 2, ROOK_BIT = 4, BISHOP_BIT = 8, KNIGHT_BIT = 16 };

// Is some man of `side` on the list of `code` an attacker of sq along a clear line?
inline bool slider_list_attacks(const SearchBlock* b, int code, int bit, int sq) {
  for (const PieceListNode* n = b->piece_list[code]; n; n = n->next)
    if ((attacker_kinds[sq - n->sq] & bit) && line_clear(b, n->sq, sq)) return true;
  return false;
}

}  // namespace

bool is_attacked(const SearchBlock* b, int side, int sq) {
  if (side != WHITE && side != BLACK) return false;
  const int* board = b->board;
  // Pawns are the cheapest and most frequent attackers: test them first.
  if (side == WHITE) {
    if (board[sq - 17] == WPAWN || board[sq - 15] == WPAWN) return true;
  } else {
    if (board[sq + 17] == BPAWN || board[sq + 15] == BPAWN) return true;
  }
  int base = side * 6;
  for (const PieceListNode* n = b->piece_list[base + KNIGHT]; n; n = n->next)
    if (attacker_kinds[sq - n->sq] & KNIGHT_BIT) return true;
  if (slider_list_attacks(b, base + BISHOP, BISHOP_BIT, sq)) return true;
  if (slider_list_attacks(b, base + ROOK, ROOK_BIT, sq)) return true;
  if (slider_list_attacks(b, base + QUEEN, QUEEN_BIT, sq)) return true;
  return (attacker_kinds[sq - b->piece_list[base + KING]->sq] & KING_BIT) != 0;
}

int pin_direction(const SearchBlock* b, int sq, int side) {
  int k = b->piece_list[king_code(side)]->sq;
  int d = line_step[sq - k];
  if (d == 0 || !line_clear(b, sq, k)) return 0;
  return slider_behind(b, sq, d, 1 - side, k) >= 0 ? d : 0;
}

bool is_illegal_move(const SearchBlock* b, Move m) {
  // Castling squares were tested when the move was generated.
  if (m & CASTLE_FLAG) return false;
  int from = move_from(m), to = move_to(m);
  int s = b->player;
  if (move_piece(m) == king_code(s)) return is_attacked(b, b->opponent, to);
  int k = b->piece_list[king_code(s)]->sq;

  // A man leaving the line between its king and an enemy slider.
  int d = line_step[from - k];
  if (d != 0 && std::abs(d) != std::abs(line_step[to - from]) && line_clear(b, k, from) &&
      slider_behind(b, from, d, b->opponent, k) >= 0)
    return true;

  // En passant also removes the captured pawn.
  return (m & EP_FLAG) && en_passant_discovery(b, from, to, b->opponent, k) >= 0;
}

bool is_valid_move(const SearchBlock* b, Move m) {
  int from = move_from(m), to = move_to(m);
  if (off_board(from) || off_board(to) || from == to) return false;
  int piece = move_piece(m), captured = move_captured(m), promotion = move_promotion(m);
  if (piece < WKING || piece > BPAWN || captured > BPAWN || promotion > BPAWN) return false;
  int s = b->player;
  if (piece_side(piece) != s || b->board[from] != piece) return false;
  int kind = piece_kind[piece];
  int mask = piece_mask[piece];
  int dir = pawn_dir[s];

  if (captured == EMPTY) {
    if (b->board[to] != EMPTY) return false;
    if (kind == PAWN) {
      if (to == from + dir) return true;
      return to == from + 2 * dir && b->board[from + dir] == EMPTY;
    }
    if (!(m & CASTLE_FLAG)) {
      if (!(attacker_kinds[to - from] & mask)) return false;
      if (kind == KING || kind == KNIGHT) return true;
      return line_clear(b, from, to);
    }
    // Castling: only the four exact words are castling moves; the squares
    // the king stands on, crosses and lands on must be safe.
    int o = b->opponent;
    if (s == WHITE) {
      if (is_attacked(b, o, E1)) return false;
      if (m == CASTLE_WK)
        return (b->castle_rights & CASTLE_K) && b->board[F1] == EMPTY && b->board[G1] == EMPTY &&
               !is_attacked(b, o, F1) && !is_attacked(b, o, G1);
      if (m == CASTLE_WQ)
        return (b->castle_rights & CASTLE_Q) && b->board[B1] == EMPTY && b->board[C1] == EMPTY &&
               b->board[D1] == EMPTY && !is_attacked(b, o, C1) && !is_attacked(b, o, D1);
      return false;
    }
    if (is_attacked(b, o, E8)) return false;
    if (m == CASTLE_BK)
      return (b->castle_rights & CASTLE_k) && b->board[F8] == EMPTY && b->board[G8] == EMPTY &&
             !is_attacked(b, o, F8) && !is_attacked(b, o, G8);
    if (m == CASTLE_BQ)
      return (b->castle_rights & CASTLE_q) && b->board[B8] == EMPTY && b->board[C8] == EMPTY &&
             b->board[D8] == EMPTY && !is_attacked(b, o, C8) && !is_attacked(b, o, D8);
    return false;
  }

  if (kind == PAWN && to != from + dir + 1 && to != from + dir - 1) return false;
  if (!(m & EP_FLAG)) {
    if (b->board[to] != captured) return false;
    if (kind == PAWN) return true;
    if (!(attacker_kinds[to - from] & mask)) return false;
    if (kind == KING || kind == KNIGHT) return true;
    return line_clear(b, from, to);
  }
  return kind == PAWN && b->ep_square == to && b->board[to] == EMPTY &&
         b->board[to - dir] == pawn_code(b->opponent);
}

int is_passed_push(const SearchBlock* b, Move m, int mode) {
  int to = move_to(m);
  int r = rank_of(to), f = file_of(to);
  const int* board = b->board;
  if (b->opponent == WHITE) {
    if (r == 6) return 2;
    if (mode == 0 || (mode == 1 && r < 4) || r == 7) return 0;
    for (int rr = r + 1; rr <= 6; rr++) {
      int sq = rr * 16 + f;
      if (board[sq - 1] == BPAWN || board[sq] == BPAWN || board[sq + 1] == BPAWN) return 0;
    }
    return 1;
  }
  if (r == 1) return 2;
  if (mode == 0 || (mode == 1 && r > 3) || r == 0) return 0;
  for (int rr = r - 1; rr >= 1; rr--) {
    int sq = rr * 16 + f;
    if (board[sq - 1] == WPAWN || board[sq] == WPAWN || board[sq + 1] == WPAWN) return 0;
  }
  return 1;
}

bool leaves_king_safe(SearchBlock* b, Move m) {
  make_move(b, m);
  // The opponent is to move now; the mover's king must be out of reach.
  bool safe = !is_attacked(b, b->player, b->piece_list[king_code(b->opponent)]->sq);
  unmake_move(b);
  return safe;
}
