// bitbase.cpp - the endgame-bitbase settings, the loader thread that opens
// the library once at start-up, and the building of its file name.

#include "eval/bitbase.h"

#include <climits>
#include <cstring>

#include "platform/output.h"
#include "platform/platform.h"

char vorn_path[VORN_PATH_SIZE] = "./vorn/";
int vorn_cache_size = 4;
int vorn_load_type = 1;

std::atomic<int> vorn_available{0};
VornProbeFn probe_vorn_fn = nullptr;
std::atomic<unsigned char> vorn_loading_done{0};
std::atomic<unsigned char> vorn_loader_started{0};

typedef int (*VornLoadFn)(const char*, int, int);


bool join_vorn_library_path(const char* path, char* out, size_t size) {
  size_t length = strlen(path);
  bool needs_separator = length > 0 && path[length - 1] != '\\' && path[length - 1] != '/';
  size_t total = length + (needs_separator ? 1 : 0) + strlen(PLATFORM_VORN_LIBRARY_FILE);
  if (total + 1 > size) {
    if (size > 0) out[0] = '\0';
    return false;
  }
  memcpy(out, path, length);
  // A path written with backslashes goes on with one.
  if (needs_separator) out[length++] = strchr(path, '\\') ? '\\' : '/';
  strcpy(out + length, PLATFORM_VORN_LIBRARY_FILE);
  return true;
}

int load_vorn(const char* path, int cache_bytes) {
  char name[VORN_PATH_SIZE];
  if (!join_vorn_library_path(path, name, sizeof name)) {
    print_message("Error (path too long for the library's file name): %s\n", path);
    print_message("VornProbe not Loaded!\n");
    return 0;
  }
  void* library = platform_load_library(name);
  if (!library) {
    print_message("VornProbe not Loaded!\n");
    return 0;
  }
  VornLoadFn load = reinterpret_cast<VornLoadFn>(platform_library_symbol(library, "load_vorn_5men"));
  probe_vorn_fn = reinterpret_cast<VornProbeFn>(platform_library_symbol(library, "probe_vorn_5men"));
  // A library without its loader cannot answer probes; it is not used.
  if (!load || !probe_vorn_fn) {
    probe_vorn_fn = nullptr;
    print_message("VornProbe not Loaded!\n");
    return 0;
  }
  // The library is told the path as it was set, without the file name.
  load(path, cache_bytes, vorn_load_type);
  return 1;
}

// Megabytes to bytes within what the library's int can take.
static int cache_bytes_of(int megabytes) {
  long long bytes = (long long)megabytes * 1048576;
  if (bytes < 0) return 0;
  return bytes > INT_MAX ? INT_MAX : (int)bytes;
}

void vorn_loader_thread() {
  vorn_loader_started = 1;
  int t0 = get_time_ms();
  vorn_cache_size = cache_bytes_of(vorn_cache_size);
  vorn_available.store(load_vorn(vorn_path, vorn_cache_size), std::memory_order_relaxed);
  print_message("loading_time = %ds\n", ms_since(t0) / 1000);
  // Publishes vorn_available and probe_vorn_fn: whoever sees the flag set
  // (with an acquiring load) sees them too.
  vorn_loading_done.store(1, std::memory_order_release);
}
