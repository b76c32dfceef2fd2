// diagnostics.h - small printers for a move, a square, a piece, a bitboard,
// the game history and the ply stack, and the game record that "result"
// writes to the log.
#pragma once

#include "board/position.h"
#include "board/types.h"

// The square's name, no line end.
void print_square(int sq);
// The piece_chars letter of the code itself ('_' empty, 'Z' border).
void print_piece(int code);
// The long algebraic text of the move, no line end.
void print_move(Move m);
// Every field of a move word: from, to, mover, captured, promotion, and the
// en-passant and castling bits as masked values; no line end.
void print_move_fields(Move m);
// Eight lines of "1 "/"0 " from rank 8 down, then an empty line.
void print_bitboard(u64 bits);

// One line per history record of this game (from game_first_ply on), each
// numbered by its record index.
void print_history(const SearchBlock* b);
// One line per ply record below the current ply.
void print_ply_stack(const SearchBlock* b);

// The game record to the log only: the FEN of the game's first position and
// its moves in coordinate text, numbered from that FEN's move number ("N... "
// first when black moved first). The moves are read from the block's
// history, which stays as it was. Nothing happens without a log.
void print_pgn(const SearchBlock* b);
