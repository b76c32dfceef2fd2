// rules.h - when a game or a line of play is over: the search's draw test,
// the game's result test with its result lines, and the move-tree counter.
#pragma once

#include "board/position.h"

enum GameResult { RESULT_NONE = 0, RESULT_WHITE_WINS = 1, RESULT_BLACK_WINS = 2, RESULT_DRAW = 3 };

// The search's rule: first repetition, or fifty moves unless the hundredth
// half-move gave check. Asked after a move was made.
bool is_draw(const SearchBlock* b);

// The game's rule: mate, stalemate, third occurrence, fifty moves,
// insufficient material. With print set, the result line is printed.
int check_game_result(SearchBlock* b, bool print);

// The deepest perft the ply stack allows; deeper walks are refused.
enum { MAX_PERFT_DEPTH = MAX_PLY - 2 };

// Leaf count of the legal move tree, walked with the search's own picker.
u64 perft(SearchBlock* b, int depth);
