// movegen.cpp - pseudo-legal captures and quiet moves, and the legal-move
// list for callers outside the search.
//
//   gen_captures     bitboards: pawn captures, queen pushes, en passant,
//                    knights, bishops, rooks, queens, king
//   gen_quiet_moves  0x88 walks: castling, knights, bishops, rooks, queens,
//                    king, pawn pushes with under-promotions and double steps
//   gen_all_moves    both, captures first
//   gen_legal_moves  all moves filtered by make, is_attacked, unmake
//
// The append order decides the search's tie-breaks: pieces of a kind come in
// piece-list order, bitboard targets lowest square first.
#include "board/movegen.h"

#include "board/attacks.h"
#include "board/lines.h"
#include "board/legality.h"

namespace {

const u64 FILE_A_BB = 0x0101010101010101ull;
const u64 FILE_H_BB = 0x8080808080808080ull;
const u64 RANK_1_BB = 0x00000000000000FFull;
const u64 RANK_7_BB = 0x00FF000000000000ull;


// Pawn captures onto a target set, lowest target first; the pawn stands at
// target + back.
inline void add_pawn_captures(const SearchBlock* b, Move* list, int& n, u64 targets, int back, int s) {
  while (targets) {
    int t = lowest_sq88(targets);
    push_pawn_move(list, n, t + back, t, b->board[t], s);
    targets &= sq_bit[t + 8];
  }
}

// Captures of every man of one code: targets from the tables, lowest first.
template <int KIND>
inline void add_piece_captures(const SearchBlock* b, Move* list, int& n, int code, u64 enemy, u64 occ) {
  for (const PieceListNode* p = b->piece_list[code]; p; p = p->next) {
    int from = p->sq, f64 = sq64_of(from);
    u64 targets;
    if (KIND == KNIGHT) targets = knight_attacks[f64];
    else if (KIND == BISHOP) targets = bishop_attacks_of(f64, occ);
    else if (KIND == ROOK) targets = rook_attacks_of(f64, occ);
    else if (KIND == QUEEN) targets = queen_attacks_of(f64, occ);
    else targets = king_attacks[f64];
    for (targets &= enemy; targets; ) {
      int t = lowest_sq88(targets);
      push_move(list, n, make_move_word(from, t, code, b->board[t]));
      targets &= sq_bit[t + 8];
    }
  }
}

// Non-captures of every man of one code along rays (slide) or single steps.
inline void add_quiet_steps(const SearchBlock* b, Move* list, int& n, int code, const int* steps,
                            int count, bool slide) {
  const int* board = b->board;
  for (const PieceListNode* p = b->piece_list[code]; p; p = p->next) {
    int from = p->sq;
    for (int i = 0; i < count; i++) {
      int d = steps[i];
      for (int t = from + d; board[t] == EMPTY; t += d) {
        push_move(list, n, make_move_word(from, t, code));
        if (!slide) break;
      }
    }
  }
}

}  // namespace

void gen_captures(SearchBlock* b) {
  PlyRecord* rec = b->cur_ply_rec;
  Move* list = rec->moves;
  int n = rec->move_count;
  int s = b->player, o = b->opponent;
  u64 enemy = b->pieces_bb[o] | b->pawns_bb[o];
  u64 occ = b->pieces_bb[0] | b->pieces_bb[1] | b->pawns_bb[0] | b->pawns_bb[1];
  u64 pawns = b->pawns_bb[s];
  int ep = b->ep_square;
  u64 targets;

  if (s == WHITE) {
    // Captures toward the a-file first: the pawn stands right of its target.
    add_pawn_captures(b, list, n, ((pawns & ~FILE_A_BB) << 7) & enemy, -15, s);
    add_pawn_captures(b, list, n, ((pawns & ~FILE_H_BB) << 9) & enemy, -17, s);
    // The queen promotion by push belongs with the captures: quiescence sees it.
    for (targets = ((pawns & RANK_7_BB) << 8) & ~occ; targets; ) {
      int t = lowest_sq88(targets);
      push_move(list, n, make_move_word(t - 16, t, WPAWN, EMPTY, WQUEEN));
      targets &= sq_bit[t + 8];
    }
    if (ep != 0) {
      if (b->board[ep - 17] == WPAWN) push_move(list, n, 0x10C60000u | (Move)(ep - 17) | ((Move)ep << 8));
      if (b->board[ep - 15] == WPAWN) push_move(list, n, 0x10C60000u | (Move)(ep - 15) | ((Move)ep << 8));
    }
  } else {
    // Black mirrors white: captures toward the h-file first.
    add_pawn_captures(b, list, n, ((pawns & ~FILE_H_BB) >> 7) & enemy, 15, s);
    add_pawn_captures(b, list, n, ((pawns & ~FILE_A_BB) >> 9) & enemy, 17, s);
    for (targets = (pawns >> 8) & RANK_1_BB & ~occ; targets; ) {
      int t = lowest_sq88(targets);
      push_move(list, n, make_move_word(t + 16, t, BPAWN, EMPTY, BQUEEN));
      targets &= sq_bit[t + 8];
    }
    if (ep != 0) {
      if (b->board[ep + 17] == BPAWN) push_move(list, n, 0x106C0000u | (Move)(ep + 17) | ((Move)ep << 8));
      if (b->board[ep + 15] == BPAWN) push_move(list, n, 0x106C0000u | (Move)(ep + 15) | ((Move)ep << 8));
    }
  }

  int base = s * 6;
  add_piece_captures<KNIGHT>(b, list, n, base + KNIGHT, enemy, occ);
  add_piece_captures<BISHOP>(b, list, n, base + BISHOP, enemy, occ);
  add_piece_captures<ROOK>(b, list, n, base + ROOK, enemy, occ);
  add_piece_captures<QUEEN>(b, list, n, base + QUEEN, enemy, occ);
  add_piece_captures<KING>(b, list, n, base + KING, enemy, occ);
  rec->move_count = n;
}

void gen_quiet_moves(SearchBlock* b) {
  PlyRecord* rec = b->cur_ply_rec;
  Move* list = rec->moves;
  int n = rec->move_count;
  const int* board = b->board;
  int s = b->player, o = b->opponent;
  int rights = b->castle_rights;

  // Castling is the one generated move whose squares are tested here: the
  // king may not castle out of, through or into check. A right implies the
  // king and rook stand at home (set-up drops rights that do not).
  if (s == WHITE) {
    if ((rights & (CASTLE_K | CASTLE_Q)) && !is_attacked(b, o, E1)) {
      if ((rights & CASTLE_K) && board[F1] == EMPTY && board[G1] == EMPTY && !is_attacked(b, o, F1) &&
          !is_attacked(b, o, G1))
        push_move(list, n, CASTLE_WK);
      if ((rights & CASTLE_Q) && board[B1] == EMPTY && board[C1] == EMPTY && board[D1] == EMPTY &&
          !is_attacked(b, o, C1) && !is_attacked(b, o, D1))
        push_move(list, n, CASTLE_WQ);
    }
  } else {
    if ((rights & (CASTLE_k | CASTLE_q)) && !is_attacked(b, o, E8)) {
      if ((rights & CASTLE_k) && board[F8] == EMPTY && board[G8] == EMPTY && !is_attacked(b, o, F8) &&
          !is_attacked(b, o, G8))
        push_move(list, n, CASTLE_BK);
      if ((rights & CASTLE_q) && board[B8] == EMPTY && board[C8] == EMPTY && board[D8] == EMPTY &&
          !is_attacked(b, o, C8) && !is_attacked(b, o, D8))
        push_move(list, n, CASTLE_BQ);
    }
  }

  int base = s * 6;
  add_quiet_steps(b, list, n, base + KNIGHT, KNIGHT_STEPS, 8, false);
  add_quiet_steps(b, list, n, base + BISHOP, BISHOP_STEPS, 4, true);
  add_quiet_steps(b, list, n, base + ROOK, ROOK_STEPS, 4, true);
  add_quiet_steps(b, list, n, base + QUEEN, KING_STEPS, 8, true);
  add_quiet_steps(b, list, n, base + KING, KING_STEPS, 8, false);

  // Pawn pushes: under-promotions here, the queen promotion is a "capture".
  int pawn = pawn_code(s), dir = pawn_dir[s];
  int last_rank = s == WHITE ? 7 : 0, start_rank = s == WHITE ? 1 : 6;
  for (const PieceListNode* p = b->piece_list[pawn]; p; p = p->next) {
    int from = p->sq, t = from + dir;
    if (board[t] != EMPTY) continue;
    if (rank_of(t) == last_rank) {
      push_move(list, n, make_move_word(from, t, pawn, EMPTY, base + KNIGHT));
      push_move(list, n, make_move_word(from, t, pawn, EMPTY, base + ROOK));
      push_move(list, n, make_move_word(from, t, pawn, EMPTY, base + BISHOP));
    } else {
      push_move(list, n, make_move_word(from, t, pawn));
      if (rank_of(from) == start_rank && board[t + dir] == EMPTY)
        push_move(list, n, make_move_word(from, t + dir, pawn));
    }
  }
  rec->move_count = n;
}

void gen_all_moves(SearchBlock* b) {
  gen_captures(b);
  gen_quiet_moves(b);
}

int gen_legal_moves(SearchBlock* b, Move* out) {
  PlyRecord* rec = b->cur_ply_rec;
  rec->move_count = 0;
  gen_all_moves(b);
  int count = 0;
  for (int i = 0; i < rec->move_count; i++) {
    Move m = rec->moves[i];
    if (leaves_king_safe(b, m)) out[count++] = m;
  }
  return count;
}
