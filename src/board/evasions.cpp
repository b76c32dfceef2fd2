// evasions.cpp - the legal replies to a check.
//
// The checkers are not searched for: the history record of the move that
// gave check names them. The replies come in a fixed order: king steps,
// pawn interpositions, pawn captures of the checker, en passant, then
// knights, bishops, rooks and queens (each: interpositions from the king
// outwards, then the capture). Pinned men never move. With two checkers
// only the king moves.
#include "board/attacks.h"
#include "board/lines.h"
#include "board/legality.h"
#include "board/movegen.h"

namespace {

// Marks "no check line": equals no step.
const int NO_LINE = -2;


inline bool is_slider(int code) { return (piece_mask[code] & 14) != 0; }


}  // namespace

void gen_evasions(SearchBlock* b) {
  PlyRecord* rec = b->cur_ply_rec;
  Move* list = rec->moves;
  int n = rec->move_count;
  const int* board = b->board;
  int s = b->player, o = b->opponent;
  int k = b->piece_list[king_code(s)]->sq;

  // Who gives check and along which lines, from the record of the last move.
  const HistoryRecord& r = b->hist_stack[b->hist_ply - 1];
  int c, l1 = NO_LINE, l2 = NO_LINE, checkers = 1;
  if (r.checks == CHECK_DIRECT || r.checks == CHECK_DIRECT + CHECK_DISCOVERED) {
    c = move_to(r.move);
    if (is_slider(board[c])) l1 = line_step[k - c];
    if (r.checks != CHECK_DIRECT) {
      l2 = line_step[k - r.rev_check];
      checkers = 2;
    }
  } else if (r.checks == CHECK_DISCOVERED) {
    c = r.rev_check;
    l1 = line_step[k - c];
  } else {
    c = move_from(r.move);
    l1 = line_step[k - c];
    l2 = line_step[k - r.rev_check];
    checkers = 2;
  }
  // A zero step is no line (a record that names a non-slider as the
  // discovering man); keep it from ever matching a king step or looping.
  if (l1 == 0) l1 = NO_LINE;
  if (l2 == 0) l2 = NO_LINE;

  // King steps: not onto attacked squares, and not along a check line away
  // from its slider (the king itself hides that square from is_attacked).
  for (int i = 0; i < 8; i++) {
    int step = KING_STEPS[i], t = k + step;
    if (off_board(t) || step == l2 || step == l1) continue;
    if (is_attacked(b, o, t)) continue;
    int code = board[t];
    if (code == EMPTY) push_move(list, n, make_move_word(k, t, king_code(s)));
    else if (code != BORDER && piece_side(code) == o) push_move(list, n, make_move_word(k, t, king_code(s), code));
  }
  if (checkers > 1) {
    rec->move_count = n;
    return;
  }

  int pawn = pawn_code(s), dir = pawn_dir[s];
  int cap = board[c];

  // Pawn pushes onto the squares between king and checking slider.
  if (l1 != NO_LINE) {
    int double_rank = s == WHITE ? 2 : 5;
    for (int q = k - l1; q != c && !off_board(q); q -= l1) {
      int f = q - dir;
      if (board[f] == pawn) {
        if (pin_direction(b, f, s) == 0) push_pawn_move(list, n, f, q, EMPTY, s);
      } else if (board[f] == EMPTY && rank_of(f) == double_rank && board[f - dir] == pawn) {
        if (pin_direction(b, f - dir, s) == 0) push_move(list, n, make_move_word(f - dir, q, pawn));
      }
    }
  }

  // Pawn captures of the checker.
  {
    int f1 = s == WHITE ? c - 17 : c + 17;
    int f2 = s == WHITE ? c - 15 : c + 15;
    if (board[f1] == pawn && pin_direction(b, f1, s) == 0) push_pawn_move(list, n, f1, c, cap, s);
    if (board[f2] == pawn && pin_direction(b, f2, s) == 0) push_pawn_move(list, n, f2, c, cap, s);
  }

  // En passant: when it takes the checker or lands on the check line, and
  // neither pawn's leaving uncovers another attack on the king.
  int ep = b->ep_square;
  if (ep != 0) {
    int p = ep - dir;
    int d = line_step[ep - k];
    bool resolves = p == c || (d != 0 && d + line_step[ep - c] == 0);
    if (resolves && pin_direction(b, p, s) == 0) {
      int f1 = s == WHITE ? ep - 17 : ep + 17;
      int f2 = s == WHITE ? ep - 15 : ep + 15;
      Move ep_word = EP_FLAG | ((Move)pawn << 16) | ((Move)pawn_code(o) << 20) | ((Move)ep << 8);
      if (board[f1] == pawn && pin_direction(b, f1, s) == 0) push_move(list, n, ep_word | (Move)f1);
      if (board[f2] == pawn && pin_direction(b, f2, s) == 0) push_move(list, n, ep_word | (Move)f2);
    }
  }

  // Pieces, kind by kind in list order: block first, then take.
  static const int KINDS[4] = {KNIGHT, BISHOP, ROOK, QUEEN};
  for (int i = 0; i < 4; i++) {
    int code = s * 6 + KINDS[i];
    int bit = piece_mask[code];
    bool slides = KINDS[i] != KNIGHT;
    for (const PieceListNode* node = b->piece_list[code]; node; node = node->next) {
      int f = node->sq;
      if (pin_direction(b, f, s) != 0) continue;
      if (l1 != NO_LINE) {
        for (int q = k - l1; q != c && !off_board(q); q -= l1)
          if ((attacker_kinds[f - q] & bit) && (!slides || line_clear(b, f, q)))
            push_move(list, n, make_move_word(f, q, code));
      }
      if ((attacker_kinds[f - c] & bit) && (!slides || line_clear(b, f, c)))
        push_move(list, n, make_move_word(f, c, code, cap));
    }
  }
  rec->move_count = n;
}
