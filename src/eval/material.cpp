// material.cpp - material balance and draw scaling.
//   balance terms ........... imbalance, bishop pair, pawn ending, bare king
//   rook-pawn fortress ...... rook_pawn_fortress
//   draw scaling ............ eval_material's second half, in a fixed order
#include "eval/material.h"

#include <cstdlib>

#include "board/lines.h"

namespace {

const u64 FILE_A_BB = 0x0101010101010101ULL;
const u64 FILE_H_BB = FILE_A_BB << 7;

inline int square_colour(int sq) { return (rank_of(sq) + file_of(sq)) & 1; }

inline int king_square(const SearchBlock* b, int side) { return b->piece_list[king_code(side)]->sq; }

// The rook pawns of `side` (all on the a-file or all on the h-file, alone or
// with one bishop of the wrong colour) cannot win when the defending king
// holds the corner or the knight's file in front of them, and no defending
// pawn there lets the king be driven off.
bool rook_pawn_fortress(const SearchBlock* b, int side) {
  const int other = side ^ 1;
  const u64 pawns = b->pawns_bb[side];
  int rook_file;
  if ((pawns & ~FILE_A_BB) == 0) {
    rook_file = 0;
  } else if ((pawns & ~FILE_H_BB) == 0) {
    rook_file = 7;
  } else {
    return false;
  }
  const int knight_file = rook_file == 0 ? 1 : 6;
  const int promotion = (side == WHITE ? 0x70 : 0x00) | rook_file;
  if (b->piece_count[side * 6 + BISHOP] == 1) {
    int bishop = b->piece_list[side * 6 + BISHOP]->sq;
    if (square_colour(bishop) == square_colour(promotion)) return false;
  }
  // The front pawn: highest rank for white, lowest for black.
  const int front = side == WHITE ? 63 - __builtin_clzll(pawns) : __builtin_ctzll(pawns);
  const int front_rank = front >> 3;
  const int k = king_square(b, other);
  bool king_holds = chebyshev_distance(k, promotion) <= 1;
  if (!king_holds && file_of(k) == knight_file) {
    king_holds = side == WHITE ? rank_of(k) > front_rank : rank_of(k) < front_rank;
  }
  if (!king_holds) return false;
  // No defending pawn on the knight's file between the front pawn's rank
  // and the defender's second rank.
  const int low = side == WHITE ? front_rank : 1;
  const int high = side == WHITE ? 6 : front_rank;
  const int enemy_pawn = pawn_code(other);
  for (int r = low; r <= high; r++) {
    if (b->board[r * 16 + knight_file] == enemy_pawn) return false;
  }
  return true;
}

inline void add_pair(ScorePair* s, int mg, int eg) { *s = sp_add(*s, make_score_pair(mg, eg)); }

}  // namespace

void eval_material(const SearchBlock* b, ScorePair* white, ScorePair* black, int* white_scale,
                   int* black_scale) {
  const int mw = b->piece_material[WHITE], mb = b->piece_material[BLACK];
  const int d = mw - mb;
  const int pw = b->piece_count[WPAWN], pb = b->piece_count[BPAWN];
  const int nw = b->piece_count[WKNIGHT], nb = b->piece_count[BKNIGHT];
  const int bw = b->piece_count[WBISHOP], bb = b->piece_count[BBISHOP];

  *white = b->piece_square_sum[WHITE];
  *black = b->piece_square_sum[BLACK];

  // A side a piece or more ahead is better off than the plain sum says:
  // trades favour it.
  if (d >= 5) {
    add_pair(white, 180, 180);
  } else if (d <= -5) {
    add_pair(black, 180, 180);
  } else if (d >= 3) {
    add_pair(white, 90, 67);
  } else if (d <= -3) {
    add_pair(black, 90, 67);
  } else {
    const int m = (nw + bw) - (nb + bb);
    if (m >= 2) {
      add_pair(white, 45, 45);
    } else if (m <= -2) {
      add_pair(black, 45, 45);
    } else if (d == 2) {
      add_pair(white, 45, 45);
    } else if (d == -2) {
      add_pair(black, 45, 45);
    }
  }

  // The bishop pair is worth most when no minor piece can stand against it.
  if (bw >= 2) {
    int v = bb ? 50 : (nb ? 70 : 80);
    add_pair(white, v, v);
  }
  if (bb >= 2) {
    int v = bw ? 50 : (nw ? 70 : 80);
    add_pair(black, v, v);
  }

  // In a pawn ending the extra pawn is usually decisive.
  if (mw + mb == 0) {
    if (pw > pb) add_pair(white, 0, 100);
    if (pb > pw) add_pair(black, 0, 100);
  }

  // Against a bare king the winning side drives it to the edge with its own
  // king close.
  const int king_distance = chebyshev_distance(king_square(b, WHITE), king_square(b, BLACK));
  if (pb == 0 && mb == 0 && mw > 4) add_pair(white, 0, 500 - 10 * king_distance);
  if (pw == 0 && mw == 0 && mb > 4) add_pair(black, 0, 500 - 10 * king_distance);

  // Draw scaling, each rule acting on what the rules before it left.
  // Without pawns a lone minor piece or two knights cannot mate.
  if (pw == 0 && (mw < 4 || (mw == 6 && nw == 2))) *white_scale = 0;
  if (pb == 0 && (mb < 4 || (mb == 6 && nb == 2))) *black_scale = 0;

  if ((mw == 0 || (mw == 3 && bw == 1)) && pw >= 1 && rook_pawn_fortress(b, WHITE)) *white_scale = 0;
  if ((mb == 0 || (mb == 3 && bb == 1)) && pb >= 1 && rook_pawn_fortress(b, BLACK)) *black_scale = 0;

  // Without pawns a small lead rarely wins.
  if (pw == 0 && d >= 0 && d <= 3) *white_scale /= (bw == 2 && nb == 1) ? 2 : 8;
  if (pb == 0 && -d >= 0 && -d <= 3) *black_scale /= (bb == 2 && nw == 1) ? 2 : 8;

  // One pawn and no lead in pieces: the defender can give a piece for it.
  if (pw == 1 && mw <= mb) *white_scale /= (mw == 3 || (mw == 6 && nw == 2) || mb - mw >= 3) ? 8 : 4;
  if (pb == 1 && mb <= mw) *black_scale /= (mb == 3 || (mb == 6 && nb == 2) || mw - mb >= 3) ? 8 : 4;

  // Bishops of opposite colours draw even a pawn or two down.
  if (mw + mb <= 16 && bw == 1 && bb == 1 && mw == mb && std::abs(pw - pb) <= 2 &&
      square_colour(b->piece_list[WBISHOP]->sq) != square_colour(b->piece_list[BBISHOP]->sq)) {
    if (mw + mb == 6) {
      if (pw >= pb) *white_scale /= 2;
      if (pb >= pw) *black_scale /= 2;
    } else {
      if (pw >= pb) *white_scale = *white_scale * 3 / 4;
      if (pb >= pw) *black_scale = *black_scale * 3 / 4;
    }
  }
}
