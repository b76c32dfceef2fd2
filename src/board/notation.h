// notation.h - move text: square names, coordinate text (e2e4, e7e8Q) for the
// protocol and the game record, long algebraic text (Ng1-f3, e7-e8=Q) for
// listings and thinking lines, standard algebraic text (Nbd7, O-O) read from
// PGN games, and the completion of user moves against the legal moves.
#pragma once

#include "board/position.h"
#include "board/types.h"

// Promotion kind by (letter - 'b') for the lower-case letters 'b'..'r'.
extern const int promo_by_letter[17];

enum { SQ_TEXT_SIZE = 3, COORD_TEXT_SIZE = 6, LAN_TEXT_SIZE = 9 };

// Writes the name of an sq88 square ("e4") into at least 3 bytes.
void sq_to_str(int sq, char* text);
// Reads a well-formed square name, stores it in *sq and returns it.
int str_to_sq(const char* text, int* sq);

// Coordinate text of a move into at least 6 bytes: e2e4, e7e8Q, e1g1.
void move_to_coord(Move m, char* text);
// Long algebraic text of a move into at least 9 bytes: Ng1-f3, f7xg8=N.
void move_to_lan(Move m, char* text);

// Reads coordinate text of any length into a partial word (from, to and the
// colourless promotion kind); stores it in *m and returns it, 0 when the text
// is malformed.
Move coord_to_move(Move* m, const char* text);

// Completes a partial word against the legal moves of the side to move. On
// success *m becomes the generated move; the position is left as it was.
bool complete_user_move(SearchBlock* b, Move* m);

// Prints the long algebraic text of every legal move, one a line.
void print_legal_moves(SearchBlock* b);

// Resolves standard algebraic text against the legal moves; on success stores
// the generated move in *m. The position and the text are left as they were.
bool parse_san_move(SearchBlock* b, Move* m, const char* text);
