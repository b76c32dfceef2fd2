// book.cpp - the open book and its probes.
//   the open file ........... open_book, load_book_file, reload_book_if_written
//   records ................. read_book_entry
//   probing ................. probe_book (lookup, sort, table, choice)
//   the "book" command ...... show_book_moves

#include "book/book.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "board/movegen.h"
#include "board/notation.h"
#include "board/rules.h"
#include "book/book_file.h"
#include "platform/output.h"

const char BOOK_FILE_NAME[] = "book.dat";

FILE* book_file = nullptr;
uint32_t book_white_count = 0;
uint32_t book_black_count = 0;
int book_on = 0;

// ---------------------------------------------------------------------------
// The open file

bool load_book_file(const char* name) {
  if (book_file) fclose(book_file);
  book_file = nullptr;
  book_white_count = 0;
  book_black_count = 0;
  FILE* file = fopen(name, "rb");
  if (!file) {
    // No book is an ordinary set-up and needs no word; any other failure does.
    if (errno != ENOENT) print_message("Book %s not used: %s\n", name, strerror(errno));
    return false;
  }
  uint32_t white = 0, black = 0;
  char reason[160];
  if (!read_book_header(file, &white, &black, reason, (int)sizeof reason)) {
    print_message("Book %s damaged (%s): not used\n", name, reason);
    fclose(file);
    return false;
  }
  book_file = file;
  book_white_count = white;
  book_black_count = black;
  return true;
}

void open_book() { book_on = load_book_file(BOOK_FILE_NAME) ? 1 : 0; }

void reload_book_if_written(const char* name) {
  if (!same_book_file(name, BOOK_FILE_NAME)) return;
  // The old handle still reads the replaced file; the new book is read from
  // here on, and a new book that cannot be used switches the book off.
  if (!load_book_file(BOOK_FILE_NAME)) book_on = 0;
}

// ---------------------------------------------------------------------------
// Records

bool read_book_entry(FILE* file, int64_t i, BookEntry* entry) {
  unsigned char bytes[BOOK_RECORD_SIZE];
  if (fseeko(file, (off_t)(BOOK_HEADER_SIZE + BOOK_RECORD_SIZE * i), SEEK_SET) != 0) return false;
  if (fread(bytes, 1, sizeof bytes, file) != sizeof bytes) return false;
  decode_book_entry(bytes, entry);
  return true;
}

// ---------------------------------------------------------------------------
// Probing

// Bisects the records first..last (a side's table) for key.
static bool find_book_entry(uint64_t key, int64_t first, int64_t last, BookEntry* found) {
  int64_t lo = first, hi = last;
  while (lo <= hi) {
    int64_t mid = (lo + hi) / 2;
    BookEntry entry;
    // A file that changed under us ends the search rather than loop on it.
    if (!read_book_entry(book_file, mid, &entry)) return false;
    if (entry.key == key) {
      *found = entry;
      return true;
    }
    if (entry.key < key) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return false;
}

// Looks up the position after m for side s into c; the games found.
static int look_up_move(SearchBlock* b, Move m, int s, BookCandidate* c) {
  c->move = m;
  make_move(b, m);
  int games = 0;
  // A move that draws by repetition or the fifty-move rule would throw a
  // game away on book statistics.
  if (!is_draw(b)) {
    int64_t first = s == WHITE ? 0 : (int64_t)book_white_count;
    int64_t last = first + (int64_t)(s == WHITE ? book_white_count : book_black_count) - 1;
    BookEntry e;
    if (find_book_entry(b->hash_key, first, last, &e)) {
      c->key = e.key;
      c->wins = e.wins;
      c->losses = e.losses;
      c->draws = e.draws;
      c->learn = e.learn;
      games = e.wins + e.losses + e.draws;
      c->games = games;
    }
  }
  unmake_move(b);
  return games;
}

// Most games first; the exchange sort keeps the move list's order among
// equals except where a later swap moves one of them.
static void sort_candidates(BookCandidate* c, int n) {
  for (int i = 0; i < n - 1; i++) {
    for (int j = i + 1; j < n; j++) {
      if (c[i].games < c[j].games) {
        BookCandidate t = c[i];
        c[i] = c[j];
        c[j] = t;
      }
    }
  }
}

Move probe_book(SearchBlock* b) {
  if (!book_file) return 0;
  PlyRecord* rec = b->cur_ply_rec;
  int n = rec->move_count;
  if (n > MAX_MOVES) n = MAX_MOVES;
  BookCandidate candidates[MAX_MOVES];
  memset(candidates, 0, sizeof candidates);
  const int s = b->player;
  long long total = 0;
  bool any_found = false;
  for (int i = 0; i < n; i++) {
    total += look_up_move(b, rec->moves[i], s, &candidates[i]);
    any_found = any_found || candidates[i].key != 0;
  }
  sort_candidates(candidates, n);

  if (any_found) print_message("  Move   Played     +        -        =     Learn  Sortv\n");
  int best = 0;
  Move chosen = 0;
  for (int i = 0; i < n; i++) {
    const BookCandidate* c = &candidates[i];
    if (c->key == 0) continue;
    int played = c->wins + c->losses + c->draws;
    int sort_value = 0;
    double won = 0, lost = 0, drawn = 0;
    // A record of no games (a damaged book) has no score to divide out; it
    // is shown and never chosen.
    if (played > 0) {
      int score = (c->draws + 2 * c->wins) * 50 / played;
      float value = (float)c->learn * 0.01f;
      value *= (float)played;
      value *= (float)score;
      value *= 1.0f / (float)total;
      sort_value = (int)value;
      if (sort_value != 0) {
        // rand() * 15 needs more than 32 bits.
        sort_value += (int)((long long)rand() * 15 / RAND_MAX);
        if (sort_value > best) {
          best = sort_value;
          chosen = c->move;
        }
      }
      won = 100.0 * c->wins / played;
      lost = 100.0 * c->losses / played;
      drawn = 100.0 * c->draws / played;
    }
    char text[LAN_TEXT_SIZE];
    move_to_lan(c->move, text);
    print_message("%6s %8d %7.2f%% %7.2f%% %7.2f%% %6d %6d\n", text, played, won, lost, drawn,
                  (int)c->learn, sort_value);
  }
  return chosen;
}

// ---------------------------------------------------------------------------
// The "book" command

void show_book_moves(SearchBlock* b) {
  PlyRecord* rec = b->cur_ply_rec;
  int n = gen_legal_moves(b, rec->moves);
  rec->move_count = n;
  for (int i = 0; i < n; i++) rec->scores[i] = 0;
  probe_book(b);
}
