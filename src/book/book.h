// book.h - the opening book: the book file that stays open for the life of
// the process, probing it before a search and for the "book" command,
// building a book from a PGN file and merging two books.
//
// A book file is little-endian: the white record count W and the black
// record count B (uint32 each), then W white records and B black records of
// 16 bytes (BookEntry). A white record holds the hash_key of a position
// reached by a white move, a black one of a position reached by a black
// move; each table is sorted by key as an unsigned number, each key once.
#pragma once

#include <cstdint>
#include <cstdio>

#include "board/position.h"

struct BookEntry {
  uint64_t key;
  uint16_t wins;    // games won by the side that made the move
  uint16_t losses;  // games lost by that side
  uint16_t draws;
  uint16_t learn;  // 100 for a plain record, 0 for a move marked bad
};

enum {
  BOOK_HEADER_SIZE = 8,
  BOOK_RECORD_SIZE = 16,
  // The learn value of a record no annotation has touched.
  BOOK_PLAIN_LEARN = 100
};
// The top of every 16-bit counter: counts stop there.
const uint32_t BOOK_COUNTER_MAX = 65535;

// The file start-up opens in the working folder.
extern const char BOOK_FILE_NAME[];

// The open book (read-only), or null; its table sizes from the header.
extern FILE* book_file;
extern uint32_t book_white_count;
extern uint32_t book_black_count;
// Book use on or off: set when start-up opens a book, and by "book on/off".
extern int book_on;

// Start-up: opens BOOK_FILE_NAME and sets book_on when it is a sound book.
// Without the file nothing is printed; a damaged one is reported and not used.
void open_book();
// Opens the named book as the engine's book in place of any open one,
// leaving book_on as it is; false (no book open, reason printed unless the
// file is simply missing) when it cannot be used.
bool load_book_file(const char* name);
// After "build" or "merge" wrote `name`: when that is the book the engine
// reads, reads it anew so that probes see the new tables.
void reload_book_if_written(const char* name);

// Reads record number i (white records first) of a book file.
bool read_book_entry(FILE* file, int64_t i, BookEntry* entry);

// Probe work record, one per move of the list.
struct BookCandidate {
  uint64_t key;  // 0: not found
  uint16_t wins;
  uint16_t losses;
  uint16_t draws;
  uint16_t learn;
  Move move;
  int games;
};

// Looks up the position after each move of the current ply record's list,
// prints the statistics table and returns the chosen move, or 0 when the
// book has none. The position is unchanged on return.
Move probe_book(SearchBlock* b);

// The "book" command: probes the legal moves of b's position and prints the
// table; the chosen move is not played.
void show_book_moves(SearchBlock* b);

// Colour filter values of build_book: a move is recorded when its mover's
// side differs from the value.
enum { BOOK_KEEP_WHITE = 1, BOOK_KEEP_BLACK = 0, BOOK_KEEP_BOTH = 2 };

// Plays through the games of a PGN file on b and writes a book of the
// positions reached by the first half_plies - 1 half-moves of each game.
// size is the number of entries per table. True when the book was written.
bool build_book(SearchBlock* b, const char* pgn_name, const char* book_name, int size,
                int half_plies, int colour);

// -1, 0 or 1 as a's key is below, equal to or above b's (unsigned).
int compare_book_entries(const void* a, const void* b);

// Joins two books into a third, each input's learn values weighted.
void merge_books(const char* first_name, const char* second_name, const char* out_name,
                 double first_weight, double second_weight);
