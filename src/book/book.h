// book.h - the opening book as the search asks it.
#pragma once

#include "board/position.h"

// The book's move for the position of b, whose current ply record holds the
// legal moves of that position; 0 when the book has none. The position is
// unchanged on return.
Move probe_book(SearchBlock* b);
