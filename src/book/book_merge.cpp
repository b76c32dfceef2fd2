// book_merge.cpp - joining two books into a third with weighted learn values.
//   inputs .................. MergeInput, open_merge_input, next_input_entry,
//                             report_merge_failure
//   the merge ............... merge_side, merge_books

#include <cerrno>
#include <cstring>
#include <initializer_list>

#include "book/book.h"
#include "book/book_file.h"
#include "platform/output.h"

// ---------------------------------------------------------------------------
// Inputs

// How reading an input went.
enum { INPUT_SOUND = 0, INPUT_READ_FAILED = 1, INPUT_OUT_OF_ORDER = 2 };

// One input book read front to back: its white table, then its black one.
struct MergeInput {
  const char* name;
  FILE* file;
  uint32_t count[2];
  double weight;
  int failed;           // INPUT_*
  uint32_t read_count;  // records read so far, over both tables
  uint64_t last_key;    // of the record read last in the current table
};

static bool open_merge_input(MergeInput* in, const char* name, double weight) {
  in->name = name;
  in->weight = weight;
  in->failed = INPUT_SOUND;
  in->read_count = 0;
  in->file = fopen(name, "rb");
  if (!in->file) {
    print_message("Error (cannot open book file, %s): %s\n", strerror(errno), name);
    return false;
  }
  char reason[160];
  if (!read_book_header(in->file, &in->count[WHITE], &in->count[BLACK], reason,
                        (int)sizeof reason)) {
    print_message("Book %s damaged (%s): not merged\n", name, reason);
    fclose(in->file);
    in->file = nullptr;
    return false;
  }
  // read_book_header leaves the file at the first record.
  return true;
}

// Reads the next record; false at a read failure (the file changed since
// its size was checked) and at a key not above the one before it in its
// table: the merge of two sorted lists would write it out of order or twice.
static bool next_input_entry(MergeInput* in, BookEntry* e) {
  unsigned char bytes[BOOK_RECORD_SIZE];
  if (fread(bytes, 1, sizeof bytes, in->file) != sizeof bytes) {
    in->failed = INPUT_READ_FAILED;
    return false;
  }
  decode_book_entry(bytes, e);
  bool first_of_table = in->read_count == 0 || in->read_count == in->count[WHITE];
  in->read_count++;
  if (!first_of_table && e->key <= in->last_key) {
    in->failed = INPUT_OUT_OF_ORDER;
    return false;
  }
  in->last_key = e->key;
  return true;
}

static void report_merge_failure(const MergeInput* a, const MergeInput* b, const char* out_name) {
  for (const MergeInput* in : {a, b}) {
    if (in->failed == INPUT_OUT_OF_ORDER) {
      // Records counted from 1, the white ones first, as they stand in the file.
      print_message("Book %s damaged (keys not ascending at record %u): not merged\n", in->name,
                    in->read_count);
      return;
    }
  }
  print_message("Error (a book changed while it was merged): %s\n", out_name);
}

// ---------------------------------------------------------------------------
// The merge

// Merges one side's tables of both inputs by ascending key; the records
// written, or -1 when an input could not be read.
static long long merge_side(MergeInput* a, MergeInput* b, int side, BookWriter* w) {
  uint32_t left_a = a->count[side], left_b = b->count[side];
  BookEntry ea, eb;
  bool have_a = left_a > 0 && next_input_entry(a, &ea);
  bool have_b = left_b > 0 && next_input_entry(b, &eb);
  long long written = 0;
  while (have_a || have_b) {
    if (a->failed || b->failed) return -1;
    BookEntry out;
    if (have_a && have_b && ea.key == eb.key) {
      out = ea;
      out.wins = add_counter(ea.wins, eb.wins);
      out.losses = add_counter(ea.losses, eb.losses);
      out.draws = add_counter(ea.draws, eb.draws);
      out.learn = clamp_learn(a->weight * ea.learn + b->weight * eb.learn);
      have_a = --left_a > 0 && next_input_entry(a, &ea);
      have_b = --left_b > 0 && next_input_entry(b, &eb);
    } else if (have_a && (!have_b || ea.key < eb.key)) {
      out = ea;
      out.learn = clamp_learn(a->weight * ea.learn);
      have_a = --left_a > 0 && next_input_entry(a, &ea);
    } else {
      out = eb;
      out.learn = clamp_learn(b->weight * eb.learn);
      have_b = --left_b > 0 && next_input_entry(b, &eb);
    }
    book_writer_put(w, &out);
    written++;
  }
  return a->failed || b->failed ? -1 : written;
}

void merge_books(const char* first_name, const char* second_name, const char* out_name,
                 double first_weight, double second_weight) {
  // Writing over an input would read records that are already replaced.
  if (same_book_file(out_name, first_name) || same_book_file(out_name, second_name)) {
    print_message("Error (merge output is one of its inputs): %s\n", out_name);
    return;
  }
  MergeInput a, b;
  if (!open_merge_input(&a, first_name, first_weight)) return;
  if (!open_merge_input(&b, second_name, second_weight)) {
    fclose(a.file);
    return;
  }
  BookWriter w;
  if (book_writer_open(&w, out_name)) {
    print_message("Merging...\n");
    long long white = merge_side(&a, &b, WHITE, &w);
    long long black = white < 0 ? -1 : merge_side(&a, &b, BLACK, &w);
    if (white < 0 || black < 0) {
      report_merge_failure(&a, &b, out_name);
      book_writer_abandon(&w);
    } else if (book_writer_finish(&w, (uint32_t)white, (uint32_t)black)) {
      print_message("%u %u positions from %s\n", a.count[WHITE], a.count[BLACK], first_name);
      print_message("%u %u positions from %s\n", b.count[WHITE], b.count[BLACK], second_name);
      print_message("%lld %lld positions  to  %s\n", white, black, out_name);
      print_message("Finished\n");
      reload_book_if_written(out_name);
    }
  }
  fclose(a.file);
  fclose(b.file);
}
