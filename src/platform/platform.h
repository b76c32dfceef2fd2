// platform.h - the thin layer between the engine and the operating system,
// one header for Linux (platform_posix.cpp) and 64-bit Windows
// (platform_windows.cpp); the build picks one of the two.
//   build settings ...... PLATFORM_MAX_THREADS, PLATFORM_TT_IN_RECORD_ZERO
//   threads ............. platform_start_thread, _joinable_thread, _join_thread
//   locks ............... PlatformLock, platform_lock_init/_destroy, _lock, _unlock
//   waits, clocks ....... platform_sleep_us, platform_wall_ms, _wall_seconds
//   input ............... platform_input_waiting, platform_console_key
//   machine, process .... platform_processor_count, platform_process_id
//   table memory ........ platform_page_bytes, platform_map_zeroed, _unmap,
//                         _zero_mapped
//   libraries ........... PLATFORM_VORN_LIBRARY_FILE, platform_load_library,
//                         _library_symbol
//   output .............. platform_write_text
//   files ............... platform_create_new_file, _create_temp_file, _file_size,
//                         _sync_file, _replace_file, _same_file
//   leak checks ......... platform_pause_leak_checks, _resume_leak_checks
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#if defined(_WIN32)
#include <atomic>
#else
#include <pthread.h>
#endif

// Search threads of one process. The Windows build that uses the
// processor's population count is built for at most 8.
#if defined(KELVARO_MAX_THREADS)
enum { PLATFORM_MAX_THREADS = KELVARO_MAX_THREADS };
#else
enum { PLATFORM_MAX_THREADS = 32 };
#endif

// True in the build whose transposition table lives in thread record 0
// alone instead of being spread over all records.
#if defined(KELVARO_TT_IN_RECORD_ZERO)
constexpr bool PLATFORM_TT_IN_RECORD_ZERO = true;
#else
constexpr bool PLATFORM_TT_IN_RECORD_ZERO = false;
#endif

typedef void* (*ThreadProc)(void*);

// Starts a detached thread (never joined); false when it failed.
bool platform_start_thread(ThreadProc proc, void* arg);

// A thread that its starter ends by joining it.
#if defined(_WIN32)
typedef void* PlatformThread;  // the thread's handle
#else
typedef pthread_t PlatformThread;
#endif
bool platform_start_joinable_thread(ThreadProc proc, void* arg, PlatformThread* thread);
void platform_join_thread(PlatformThread thread);

// The lock of every shared record: a mutex on Linux, a spin lock on one
// 32-bit word (0 free, 1 held) on Windows.
#if defined(_WIN32)
struct PlatformLock {
  std::atomic<uint32_t> word;
};
#define PLATFORM_LOCK_INITIALIZER {}
#else
typedef pthread_mutex_t PlatformLock;
#define PLATFORM_LOCK_INITIALIZER PTHREAD_MUTEX_INITIALIZER
#endif
void platform_lock_init(PlatformLock* lock);
void platform_lock_destroy(PlatformLock* lock);
void platform_lock(PlatformLock* lock);
void platform_unlock(PlatformLock* lock);

void platform_sleep_us(unsigned microseconds);
// Gives the processor to another runnable thread, if there is one; returns
// at once otherwise.
void platform_yield();

// Wall clock in milliseconds reduced modulo 2^32: differences of two
// readings are right across the wrap for spans below 24 days.
uint32_t platform_wall_ms();
// Whole seconds of the wall clock (seed of the random generator).
long platform_wall_seconds();

// Takes note of what standard input is (a console or a pipe or file);
// called once at start-up before any input is read.
void platform_init_input();
// True when standard input holds something to read (or its end) right now.
bool platform_input_waiting();
// On a console with a key waiting: reads that key, echoed, and returns it.
// -1 otherwise (no console, no key), and always on Linux, where a line is
// read whole.
int platform_console_key();

int platform_processor_count();
// Bytes of physical memory of the machine; 0 when the system does not say.
uint64_t platform_physical_memory();
int platform_process_id();

// The system's page size: the unit of platform_map_zeroed.
size_t platform_page_bytes();
// Zeroed memory of at least bytes, aligned to 64 bytes or more, backed by
// the system only as it is touched where the system can. Null on failure.
// Where the system has large pages and what follows the first lead bytes
// (a multiple of the page size) is a large page or more, that part starts
// on a large-page boundary and is offered large pages.
void* platform_map_zeroed(size_t bytes, size_t lead);
void platform_unmap(void* memory, size_t bytes);
// Zeroes a mapping made by platform_map_zeroed.
void platform_zero_mapped(void* memory, size_t bytes);

// The file name of the endgame-bitbase library, loaded at run time.
#if defined(_WIN32)
constexpr char PLATFORM_VORN_LIBRARY_FILE[] = "vorndll64.dll";
#else
constexpr char PLATFORM_VORN_LIBRARY_FILE[] = "vornso.so";
#endif
// Opens the library file at path; null when it cannot be loaded.
void* platform_load_library(const char* path);
void* platform_library_symbol(void* library, const char* name);

// Writes length bytes of text to an unbuffered stream in text mode (standard
// output, the log) and flushes it: with one system call where the system
// takes the whole at once, so a reader gets it in one piece. On Windows
// each "\n" goes out as "\r\n", as the stream's text mode writes it.
void platform_write_text(FILE* stream, const char* text, size_t length);

// Creates path for writing only when no such file exists; null otherwise
// (errno EEXIST when it does).
FILE* platform_create_new_file(const char* path);
// Creates a new file from name_template, whose last six characters are
// "XXXXXX" and are replaced, opened "wb" with the ordinary rights of a new
// file. Null with errno set on failure.
FILE* platform_create_temp_file(char* name_template);
// Bytes in the open file; -1 when it cannot be told.
long long platform_file_size(FILE* file);
// Writes the file's data through to the disk; false with errno set.
bool platform_sync_file(FILE* file);
// Puts from in the place of to, replacing an existing to; false with
// errno set.
bool platform_replace_file(const char* from, const char* to);
// True when both names lead to one existing file.
bool platform_same_file(const char* a, const char* b);

// Brackets a library call that keeps memory it never frees, so that a
// leak check of the engine does not stop on it (no-ops without one).
void platform_pause_leak_checks();
void platform_resume_leak_checks();
