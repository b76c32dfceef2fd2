// types.h - the basic vocabulary of the engine: squares, piece codes, the
// move word, score pairs and the size limits of every record.
#pragma once

#include <cstdint>

#include "platform/platform.h"

typedef uint64_t u64;
typedef uint32_t Move;       // see the MOVE_* accessors below
typedef uint32_t ScorePair;  // middle game in the low half, end game in the high half
static_assert(sizeof(Move) == 4, "a move is one 32-bit word");
static_assert(sizeof(ScorePair) == 4, "a score pair is one 32-bit word");

// Limits of the data model.
enum {
  MAX_PLY = 64,
  MAX_MOVES = 256,
  MAX_HISTORY = 1024,
  BLOCKS_PER_THREAD = 16,
  MAX_THREADS = PLATFORM_MAX_THREADS,
  MAX_HOSTS = 128,
  MAX_BAD_CAPTURES = 64
};

// A game may grow only this far into the history stack: the rest stays free
// for a full search (and its null moves) above the last game move.
enum { MAX_GAME_PLY = MAX_HISTORY - 2 * MAX_PLY };

enum { WHITE = 0, BLACK = 1, NO_SIDE = 2 };

enum PieceCode {
  EMPTY = 0,
  WKING = 1, WQUEEN = 2, WROOK = 3, WBISHOP = 4, WKNIGHT = 5, WPAWN = 6,
  BKING = 7, BQUEEN = 8, BROOK = 9, BBISHOP = 10, BKNIGHT = 11, BPAWN = 12,
  BORDER = 13
};

enum PieceKind { KING = 1, QUEEN = 2, ROOK = 3, BISHOP = 4, KNIGHT = 5, PAWN = 6 };

extern const char piece_chars[];  // "_KQRBNPkqrbnpZ"
extern const char file_chars[];   // "abcdefgh"
extern const char rank_chars[];   // "12345678"

// Codes of one side's men: side s has king s*6+1 ... pawn (s+1)*6.
inline int king_code(int side) { return side * 6 + 1; }
inline int rook_code(int side) { return side * 6 + 3; }
inline int pawn_code(int side) { return (side + 1) * 6; }
inline int piece_side(int code) { return code > 6; }

// Square numberings: sq88 = rank*16 + file, sq64 = rank*8 + file.
inline int sq64_of(int sq88) { return ((sq88 >> 4) << 3) | (sq88 & 7); }
inline int sq88_of(int sq64) { return ((sq64 >> 3) << 4) | (sq64 & 7); }
inline int rank_of(int sq88) { return sq88 >> 4; }
inline int file_of(int sq88) { return sq88 & 7; }
inline bool off_board(int sq88) { return (sq88 & 0x88) != 0; }

enum Square88 {
  A1 = 0x00, B1, C1, D1, E1, F1, G1, H1,
  A2 = 0x10, B2, C2, D2, E2, F2, G2, H2,
  A3 = 0x20, B3, C3, D3, E3, F3, G3, H3,
  A4 = 0x30, B4, C4, D4, E4, F4, G4, H4,
  A5 = 0x40, B5, C5, D5, E5, F5, G5, H5,
  A6 = 0x50, B6, C6, D6, E6, F6, G6, H6,
  A7 = 0x60, B7, C7, D7, E7, F7, G7, H7,
  A8 = 0x70, B8, C8, D8, E8, F8, G8, H8
};

// The move word: from (0-7), to (8-15), mover (16-19), captured (20-23),
// promotion with colour (24-27), en passant (28), castling (29).
const Move EP_FLAG = 0x10000000u;
const Move CASTLE_FLAG = 0x20000000u;

inline int move_from(Move m) { return m & 0xFF; }
inline int move_to(Move m) { return (m >> 8) & 0xFF; }
inline int move_piece(Move m) { return (m >> 16) & 0xF; }
inline int move_captured(Move m) { return (m >> 20) & 0xF; }
inline int move_promotion(Move m) { return (m >> 24) & 0xF; }
inline Move make_move_word(int from, int to, int piece, int captured = 0, int promotion = 0) {
  return (Move)from | ((Move)to << 8) | ((Move)piece << 16) | ((Move)captured << 20) |
         ((Move)promotion << 24);
}

const Move CASTLE_WK = 0x20010604u;  // e1g1
const Move CASTLE_WQ = 0x20010204u;  // e1c1
const Move CASTLE_BK = 0x20077674u;  // e8g8
const Move CASTLE_BQ = 0x20077274u;  // e8c8

// Castling rights bits.
enum { CASTLE_K = 1, CASTLE_Q = 2, CASTLE_k = 4, CASTLE_q = 8 };

// ScorePair halves are added and subtracted on their own: no carry or borrow
// ever passes from one 16-bit half to the other.
inline ScorePair make_score_pair(int mg, int eg) {
  return (uint32_t)(uint16_t)mg | ((uint32_t)(uint16_t)eg << 16);
}
inline int sp_mg(ScorePair s) { return (int16_t)(uint16_t)(s & 0xFFFF); }
inline int sp_eg(ScorePair s) { return (int16_t)(uint16_t)(s >> 16); }
inline ScorePair sp_add(ScorePair a, ScorePair b) {
  return (uint32_t)(uint16_t)(a + b) | (((a >> 16) + (b >> 16)) << 16);
}
inline ScorePair sp_sub(ScorePair a, ScorePair b) {
  return (uint32_t)(uint16_t)(a - b) | (((a >> 16) - (b >> 16)) << 16);
}

// Scores.
enum { MATE_SCORE = 20000, NO_SCORE = -20000, UNITS_PER_PLY = 4 };
