// passers.cpp - passed pawns.
//   one passed file ......... score_passer (either colour) with the race
//   whole position .......... eval_passed_pawns: race result, king
//                             proximity, lone knight
#include "eval/passers.h"

#include <cstdlib>

#include "board/lines.h"

namespace {

const int king_file_proximity_bonus[8] = {0, 20, 60, 100, 140, 140, 140, 140};
// A race value no pawn reaches: promotion takes at most six moves plus the
// blockers and the move.
const int NO_RACE = 7;

inline int king_sq(const SearchBlock* b, int side) { return b->piece_list[king_code(side)]->sq; }

// The front pawn of `side` on passed file f, from its side's view; lowers
// *race to the moves it needs when the defender has no pieces and its king
// cannot catch it.
int score_passer(const SearchBlock* b, int side, int f, const PawnRanks own, int* race) {
  const int* board = b->board;
  const int other = side ^ 1;
  const int fwd = side == WHITE ? 16 : -16;
  const int mine = pawn_code(side);
  const int rank = side == WHITE ? last_bit_8[own[f]] : first_bit_8[own[f]];
  const int sq = rank * 16 + f;
  const int r = side == WHITE ? rank : 7 - rank;
  const int bonus = passed_pawn_bonus[r];
  const int own_king = king_sq(b, side), enemy_king = king_sq(b, other);
  const int enemy_material = b->piece_material[other];

  int v = (board[sq - 1] == mine || board[sq + 1] == mine) ? 2 * bonus : bonus;
  if (board[sq + fwd] != EMPTY) v -= bonus / 2;
  if (board[sq - fwd - 1] == mine || board[sq - fwd + 1] == mine) v += bonus / 4;

  const int enemy_king_files = std::abs(file_of(enemy_king) - f);
  const int own_king_near = 9 - chebyshev_distance(own_king, sq);
  if (enemy_material < 9) {
    v += (enemy_king_files * bonus) / 8 + (own_king_near * bonus) / 12;
    if (enemy_material == 0) {
      // The race: moves to promote, counting the move the other side may
      // have first, every man in the way, and the double step.
      const int promotion = (side == WHITE ? 0x70 : 0x00) | f;
      int m = 7 - r + (b->player == other ? 1 : 0);
      for (int s = sq + fwd;; s += fwd) {
        if (board[s] != EMPTY) m++;
        if (s == promotion) break;
      }
      if (r == 1 && board[sq + fwd] == EMPTY && board[sq + 2 * fwd] == EMPTY) m--;
      if (m < chebyshev_distance(enemy_king, promotion) && m < *race) *race = m;
    }
  } else {
    v += (own_king_near * bonus) / 16 + (enemy_king_files * bonus) / 12;
  }
  return v;
}

int span_of(int files) { return last_bit_8[files] - first_bit_8[files]; }

// Pawns on both wings stretch a lone knight; a passed one most of all.
int lone_knight_bonus(int files, bool passer) {
  const bool wide = span_of(files) >= 3;
  if (passer) return wide ? 50 : 25;
  return wide ? 25 : 12;
}

}  // namespace

int eval_passed_pawns(const SearchBlock* b, const PawnRanks white_ranks, const PawnRanks black_ranks,
                      int all_pawn_files) {
  const PawnRecord& rec = b->pawn_record;
  int sum[2] = {0, 0};
  int race[2] = {NO_RACE, NO_RACE};

  for (int f = 0; f < 8; f++) {
    if (rec.passer_files[WHITE] & file_bit[f]) sum[WHITE] += score_passer(b, WHITE, f, white_ranks, &race[WHITE]);
  }
  for (int f = 0; f < 8; f++) {
    if (rec.passer_files[BLACK] & file_bit[f]) sum[BLACK] += score_passer(b, BLACK, f, black_ranks, &race[BLACK]);
  }

  // The pawn that queens first, unanswered, decides.
  if (race[WHITE] < race[BLACK]) sum[WHITE] += 600;
  if (race[BLACK] < race[WHITE]) sum[BLACK] += 600;

  // With one side out of pieces the king nearer the pawns' centre wins them.
  // The centre is the mean pawn file itself (0..7), on the kings' scale.
  if (b->piece_material[WHITE] == 0 || b->piece_material[BLACK] == 0) {
    const int c = pawn_file_centre[all_pawn_files & 0xFF] - 1;
    const int w = 7 - std::abs(c - file_of(king_sq(b, WHITE)));
    const int k = 7 - std::abs(c - file_of(king_sq(b, BLACK)));
    if (w > k) {
      sum[WHITE] += king_file_proximity_bonus[w - k];
    } else {
      sum[BLACK] += king_file_proximity_bonus[k - w];
    }
  }

  for (int side = 0; side < 2; side++) {
    const int other = side ^ 1;
    if (rec.pawn_files[side] && b->piece_material[other] == 3 && b->piece_count[other * 6 + KNIGHT] == 1) {
      sum[side] += lone_knight_bonus(rec.pawn_files[side], rec.passer_files[side] != 0);
    }
  }
  return sum[WHITE] - sum[BLACK];
}
