// vorn_board.h - the library's own small board: a position of at most four
// men (kings included), attacks, legal moves and the moves taken back that
// the retrograde solver walks, and a position as FEN text.
#pragma once

#include <cstdint>

namespace vorn {

typedef uint64_t u64;

// Men are named by the engine's piece codes and stand on sq64 squares
// (a1 = 0, h8 = 63).
enum {
  W_KING = 1, W_QUEEN = 2, W_ROOK = 3, W_BISHOP = 4, W_KNIGHT = 5, W_PAWN = 6,
  B_KING = 7, B_QUEEN = 8, B_ROOK = 9, B_BISHOP = 10, B_KNIGHT = 11, B_PAWN = 12
};
enum { MAX_MEN = 4 };

inline int side_of(int code) { return code > 6; }
inline int kind_of(int code) { return code > 6 ? code - 6 : code; }
inline int flip_colour(int code) { return code > 6 ? code - 6 : code + 6; }

struct Man {
  int code;
  int sq;
};

// men[0] is the white king, men[1] the black king; the others follow.
struct Pos {
  int stm;
  int count;
  Man men[MAX_MEN];
};

// One move: the man that moves (index into men), where to, the man it
// takes (-1 for none) and the piece a pawn becomes (0 for none).
struct Move {
  int man;
  int to;
  int captured;
  int promotion;
};

enum { MAX_POS_MOVES = 128 };

void init_board_tables();

u64 occupied_of(const Pos& p);
// True when any man of side `by` attacks sq.
bool square_attacked(const Pos& p, int by, int sq);
// The side not to move is in check: the position cannot arise.
bool side_not_to_move_in_check(const Pos& p);
bool side_to_move_in_check(const Pos& p);

// The position after m: the captured man is removed, kings stay first.
Pos apply_move(const Pos& p, const Move& m);
// Legal moves of the side to move; returns their number.
int legal_moves(const Pos& p, Move* out);

// Positions one half-move earlier that lead to p by a move that neither
// captures nor promotes (the only moves that stay inside one endgame),
// and are legal themselves. Returns their number.
int unmoves(const Pos& p, Pos* out);

// Room for the FEN text of a position of MAX_MEN men and its NUL.
enum { POS_FEN_SIZE = 96 };
// Writes p as FEN text into out (POS_FEN_SIZE bytes): no castling, no en
// passant, move 1.
void pos_to_fen(const Pos& p, char* out);

}  // namespace vorn
