// see.cpp - static exchange evaluation on the 0x88 board.
//
//   answer     when no enemy man can take back at all, the capture wins its
//              victim: bitboards tell this at once, without the lists
//   collect    every man that attacks the target (pawns, knights, sliders,
//              kings), leaving early when a cheap defender already proves
//              the capture losing
//   x-rays     sliders standing behind a capturer join as it is used up
//   swap       both sides recapture with their cheapest man in turn
//   resolve    walking back, either side may decline to go on capturing
#include "search/see.h"

#include "board/attacks.h"

namespace {

// One side's capturers: squares, how many, and the first one not yet used.
// Each man is listed at most once and the mover never, so a list can never
// hold more than the board's 64 squares, whatever the position holds.
struct AttackerList {
  int sq[64];
  int count;
  int head;
};

inline bool is_diagonal_step(int s) { return s == 15 || s == -15 || s == 17 || s == -17; }

// The first man met walking from `from` in steps of s, or -1 at the border.
inline int first_man(const int* board, int from, int s) {
  int a = from + s;
  while (board[a] == EMPTY) a += s;
  return board[a] == BORDER ? -1 : a;
}

// A slider standing at a that moves along step s joins its side's list.
inline void add_line_slider(const int* board, AttackerList* lists, int a, int s) {
  int c = board[a];
  int kind = piece_kind[c];
  bool fits = kind == QUEEN || (is_diagonal_step(s) ? kind == BISHOP : kind == ROOK);
  if (fits) {
    AttackerList& l = lists[piece_side(c)];
    l.sq[l.count++] = a;
  }
}

// Does a man of side `them` attack t over occupancy occ? Sliders are the
// first man of their kind on a line from t.
inline bool attacked_over(const SearchBlock* b, int t, int them, u64 occ) {
  const int* board = b->board;
  if (them == WHITE ? (board[t - 15] == WPAWN || board[t - 17] == WPAWN)
                    : (board[t + 15] == BPAWN || board[t + 17] == BPAWN))
    return true;
  const int t64 = sq64_of(t);
  const u64 theirs = b->pieces_bb[them];
  for (u64 a = (knight_attacks[t64] | king_attacks[t64]) & theirs; a; a &= a - 1) {
    const int sq = sq88_of(__builtin_ctzll(a));
    if (attacker_kinds[t - sq] & piece_mask[board[sq]]) return true;
  }
  for (u64 a = bishop_attacks_of(t64, occ) & theirs; a; a &= a - 1) {
    const int kind = piece_kind[board[sq88_of(__builtin_ctzll(a))]];
    if (kind == BISHOP || kind == QUEEN) return true;
  }
  for (u64 a = rook_attacks_of(t64, occ) & theirs; a; a &= a - 1) {
    const int kind = piece_kind[board[sq88_of(__builtin_ctzll(a))]];
    if (kind == ROOK || kind == QUEEN) return true;
  }
  return false;
}

}  // namespace

int static_exchange_eval(const SearchBlock* b, Move m) {
  const int* board = b->board;
  int t = move_to(m), f = move_from(m);
  int mover = move_piece(m);
  int V = see_value[move_captured(m)];
  int M = see_value[mover];

  // A king is never recaptured: its move is legal or not, which is tested
  // elsewhere.
  if (M > 1000) return V;

  int us = piece_side(mover), them = 1 - us;

  // The mover's own line opens behind it only for the side to move (see
  // the x-ray below); the lists would find nothing else of the enemy's.
  const u64 occ = us == b->player ? b->occupied & sq_bit[f + 8] : b->occupied;
  if (!attacked_over(b, t, them, occ)) return V;

  AttackerList lists[2];
  lists[0].count = lists[0].head = 0;
  lists[1].count = lists[1].head = 0;

  // Pawns first: a defending pawn is the cheapest proof that a dear
  // capturer is lost.
  static const int WHITE_PAWN_FROM[2] = {-15, -17};
  static const int BLACK_PAWN_FROM[2] = {17, 15};
  for (int i = 0; i < 2; i++) {
    int a = t + WHITE_PAWN_FROM[i];
    if (board[a] == WPAWN && a != f) {
      lists[WHITE].sq[lists[WHITE].count++] = a;
      if (them == WHITE && V - M + 100 < 0) return V - M + 100;
    }
  }
  for (int i = 0; i < 2; i++) {
    int a = t + BLACK_PAWN_FROM[i];
    if (board[a] == BPAWN && a != f) {
      lists[BLACK].sq[lists[BLACK].count++] = a;
      if (them == BLACK && V - M + 100 < 0) return V - M + 100;
    }
  }

  // Knights, white then black, in list order.
  for (int s = 0; s < 2; s++) {
    for (const PieceListNode* n = b->piece_list[s * 6 + KNIGHT]; n; n = n->next) {
      int a = n->sq;
      if (a == f || !(attacker_kinds[t - a] & 16)) continue;
      lists[s].sq[lists[s].count++] = a;
      if (s == them && V - M + 300 < 0) return V - M + 300;
    }
  }

  // The nearest man on each diagonal, then on each file and rank; the mover
  // itself is left out here and its x-ray is added below.
  static const int DIAGONALS[4] = {17, 15, -15, -17};
  for (int i = 0; i < 4; i++) {
    int a = first_man(board, t, DIAGONALS[i]);
    if (a < 0 || a == f) continue;
    int c = board[a], kind = piece_kind[c];
    if (kind != BISHOP && kind != QUEEN) continue;
    int s = piece_side(c);
    lists[s].sq[lists[s].count++] = a;
    if (s == them && kind == BISHOP && V - M + 300 < 0) return V - M + 300;
  }
  static const int STRAIGHTS[4] = {16, -16, 1, -1};
  for (int i = 0; i < 4; i++) {
    int a = first_man(board, t, STRAIGHTS[i]);
    if (a < 0 || a == f) continue;
    int c = board[a], kind = piece_kind[c];
    if (kind != ROOK && kind != QUEEN) continue;
    int s = piece_side(c);
    lists[s].sq[lists[s].count++] = a;
    if (s == them && kind == ROOK && V - M + 500 < 0) return V - M + 500;
  }

  // Kings last: they can only take the final man.
  for (int s = 0; s < 2; s++) {
    int a = b->piece_list[king_code(s)]->sq;
    if (a != f && (attacker_kinds[t - a] & 1)) lists[s].sq[lists[s].count++] = a;
  }

  // A slider behind the mover backs it up once the mover has gone in.
  if (us == b->player) {
    int s = line_step[f - t];
    if (s != 0) {
      int a = first_man(board, f, s);
      if (a >= 0) add_line_slider(board, lists, a, s);
    }
  }

  // Nothing of the enemy's can take back: the capture wins its victim.
  if (lists[them].count == 0) return V;

  // One entry per capture plus the first: at most 64 men take part.
  int gain[64];
  gain[0] = V;
  int d = 1;
  int current = M;
  int side = them;
  for (;;) {
    AttackerList& l = lists[side];
    if (l.head >= l.count) break;
    gain[d] = current - gain[d - 1];
    d++;

    // The cheapest man goes in next; the earlier listed one among equals.
    int best = l.head, best_value = see_value[board[l.sq[best]]];
    for (int i = l.head + 1; i < l.count; i++) {
      int v = see_value[board[l.sq[i]]];
      if (v < best_value) {
        best_value = v;
        best = i;
      }
    }
    int a = l.sq[best];
    l.sq[best] = l.sq[l.head];
    l.sq[l.head] = a;
    l.head++;
    current = best_value;

    // Its departure uncovers the next man on its line, of either side.
    int s = line_step[a - t];
    if (s != 0) {
      int x = first_man(board, a, s);
      if (x >= 0 && x != f) add_line_slider(board, lists, x, s);
    }
    side = 1 - side;
  }

  // Either side stops capturing where going on would cost it.
  for (int k = d - 2; k >= 0; k--) {
    if (-gain[k + 1] < gain[k]) gain[k] = -gain[k + 1];
  }
  return gain[0];
}
