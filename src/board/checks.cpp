// checks.cpp - quiet moves that give check, for the first plies of the
// quiescence search.
//
// Order: pawn pushes that check directly, pawn pushes that uncover a check,
// then knights, bishops, rooks, queens and the king in list order. A man
// that screens a check (stands between the enemy king and an own slider)
// checks with every move that leaves the line; other men only with moves
// onto squares from which they see the king. No captures, no promotions.
#include "board/attacks.h"
#include "board/lines.h"
#include "board/legality.h"
#include "board/movegen.h"

namespace {


// The squares from which a man of one kind would attack the king at k64,
// over the present occupancy (the mover still on its square): for a
// slider, the squares the same slider on k64 reaches.
template <int KIND>
inline u64 checking_squares(int k64, u64 occ) {
  if (KIND == KNIGHT) return knight_attacks[k64];
  if (KIND == BISHOP) return bishop_attacks_of(k64, occ);
  if (KIND == ROOK) return rook_attacks_of(k64, occ);
  return queen_attacks_of(k64, occ);
}

// Sliders of one code: every empty square of every ray, kept when the man
// screens a check or when the square sees the king. A man that screens
// nothing and reaches no checking square is passed over at once.
template <int KIND>
inline void add_slider_checks(const SearchBlock* b, Move* list, int& n, int code, const int* steps,
                              int count, int k) {
  const int* board = b->board;
  const u64 occ = b->occupied;
  const u64 checking = checking_squares<KIND>(sq64_of(k), occ) & ~occ;
  for (const PieceListNode* p = b->piece_list[code]; p; p = p->next) {
    int from = p->sq;
    bool screens = pin_direction(b, from, 1 - piece_side(code)) != 0;
    if (!screens && !(checking_squares<KIND>(sq64_of(from), occ) & checking)) continue;
    for (int i = 0; i < count; i++)
      for (int t = from + steps[i]; board[t] == EMPTY; t += steps[i])
        if (screens || (checking & sq_bit[t])) push_move(list, n, make_move_word(from, t, code));
  }
}

}  // namespace

void gen_quiet_checks(SearchBlock* b) {
  PlyRecord* rec = b->cur_ply_rec;
  Move* list = rec->moves;
  int n = rec->move_count;
  const int* board = b->board;
  int s = b->player, o = b->opponent;
  int k = b->piece_list[king_code(o)]->sq;
  int pawn = pawn_code(s), dir = pawn_dir[s];

  // A man of ours screens a check when the enemy king's own pin test on it
  // finds one of our sliders behind it.
  auto screen_line = [&](int sq) { return pin_direction(b, sq, o); };

  // Pawn pushes onto the two squares from which a pawn attacks the king:
  // a single push, or else a double push over an empty third rank.
  {
    int double_rank = s == WHITE ? 2 : 5;
    int targets[2] = {s == WHITE ? k - 15 : k + 15, s == WHITE ? k - 17 : k + 17};
    for (int i = 0; i < 2; i++) {
      int t = targets[i];
      if (board[t] != EMPTY) continue;
      int f = t - dir;
      if (board[f] == pawn) push_move(list, n, make_move_word(f, t, pawn));
      else if (board[f] == EMPTY && rank_of(f) == double_rank && board[f - dir] == pawn)
        push_move(list, n, make_move_word(f - dir, t, pawn));
    }
  }

  // Pawn pushes that open a line of ours onto the king.
  {
    int last_rank = s == WHITE ? 7 : 0, start_rank = s == WHITE ? 1 : 6;
    for (const PieceListNode* p = b->piece_list[pawn]; p; p = p->next) {
      int from = p->sq;
      int d = screen_line(from);
      // With the king straight ahead the push stays on the line.
      if (d == 0 || d == -dir) continue;
      int t = from + dir;
      if (board[t] != EMPTY || rank_of(t) == last_rank) continue;
      push_move(list, n, make_move_word(from, t, pawn));
      if (rank_of(from) == start_rank && board[t + dir] == EMPTY)
        push_move(list, n, make_move_word(from, t + dir, pawn));
    }
  }

  int knight = s * 6 + KNIGHT;
  const u64 knight_checks = checking_squares<KNIGHT>(sq64_of(k), b->occupied) & ~b->occupied;
  for (const PieceListNode* p = b->piece_list[knight]; p; p = p->next) {
    int from = p->sq;
    bool screens = screen_line(from) != 0;
    if (!screens && !(knight_attacks[sq64_of(from)] & knight_checks)) continue;
    for (int i = 0; i < 8; i++) {
      int t = from + KNIGHT_STEPS[i];
      if (board[t] == EMPTY && (screens || (knight_checks & sq_bit[t])))
        push_move(list, n, make_move_word(from, t, knight));
    }
  }

  add_slider_checks<BISHOP>(b, list, n, s * 6 + BISHOP, BISHOP_STEPS, 4, k);
  add_slider_checks<ROOK>(b, list, n, s * 6 + ROOK, ROOK_STEPS, 4, k);
  add_slider_checks<QUEEN>(b, list, n, s * 6 + QUEEN, KING_STEPS, 8, k);

  // The king checks only by uncovering, and only when it leaves the line.
  int own_king = king_code(s);
  int ks = b->piece_list[own_king]->sq;
  int d = screen_line(ks);
  if (d != 0) {
    for (int i = 0; i < 8; i++) {
      int step = KING_STEPS[i], t = ks + step;
      if (step == d || step == -d || board[t] != EMPTY) continue;
      push_move(list, n, make_move_word(ks, t, own_king));
    }
  }
  rec->move_count = n;
}
