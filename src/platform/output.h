// output.h - the printers every part of the engine writes through, the log
// file of a run, the millisecond clock, reading one line of input and
// reading a number from a word of it.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>

#include "platform/platform.h"

extern PlatformLock print_lock;
extern std::atomic<unsigned char> log_on;
extern FILE* log_file;
extern char log_path[64];
extern int start_time;

enum { INPUT_LINE_SIZE = 256 };

// Text from outside is only ever an argument of "%s", never the format.
void print_message(const char* format, ...) __attribute__((format(printf, 1, 2)));
void print_log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void print_stdout(const char* format, ...) __attribute__((format(printf, 1, 2)));

void open_log();
void close_log();

// Wall clock in ms as a wrapping 32-bit value; callers take differences.
int get_time_ms();
// Milliseconds from an earlier get_time_ms reading to now, right across the
// wrap (the difference is taken in unsigned arithmetic).
inline int ms_since(int earlier) { return (int)((uint32_t)get_time_ms() - (uint32_t)earlier); }
int get_processor_count();

// Set once read_input_line has met the end of standard input: nobody is
// left to send a command, so no search may wait for one.
extern std::atomic<int> input_at_end;

// Reads one line of standard input (at most INPUT_LINE_SIZE - 1 characters
// and its line end) into buffer, which holds INPUT_LINE_SIZE bytes, without
// the line end, and logs it as read with a time stamp. False at the end of input. A longer line is refused
// whole: it is read to its end, reported, and the buffer is left empty, so
// no part of it ever runs as a command.
bool read_input_line(char* buffer);

// Reads one whole line of a stream, its line end included when present,
// keeping what fits into buffer (size bytes, NUL included) and dropping the
// rest. Returns the full length of the line, or -1 at the end of the stream.
long read_whole_line(FILE* stream, char* buffer, long size);
enum { LINE_AT_END = -1, LINE_NOT_TEXT = -2 };
// As read_whole_line, for a file that must be text: a NUL byte, which no
// text holds, ends the read with LINE_NOT_TEXT (a device such as /dev/zero
// would otherwise be read for ever as one line).
long read_text_line(FILE* stream, char* buffer, long size);

// Reads a word as a base-10 integer as strtol does (0 without digits),
// held to the range of int.
int read_int_argument(const char* word);
// Products of outside numbers are formed wide and held to int, so that no
// argument can overflow a setting.
int clamp_to_int(long long value);
