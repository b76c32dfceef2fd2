// Book files for tests: written and read byte by byte here, apart from the
// engine's own reader and writer, so that a fault in the format shows; keys
// of the positions reached by moves; a scratch folder per test.
#pragma once

#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/notation.h"
#include "book/book.h"
#include "test_blocks.h"
#include "test_files.h"

struct RawBook {
  std::vector<BookEntry> white;
  std::vector<BookEntry> black;
  bool sound = false;  // the header fits the file
};

inline BookEntry book_entry(uint64_t key, int wins, int losses, int draws, int learn) {
  BookEntry e;
  e.key = key;
  e.wins = (uint16_t)wins;
  e.losses = (uint16_t)losses;
  e.draws = (uint16_t)draws;
  e.learn = (uint16_t)learn;
  return e;
}

// A table in key order, as a book holds it.
inline std::vector<BookEntry> sorted(std::vector<BookEntry> table) {
  std::sort(table.begin(), table.end(),
            [](const BookEntry& a, const BookEntry& b) { return a.key < b.key; });
  return table;
}

inline void append_le(std::string* bytes, uint64_t value, int count) {
  for (int i = 0; i < count; i++) bytes->push_back((char)(unsigned char)(value >> (8 * i)));
}

inline std::string raw_book_bytes(const std::vector<BookEntry>& white,
                                  const std::vector<BookEntry>& black) {
  std::string bytes;
  append_le(&bytes, white.size(), 4);
  append_le(&bytes, black.size(), 4);
  for (const std::vector<BookEntry>* table : {&white, &black}) {
    for (const BookEntry& e : *table) {
      append_le(&bytes, e.key, 8);
      append_le(&bytes, e.wins, 2);
      append_le(&bytes, e.losses, 2);
      append_le(&bytes, e.draws, 2);
      append_le(&bytes, e.learn, 2);
    }
  }
  return bytes;
}

inline void write_raw_book(const std::string& path, const std::vector<BookEntry>& white,
                           const std::vector<BookEntry>& black) {
  std::ofstream out(path, std::ios::binary);
  out << raw_book_bytes(white, black);
}

inline uint64_t read_le(const std::string& bytes, size_t at, int count) {
  uint64_t value = 0;
  for (int i = count - 1; i >= 0; i--) value = (value << 8) | (unsigned char)bytes[at + i];
  return value;
}

inline RawBook read_raw_book(const std::string& path) {
  RawBook book;
  std::string bytes = read_text_file(path);
  if (bytes.size() < 8) return book;
  uint64_t white = read_le(bytes, 0, 4), black = read_le(bytes, 4, 4);
  if (bytes.size() != 8 + 16 * (white + black)) return book;
  book.sound = true;
  for (uint64_t i = 0; i < white + black; i++) {
    size_t at = 8 + 16 * i;
    BookEntry e = book_entry(read_le(bytes, at, 8), (int)read_le(bytes, at + 8, 2),
                             (int)read_le(bytes, at + 10, 2), (int)read_le(bytes, at + 12, 2),
                             (int)read_le(bytes, at + 14, 2));
    (i < white ? book.white : book.black).push_back(e);
  }
  return book;
}

// Plays coordinate moves ("e2e4 e7e5") on b; each must be legal.
inline void play_moves(SearchBlock* b, const std::string& moves) {
  std::istringstream words(moves);
  std::string word;
  while (words >> word) {
    Move m = 0;
    ASSERT_TRUE(coord_to_move(&m, word.c_str()) && complete_user_move(b, &m)) << word;
    make_move(b, m);
  }
}

// hash_key of the position after the moves from the start position.
inline uint64_t key_after(const std::string& moves) {
  BlockPtr b = new_block();
  set_start_position(b.get());
  play_moves(b.get(), moves);
  return b->hash_key;
}

// A folder of its own for one test, removed with it.
struct ScratchDir {
  std::string path;
  ScratchDir() {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/kelvaro-book-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data())) path = name.data();
  }
  ~ScratchDir() {
    if (!path.empty()) {
      std::string command = "rm -rf '" + path + "'";
      if (system(command.c_str()) != 0) {
      }
    }
  }
  std::string file(const std::string& name) const { return path + "/" + name; }
};

inline std::string data_file(const std::string& name) {
  return std::string(KELVARO_TEST_DATA) + "/" + name;
}
