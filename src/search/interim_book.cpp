// interim_book.cpp - TEMPORARY stand-in for the opening book's probe while
// the book is built on another branch. Deleted when it is merged: the real
// definition then takes over.
#include "book/book.h"

Move probe_book(SearchBlock*) { return 0; }
