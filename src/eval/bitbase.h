// bitbase.h - the endgame-bitbase library: its settings, loading it on a
// thread of its own at start-up, and the probe entry point it provides.
#pragma once

#include <atomic>
#include <cstddef>

#include "platform/platform.h"

enum {
  VORN_PATH_SIZE = 256,
  // The library's file name with its extension ("vornso.so" on Linux).
  VORN_FILE_NAME_LENGTH = sizeof PLATFORM_VORN_LIBRARY_FILE - 1,
  // The longest path whose library name (path, separator, file name, NUL)
  // still fits the VORN_PATH_SIZE bytes the loader builds it in.
  VORN_PATH_MAX_LENGTH = VORN_PATH_SIZE - 1 - 1 - VORN_FILE_NAME_LENGTH,
  // A larger cache does not fit the int of bytes the library takes.
  VORN_CACHE_MAX_MB = 2047
};

// Settings, normally given by the configuration file before loading.
extern char vorn_path[VORN_PATH_SIZE];  // directory of the library and its data
extern int vorn_cache_size;             // megabytes; bytes once loading has run
extern int vorn_load_type;              // 0 none, 1 3/4 men, 2 selective 5 men, 3 all 5 men

// side, white king, black king, then up to three (piece, square) pairs;
// returns the score for the side to move, or 99999 for no value.
typedef int (*VornProbeFn)(int, int, int, int, int, int, int, int, int);

// Results of loading. vorn_available and probe_vorn_fn are written before
// vorn_loading_done is set, and read only after it has been seen set.
extern std::atomic<int> vorn_available;
extern VornProbeFn probe_vorn_fn;
extern std::atomic<unsigned char> vorn_loading_done;
// Set first thing by the loader thread: once it is set, vorn_loading_done
// will be set too, so it is worth waiting for.
extern std::atomic<unsigned char> vorn_loader_started;

// The loader thread's body: loads the library and reports the time taken.
void vorn_loader_thread();

// Opens the library in path, resolves its entry points and has it load its
// data; 1 when loaded, 0 when it cannot be opened (the reason is printed).
int load_vorn(const char* path, int cache_bytes);

// Builds the library's file name for path into out (size bytes): path, a
// separator unless path is empty or already ends in one ('\\' when path
// holds a '\\', else '/'), and the file name. False, with out empty, when
// the name does not fit.
bool join_vorn_library_path(const char* path, char* out, size_t size);
