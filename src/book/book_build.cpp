// book_build.cpp - building a book from the games of a PGN file.
//   tables .................. BuildTables, find_entry (the key index), record_move
//   tags and tokens ......... result_of_tag, annotation_factor, is_passed_over
//   the build ............... build_book, report_pgn_failure, write_built_book
//   sorting ................. compare_book_entries

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "board/notation.h"
#include "book/book.h"
#include "book/book_file.h"
#include "book/pgn_reader.h"
#include "platform/output.h"

static const char START_FEN[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Result codes of a game as its Result tag gives them.
enum { GAME_NO_RESULT = 0, GAME_WHITE_WON = 1, GAME_BLACK_WON = 2, GAME_DRAWN = 3 };

int compare_book_entries(const void* a, const void* b) {
  uint64_t x = ((const BookEntry*)a)->key, y = ((const BookEntry*)b)->key;
  return x < y ? -1 : (x > y ? 1 : 0);
}

// ---------------------------------------------------------------------------
// Tables

// One table per side of `size` entries each; an entry is filled when it is
// first used, so a generous size costs no more than the address space.
// Beside each table an index finds a key's entry: open addressing over a
// power of two of slots, each 0 (free) or an entry number plus one, kept
// at most half full by doubling as the table fills. The entries themselves
// stay in the order they came, so the book is the same as without it.
struct BuildTables {
  BookEntry* entries[2];
  int count[2];
  int size;
  uint32_t* index[2];
  uint32_t index_slots[2];
};

enum { FIRST_INDEX_SLOTS = 1024 };

// Outcomes of record_move.
enum { RECORDED = 0, TABLE_FULL = 1, INDEX_NO_MEMORY = 2 };

static bool alloc_tables(BuildTables* t, int size) {
  t->size = size < 0 ? 0 : size;
  t->count[0] = t->count[1] = 0;
  size_t bytes = (size_t)(t->size > 0 ? t->size : 1) * sizeof(BookEntry);
  for (int side = 0; side < 2; side++) {
    t->entries[side] = (BookEntry*)malloc(bytes);
    t->index[side] = (uint32_t*)calloc(FIRST_INDEX_SLOTS, sizeof(uint32_t));
    t->index_slots[side] = FIRST_INDEX_SLOTS;
  }
  if (t->entries[0] && t->entries[1] && t->index[0] && t->index[1]) return true;
  for (int side = 0; side < 2; side++) {
    free(t->entries[side]);
    free(t->index[side]);
    t->entries[side] = nullptr;
    t->index[side] = nullptr;
  }
  return false;
}

static void free_tables(BuildTables* t) {
  for (int side = 0; side < 2; side++) {
    free(t->entries[side]);
    free(t->index[side]);
    t->entries[side] = nullptr;
    t->index[side] = nullptr;
  }
}

// The first slot of a key; the keys are random bits already, so folding
// the halves is mixing enough.
static uint32_t home_slot(uint64_t key, uint32_t slots) {
  return (uint32_t)(key ^ (key >> 32)) & (slots - 1);
}

// The slot that holds the key's entry, or the free slot where it belongs.
static uint32_t find_slot(const BuildTables* t, int side, uint64_t key) {
  const uint32_t mask = t->index_slots[side] - 1;
  uint32_t s = home_slot(key, t->index_slots[side]);
  while (t->index[side][s] != 0 && t->entries[side][t->index[side][s] - 1].key != key) s = (s + 1) & mask;
  return s;
}

// Twice the slots, every entry placed anew; false (index unchanged) when
// the memory is not there.
static bool grow_index(BuildTables* t, int side) {
  const uint32_t slots = t->index_slots[side] * 2;
  if (slots == 0) return false;
  uint32_t* fresh = (uint32_t*)calloc(slots, sizeof(uint32_t));
  if (!fresh) return false;
  free(t->index[side]);
  t->index[side] = fresh;
  t->index_slots[side] = slots;
  for (int i = 0; i < t->count[side]; i++) fresh[find_slot(t, side, t->entries[side][i].key)] = (uint32_t)i + 1;
  return true;
}

// Counts the game's result for the position after a move of `mover`:
// RECORDED, or TABLE_FULL when a new position finds no room, or
// INDEX_NO_MEMORY when the index cannot grow.
static int record_move(BuildTables* t, int mover, uint64_t key, int result, uint32_t factor) {
  BookEntry* table = t->entries[mover];
  uint32_t slot = find_slot(t, mover, key);
  if (t->index[mover][slot] == 0) {
    if (t->count[mover] == t->size) return TABLE_FULL;
    if ((uint64_t)(t->count[mover] + 1) * 2 > t->index_slots[mover]) {
      if (!grow_index(t, mover)) return INDEX_NO_MEMORY;
      slot = find_slot(t, mover, key);
    }
    const int i = t->count[mover]++;
    table[i].key = key;
    table[i].wins = table[i].losses = table[i].draws = 0;
    table[i].learn = BOOK_PLAIN_LEARN;
    t->index[mover][slot] = (uint32_t)i + 1;
  }
  BookEntry* e = &table[t->index[mover][slot] - 1];
  if (result == GAME_DRAWN) {
    e->draws = add_counter(e->draws, 1);
  } else if ((result == GAME_WHITE_WON) == (mover == WHITE)) {
    e->wins = add_counter(e->wins, 1);
  } else {
    e->losses = add_counter(e->losses, 1);
  }
  uint64_t learn = (uint64_t)e->learn * factor;
  e->learn = (uint16_t)(learn > BOOK_COUNTER_MAX ? BOOK_COUNTER_MAX : learn);
  return RECORDED;
}

// ---------------------------------------------------------------------------
// Tags and tokens

static int result_of_tag(const char* tag) {
  if (strlen(tag) < 9) return GAME_NO_RESULT;
  const char* value = tag + 9;
  if (strncmp(value, "1-0", 3) == 0) return GAME_WHITE_WON;
  if (strncmp(value, "0-1", 3) == 0) return GAME_BLACK_WON;
  if (strncmp(value, "1/2-1/2", 7) == 0) return GAME_DRAWN;
  return GAME_NO_RESULT;
}

// 0 for a move marked '?', 4 to the power of the '!' in its first run of
// '!', else 1; the token is cut at its first mark.
static uint32_t annotation_factor(char* token) {
  uint32_t factor = 1;
  if (strchr(token, '?')) {
    factor = 0;
  } else if (char* bang = strchr(token, '!')) {
    // Held at 4^8, which already lifts any learn value to the top.
    for (int k = 0; bang[k] == '!' && k < 8; k++) factor *= 4;
  }
  token[strcspn(token, "?!")] = '\0';
  return factor;
}

// Move numbers ("1.", "1..."), the unfinished-game mark and results.
static bool is_passed_over(int marks) {
  return (marks & (TOKEN_DOT | TOKEN_STAR)) || ((marks & TOKEN_DASH) && (marks & TOKEN_ONE));
}

// ---------------------------------------------------------------------------
// The build

static bool write_built_book(BuildTables* t, const char* book_name) {
  BookWriter w;
  if (!book_writer_open(&w, book_name)) return false;
  print_message("\nw_positions %d\nb_positions %d\n", t->count[WHITE], t->count[BLACK]);
  print_message("Sorting...\n");
  qsort(t->entries[WHITE], (size_t)t->count[WHITE], sizeof(BookEntry), compare_book_entries);
  qsort(t->entries[BLACK], (size_t)t->count[BLACK], sizeof(BookEntry), compare_book_entries);
  print_message("Writing...\n");
  for (int side = WHITE; side <= BLACK; side++) {
    for (int i = 0; i < t->count[side]; i++) book_writer_put(&w, &t->entries[side][i]);
  }
  if (!book_writer_finish(&w, (uint32_t)t->count[WHITE], (uint32_t)t->count[BLACK])) return false;
  print_message("Finished\n");
  return true;
}

// Why a PGN file could not be read to its end: a failed read or no text.
static void report_pgn_failure(const PgnReader* r, const char* pgn_name) {
  if (r->read_error == PGN_NOT_TEXT) {
    print_message("Error (not a text file, NUL byte in line %d): %s\n", r->line_number, pgn_name);
  } else {
    print_message("Error (cannot read PGN file, %s): %s\n", strerror(r->read_error), pgn_name);
  }
}

bool build_book(SearchBlock* b, const char* pgn_name, const char* book_name, int size,
                int half_plies, int colour) {
  // The book would take the games' place, by any name of the same file.
  if (same_book_file(book_name, pgn_name)) {
    print_message("Error (build output is its PGN input): %s\n", book_name);
    return false;
  }
  FILE* pgn = fopen(pgn_name, "r");
  if (!pgn) {
    print_message("Error (cannot open PGN file, %s): %s\n", strerror(errno), pgn_name);
    return false;
  }
  BuildTables tables;
  if (!alloc_tables(&tables, size)) {
    print_message("Error (no memory for %d book entries per side)\n", size);
    fclose(pgn);
    return false;
  }
  PgnReader reader;
  pgn_reader_start(&reader, pgn);
  int depth = 0, game = 0, result = GAME_NO_RESULT, game_ply = 0;
  // Set when a game has filled the history: its further moves are read
  // past until the next game.
  bool game_cut = false;
  bool ok = true;
  for (;;) {
    PgnItem item = next_pgn_item(&reader, depth == 0);
    if (item == PGN_END) break;
    if (item == PGN_FAILED) {
      // Whatever was read is part of the games only: no book from it.
      report_pgn_failure(&reader, pgn_name);
      ok = false;
      break;
    }
    if (item == PGN_TAG) {
      if (strncmp(reader.tag + 1, "Result ", 7) != 0) continue;
      result = result_of_tag(reader.tag);
      game++;
      print_message("Game %d\t\r", game);
      set_fen(b, START_FEN);
      game_ply = 0;
      game_cut = false;
      continue;
    }
    int marks = reader.token_marks;
    if (marks & TOKEN_OPEN_BRACE) depth++;
    if (marks & TOKEN_CLOSE_BRACE) {
      // A stray '}' outside any comment would keep every later tag hidden.
      if (depth > 0) depth--;
      continue;
    }
    if (depth > 0 || is_passed_over(marks)) continue;
    char* text = reader.token;
    uint32_t factor = annotation_factor(text);
    if (game_cut) continue;
    Move m = 0;
    if (reader.token_clipped || !parse_san_move(b, &m, text)) {
      print_message("Incorrect move %s%s at game %d line %d\n", text,
                    reader.token_clipped ? "..." : "", game, reader.line_number);
      print_board(b);
      ok = false;
      break;
    }
    if (b->hist_ply >= MAX_GAME_PLY) {
      print_message("Game %d longer than %d half-moves: the rest of it is not read\n", game,
                    (int)MAX_GAME_PLY);
      game_cut = true;
      continue;
    }
    const int mover = b->player;
    make_move(b, m);
    game_ply++;
    if (game_ply < half_plies && result != GAME_NO_RESULT && mover != colour) {
      const int recorded = record_move(&tables, mover, b->hash_key, result, factor);
      if (recorded != RECORDED) {
        if (recorded == TABLE_FULL)
          print_message("Book buffer overflow\n");
        else
          print_message("Error (no memory for the book index at %d positions)\n", tables.count[mover]);
        ok = false;
        break;
      }
    }
  }
  fclose(pgn);
  if (ok) {
    ok = write_built_book(&tables, book_name);
    if (ok) reload_book_if_written(book_name);
  }
  free_tables(&tables);
  return ok;
}
