// trapped.cpp - minor pieces shut in by enemy pawns at the board's edge and
// rooks shut in by their own king: costs that mobility alone misses.
//   bishops ................. trapped_bishop (a7/h7 with b6/g6, a6/h6)
//   knights ................. trapped_knight (a7/h7, a8/h8)
//   king and rook ........... blocked_rook (middle game only)
#include "eval/eval_terms.h"

namespace {

// Squares written for white; for black the board is read flipped.
inline int at(const SearchBlock* b, int side, int sq) { return b->board[side == WHITE ? sq : sq ^ 0x70]; }
inline int flip(int side, int sq) { return side == WHITE ? sq : sq ^ 0x70; }
constexpr u64 bit_of(int sq88) { return 1ULL << (((sq88 >> 4) << 3) | (sq88 & 7)); }

int trapped_bishop(const SearchBlock* b, int side, int sq) {
  const int ep = pawn_code(side ^ 1);
  // White's view: sq as seen from white's side.
  const int s = flip(side, sq);
  int cost = 0;
  if ((s == A7 || (s == B8 && at(b, side, C7) == ep)) && at(b, side, B6) == ep)
    cost += at(b, side, C7) == ep ? 120 : 80;
  if ((s == H7 || (s == G8 && at(b, side, F7) == ep)) && at(b, side, G6) == ep)
    cost += at(b, side, F7) == ep ? 120 : 80;
  if (s == A6 && at(b, side, B5) == ep) cost += 50;
  if (s == H6 && at(b, side, G5) == ep) cost += 50;
  return cost;
}

int trapped_knight(const SearchBlock* b, int side, int sq) {
  const int ep = pawn_code(side ^ 1);
  const int s = flip(side, sq);
  int cost = 0;
  if (s == A7 && at(b, side, B7) == ep && (at(b, side, C6) == ep || at(b, side, A6) == ep)) cost += 50;
  if (s == H7 && at(b, side, G7) == ep && (at(b, side, F6) == ep || at(b, side, H6) == ep)) cost += 50;
  if (s == A8 && (at(b, side, A7) == ep || at(b, side, C7) == ep)) cost += 50;
  if (s == H8 && (at(b, side, H7) == ep || at(b, side, G7) == ep)) cost += 50;
  return cost;
}

// Written for white on its first rank; black's is the same on its own.
int blocked_rook(const SearchBlock* b, int side) {
  const int own_rook = rook_code(side);
  const int k = flip(side, b->piece_list[king_code(side)]->sq);
  int cost = 0;
  if ((k == F1 || k == G1) &&
      (at(b, side, H1) == own_rook || at(b, side, H2) == own_rook || at(b, side, G1) == own_rook))
    cost += 90;
  if ((k == C1 || k == B1) &&
      (at(b, side, A1) == own_rook || at(b, side, A2) == own_rook || at(b, side, B1) == own_rook))
    cost += 90;
  return cost;
}

}  // namespace

void eval_trapped_pieces(const SearchBlock* b, EvalTerms* e) {
  // The squares the tests above look at, from white's view: a piece
  // anywhere else costs nothing and is passed over at once, and a side
  // with no man on any of them at all is not looked at.
  constexpr u64 BISHOP_TRAPS = bit_of(A7) | bit_of(B8) | bit_of(H7) | bit_of(G8) | bit_of(A6) | bit_of(H6);
  constexpr u64 KNIGHT_TRAPS = bit_of(A7) | bit_of(H7) | bit_of(A8) | bit_of(H8);
  constexpr u64 ROOK_BLOCKING_KING = bit_of(F1) | bit_of(G1) | bit_of(C1) | bit_of(B1);
  for (int side = 0; side < 2; side++) {
    // Black's squares are white's with the ranks turned over.
    const u64 traps = BISHOP_TRAPS | KNIGHT_TRAPS;
    if (b->pieces_bb[side] & (side == WHITE ? traps : __builtin_bswap64(traps))) {
      int cost = 0;
      for (const PieceListNode* n = b->piece_list[side * 6 + BISHOP]; n; n = n->next)
        if (BISHOP_TRAPS & bit_of(flip(side, n->sq))) cost += trapped_bishop(b, side, n->sq);
      for (const PieceListNode* n = b->piece_list[side * 6 + KNIGHT]; n; n = n->next)
        if (KNIGHT_TRAPS & bit_of(flip(side, n->sq))) cost += trapped_knight(b, side, n->sq);
      add_both(e, side, -cost);
    }
    if (ROOK_BLOCKING_KING & bit_of(flip(side, b->piece_list[king_code(side)]->sq)))
      add_mg(e, side, -blocked_rook(b, side));
  }
}
