// book_file.cpp - the book file's bytes.
//   records and header ...... encode_book_entry, decode_book_entry,
//                             read_book_header
//   counters ................ clamp_learn
//   file identity ........... same_book_file
//   writer .................. book_writer_open, _put, _finish, _abandon

#include "book/book_file.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/output.h"
#include "platform/platform.h"

static void put_le(unsigned char* bytes, uint64_t value, int count) {
  for (int i = 0; i < count; i++) bytes[i] = (unsigned char)(value >> (8 * i));
}

static uint64_t get_le(const unsigned char* bytes, int count) {
  uint64_t value = 0;
  for (int i = count - 1; i >= 0; i--) value = (value << 8) | bytes[i];
  return value;
}

void encode_book_entry(const BookEntry* entry, unsigned char* bytes) {
  put_le(bytes, entry->key, 8);
  put_le(bytes + 8, entry->wins, 2);
  put_le(bytes + 10, entry->losses, 2);
  put_le(bytes + 12, entry->draws, 2);
  put_le(bytes + 14, entry->learn, 2);
}

void decode_book_entry(const unsigned char* bytes, BookEntry* entry) {
  entry->key = get_le(bytes, 8);
  entry->wins = (uint16_t)get_le(bytes + 8, 2);
  entry->losses = (uint16_t)get_le(bytes + 10, 2);
  entry->draws = (uint16_t)get_le(bytes + 12, 2);
  entry->learn = (uint16_t)get_le(bytes + 14, 2);
}

bool read_book_header(FILE* file, uint32_t* white, uint32_t* black, char* reason, int size) {
  unsigned char bytes[BOOK_HEADER_SIZE];
  const long long file_size = platform_file_size(file);
  if (file_size < 0 || fseek(file, 0, SEEK_SET) != 0) {
    snprintf(reason, (size_t)size, "cannot be read");
    return false;
  }
  if (fread(bytes, 1, sizeof bytes, file) != sizeof bytes) {
    snprintf(reason, (size_t)size, "no header (%lld bytes)", file_size);
    return false;
  }
  *white = (uint32_t)get_le(bytes, 4);
  *black = (uint32_t)get_le(bytes + 4, 4);
  // A header that announces more or fewer records than the file holds would
  // have every probe read bytes that are no records.
  long long expected =
      BOOK_HEADER_SIZE + (long long)BOOK_RECORD_SIZE * ((long long)*white + *black);
  if (file_size != expected) {
    snprintf(reason, (size_t)size, "header counts %u and %u need %lld bytes, the file has %lld",
             *white, *black, expected, file_size);
    return false;
  }
  return true;
}

uint16_t clamp_learn(double value) {
  // NaN fails both tests and lands on 0, as a negative weight does.
  if (!(value > 0)) return 0;
  if (value >= BOOK_COUNTER_MAX) return BOOK_COUNTER_MAX;
  return (uint16_t)value;
}

bool same_book_file(const char* a, const char* b) {
  if (strcmp(a, b) == 0) return true;
  return platform_same_file(a, b);
}

static void report_write_error(const BookWriter* w) {
  print_message("Error (cannot write book file, %s): %s\n", strerror(w->error), w->final_name);
}

bool book_writer_open(BookWriter* w, const char* name) {
  w->file = nullptr;
  w->error = 0;
  w->written = 0;
  w->temp_name[0] = '\0';
  if (strlen(name) >= sizeof w->final_name) {
    w->error = ENAMETOOLONG;
    snprintf(w->final_name, sizeof w->final_name, "%.100s...", name);
    report_write_error(w);
    return false;
  }
  snprintf(w->final_name, sizeof w->final_name, "%s", name);
  // Beside the final name, so that putting it in place is one rename on
  // the same file system, and a reader of the old book never sees a half.
  snprintf(w->temp_name, sizeof w->temp_name, "%s.XXXXXX", name);
  w->file = platform_create_temp_file(w->temp_name);
  if (!w->file) {
    w->error = errno;
    w->temp_name[0] = '\0';
    report_write_error(w);
    return false;
  }
  unsigned char header[BOOK_HEADER_SIZE] = {0};
  if (fwrite(header, 1, sizeof header, w->file) != sizeof header && !w->error) w->error = errno;
  return true;
}

void book_writer_put(BookWriter* w, const BookEntry* entry) {
  if (w->error) return;
  unsigned char bytes[BOOK_RECORD_SIZE];
  encode_book_entry(entry, bytes);
  if (fwrite(bytes, 1, sizeof bytes, w->file) != sizeof bytes) w->error = errno ? errno : EIO;
  w->written++;
}

bool book_writer_finish(BookWriter* w, uint32_t white, uint32_t black) {
  unsigned char header[BOOK_HEADER_SIZE];
  put_le(header, white, 4);
  put_le(header + 4, black, 4);
  if (!w->error && fseek(w->file, 0, SEEK_SET) != 0) w->error = errno;
  if (!w->error && fwrite(header, 1, sizeof header, w->file) != sizeof header)
    w->error = errno ? errno : EIO;
  // A full disk often shows only when the buffers are written out.
  if (!w->error && fflush(w->file) != 0) w->error = errno ? errno : EIO;
  if (!w->error && !platform_sync_file(w->file)) w->error = errno;
  if (fclose(w->file) != 0 && !w->error) w->error = errno ? errno : EIO;
  w->file = nullptr;
  if (!w->error && !platform_replace_file(w->temp_name, w->final_name)) w->error = errno;
  if (w->error) {
    book_writer_abandon(w);
    report_write_error(w);
    return false;
  }
  w->temp_name[0] = '\0';
  return true;
}

void book_writer_abandon(BookWriter* w) {
  if (w->file) fclose(w->file);
  w->file = nullptr;
  if (w->temp_name[0]) remove(w->temp_name);
  w->temp_name[0] = '\0';
}
