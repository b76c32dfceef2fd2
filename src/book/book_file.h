// book_file.h - the book file's bytes: records and header in little-endian
// form, the check that a header fits its file, counters that stop at their
// top, and the writer that builds a book beside its final name and puts it
// in place only when every byte is written.
#pragma once

#include <cstdint>
#include <cstdio>

#include "book/book.h"

void encode_book_entry(const BookEntry* entry, unsigned char* bytes);
void decode_book_entry(const unsigned char* bytes, BookEntry* entry);

// Reads the header of an open book and checks that the file holds exactly
// the records it announces. False with a one-line reason in `reason`
// (room for 160 characters) when it does not.
bool read_book_header(FILE* file, uint32_t* white, uint32_t* black, char* reason, int size);

// 16-bit counters stop at 65535 instead of wrapping.
inline uint16_t add_counter(uint16_t a, uint32_t b) {
  uint32_t sum = (uint32_t)a + b;
  return (uint16_t)(sum > BOOK_COUNTER_MAX ? BOOK_COUNTER_MAX : sum);
}
// A weighted learn value, truncated toward zero and held to 0..65535.
uint16_t clamp_learn(double value);

// Whether two names are the same existing file (or the same text).
bool same_book_file(const char* a, const char* b);

// A book being written: a temporary file in the final file's folder that
// replaces the final file only once it is complete.
struct BookWriter {
  FILE* file;
  char final_name[1024];
  char temp_name[1040];
  int error;  // errno of the first failure, 0 while all went well
  uint32_t written;
};

// Creates the temporary file and reserves the header. False, with the
// reason printed, when it cannot be created.
bool book_writer_open(BookWriter* w, const char* name);
void book_writer_put(BookWriter* w, const BookEntry* entry);
// Writes the header, closes the file and puts it in place of the final
// name. False, with the reason printed and no file left behind, when any
// write failed; the earlier file of that name is then untouched.
bool book_writer_finish(BookWriter* w, uint32_t white, uint32_t black);
// Drops an unfinished book.
void book_writer_abandon(BookWriter* w);
