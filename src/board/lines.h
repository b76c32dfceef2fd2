// lines.h - small pieces of board geometry shared by the move generators,
// the legality tests and make_move: the 0x88 step tables in generation
// order, the clear-line test, the walk to the slider behind a square, and
// the lines an en-passant capture opens.
#pragma once

#include <cstdlib>

#include "board/attacks.h"
#include "board/position.h"

// Step and ray orders; the order is the order in which moves are appended.
const int KNIGHT_STEPS[8] = {18, -18, 33, -33, 14, -14, -31, 31};
const int BISHOP_STEPS[4] = {17, -17, 15, -15};
const int ROOK_STEPS[4] = {16, -16, 1, -1};
const int KING_STEPS[8] = {17, -17, 15, -15, 16, -16, 1, -1};

// No man stands strictly between sq88 squares a and c.
inline bool line_clear(const SearchBlock* b, int a, int c) {
  return (between[sq64_of(a)][sq64_of(c)] & b->occupied) == 0;
}

// The first man met walking from `from` in steps of d, when it is a man of
// `side` able to attack k along that line: its square, else -1. The guard
// cells end every walk.
inline int slider_behind(const SearchBlock* b, int from, int d, int side, int k) {
  int t = from + d;
  while (b->board[t] == EMPTY) t += d;
  if (off_board(t)) return -1;
  int c = b->board[t];
  if (piece_side(c) != side) return -1;
  return (piece_mask[c] & attacker_kinds[t - k]) ? t : -1;
}

inline int chebyshev_distance(int a, int c) { return square_distance[a - c]; }

// An en-passant capture from -> to also empties the captured pawn's
// square; on the king's rank both pawns leave the line at once. Returns
// the square of the man of `side` whose line to king square k it opens
// that way, else -1.
inline int en_passant_discovery(const SearchBlock* b, int from, int to, int side, int k) {
  int c = to > from ? to - 16 : to + 16;
  int d = line_step[c - k];
  if (d == 0 || std::abs(d) == 16) return -1;
  int near_sq = c, far_sq = c;
  if (std::abs(d) == 1) {
    bool from_nearer = chebyshev_distance(from, k) < chebyshev_distance(c, k);
    near_sq = from_nearer ? from : c;
    far_sq = from_nearer ? c : from;
  }
  if (!line_clear(b, near_sq, k)) return -1;
  return slider_behind(b, far_sq, d, side, k);
}
