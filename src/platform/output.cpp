// output.cpp - the printers (standard output, log, both), the log file of a
// run with its numbering, the millisecond clock, reading a line of input and
// the processor count.
//
// A message is formatted once and goes to each stream in one write.

#include "platform/output.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

PlatformLock print_lock = PLATFORM_LOCK_INITIALIZER;
std::atomic<unsigned char> log_on{0};
FILE* log_file = nullptr;
char log_path[64];
int start_time = 0;
std::atomic<int> input_at_end{0};

enum { LOG_FILE_COUNT = 1000 };

namespace {

// One message formatted once, whole: in local when it fits (a line of
// thinking with the longest principal variation does), else in memory of
// its own, so that none is ever cut.
struct Message {
  char local[2048];
  char* text;
  size_t length;
};

// False when the message cannot be held (no memory for a long one, or a
// conversion the formatter refuses); args are left for another pass.
bool format_message(Message* m, const char* format, va_list args) {
  m->text = m->local;
  m->length = 0;
  va_list first;
  va_copy(first, args);
  const int length = vsnprintf(m->local, sizeof m->local, format, first);
  va_end(first);
  if (length < 0) return false;
  m->length = (size_t)length;
  if (m->length < sizeof m->local) return true;
  char* wide = (char*)malloc(m->length + 1);
  if (!wide) return false;
  va_list second;
  va_copy(second, args);
  vsnprintf(wide, m->length + 1, format, second);
  va_end(second);
  m->text = wide;
  return true;
}

void release_message(Message* m) {
  if (m->text != m->local) free(m->text);
  m->text = m->local;
}

// Writes the message to stream and, when not null, the same text to copy:
// each with one write, so that a reader (an interface on a pipe) gets it
// whole at once, and a Windows program is not slowed by one system call
// per character, which its runtime's printf makes on an unbuffered stream.
// The caller holds print_lock.
void print_to(FILE* stream, FILE* copy, const char* format, va_list args) {
  Message m;
  if (format_message(&m, format, args)) {
    platform_write_text(stream, m.text, m.length);
    if (copy) platform_write_text(copy, m.text, m.length);
    release_message(&m);
    return;
  }
  // Whole still, if in pieces: the runtime formats it once more per stream.
  va_list again;
  va_copy(again, args);
  vfprintf(stream, format, again);
  va_end(again);
  fflush(stream);
  if (copy) {
    vfprintf(copy, format, args);
    fflush(copy);
  }
}

}  // namespace

void print_message(const char* format, ...) {
  platform_lock(&print_lock);
  va_list args;
  va_start(args, format);
  print_to(stdout, log_on && log_file ? log_file : nullptr, format, args);
  va_end(args);
  platform_unlock(&print_lock);
}

void print_log(const char* format, ...) {
  // Tested before the lock, so that a run without a log never waits here.
  if (!log_on || !log_file) return;
  platform_lock(&print_lock);
  if (log_file) {
    va_list args;
    va_start(args, format);
    print_to(log_file, nullptr, format, args);
    va_end(args);
  }
  platform_unlock(&print_lock);
}

void print_stdout(const char* format, ...) {
  platform_lock(&print_lock);
  va_list args;
  va_start(args, format);
  print_to(stdout, nullptr, format, args);
  va_end(args);
  platform_unlock(&print_lock);
}

static void format_log_path(int number) {
  snprintf(log_path, sizeof log_path, "./log/log%03d.txt", number);
}

static bool log_file_exists(int number) {
  format_log_path(number);
  FILE* f = fopen(log_path, "r");
  if (!f) return false;
  fclose(f);
  return true;
}

// Creates the log at the first free number of 000..999. The file is
// claimed by an exclusive create, so processes of one run that share the
// directory never pick the same number. When all are taken they are
// deleted once and the search runs again; should that still find none
// (files that cannot be deleted) the run goes without a log. Null when
// there is no log.
static FILE* create_numbered_log() {
  for (int pass = 0; pass < 2; ++pass) {
    for (int n = 0; n < LOG_FILE_COUNT; ++n) {
      if (log_file_exists(n)) continue;
      FILE* file = platform_create_new_file(log_path);
      if (file) return file;
      // Taken meanwhile by another process: look further. Any other
      // failure (no directory "./log", no right to create) means no log.
      if (errno != EEXIST) return nullptr;
    }
    if (pass == 0) {
      for (int n = 0; n < LOG_FILE_COUNT; ++n) {
        format_log_path(n);
        remove(log_path);
      }
    }
  }
  return nullptr;
}

void open_log() {
  // Unbuffered streams: every line reaches the interface at once, and the
  // input polling of a search sees exactly what the line reader has not.
  setbuf(stdout, nullptr);
  setbuf(stdin, nullptr);
  signal(SIGINT, SIG_IGN);
  platform_init_input();
  srand((unsigned)platform_wall_seconds());

  // The directory is never created: without ./log there is no log.
  log_file = create_numbered_log();
  if (log_file) {
    setbuf(log_file, nullptr);
  } else {
    log_path[0] = '\0';
    log_on = 0;
  }
}

void close_log() {
  platform_lock(&print_lock);
  if (log_file) {
    fclose(log_file);
    remove(log_path);
    log_file = nullptr;
    log_on = 0;
  }
  platform_unlock(&print_lock);
}

int get_time_ms() {
  // The wrapped unsigned reading is handed on as the same 32 bits.
  return (int)platform_wall_ms();
}

int get_processor_count() { return platform_processor_count(); }

// One line as read_whole_line reads it; text_only stops at a NUL byte.
static long read_line(FILE* stream, char* buffer, long size, bool text_only) {
  long length = 0;
  int c = EOF;
  while ((c = fgetc(stream)) != EOF) {
    if (c == '\0' && text_only) {
      buffer[0] = '\0';
      return LINE_NOT_TEXT;
    }
    if (length < size - 1) buffer[length] = (char)c;
    ++length;
    if (c == '\n') break;
  }
  buffer[length < size - 1 ? length : size - 1] = '\0';
  if (length == 0 && c == EOF) return LINE_AT_END;
  return length;
}

long read_text_line(FILE* stream, char* buffer, long size) {
  return read_line(stream, buffer, size, true);
}

long read_whole_line(FILE* stream, char* buffer, long size) {
  return read_line(stream, buffer, size, false);
}

// The length of a line without its line end ("\n" or "\r\n").
static long without_line_end(const char* line, long length) {
  if (length > 0 && line[length - 1] == '\n') --length;
  if (length > 0 && line[length - 1] == '\r') --length;
  return length;
}

bool read_input_line(char* buffer) {
  // On a console a key already pressed is read first (echoed); a bare
  // Enter there ends the input as its end would, but is no end of input.
  const int key = platform_console_key();
  if (key == '\n' || key == '\r') return false;
  // Room for the longest line that runs and its line end, so that the
  // line end alone never makes a line too long.
  char line[INPUT_LINE_SIZE + 2];
  long length = 0;
  if (key >= 0) {
    line[0] = (char)key;
    length = read_whole_line(stdin, line + 1, sizeof line - 1);
    length = length < 0 ? 1 : length + 1;
    if (length == 1) line[1] = '\0';
  } else {
    length = read_whole_line(stdin, line, sizeof line);
  }
  if (length < 0) {
    input_at_end = 1;
    return false;
  }
  long kept = length < (long)sizeof line - 1 ? length : (long)sizeof line - 1;
  if (length == kept && without_line_end(line, length) <= INPUT_LINE_SIZE - 1) {
    print_log("<%012d>%s", ms_since(start_time), line);
    kept = without_line_end(line, length);
    memcpy(buffer, line, (size_t)kept);
    buffer[kept] = '\0';
    return true;
  }
  // A line that does not fit is never run in pieces: it is logged as far as
  // it was kept, refused with a message, and nothing of it runs.
  line[INPUT_LINE_SIZE - 1] = '\0';
  print_log("<%012d>%s...\n", ms_since(start_time), line);
  print_message("Error (line too long, over %d characters): %.40s...\n", INPUT_LINE_SIZE - 1,
                line);
  buffer[0] = '\0';
  return true;
}

int clamp_to_int(long long value) {
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return (int)value;
}

int read_int_argument(const char* word) { return clamp_to_int(strtoll(word, nullptr, 10)); }
