// fake_vorn.cpp - a stand-in endgame-bitbase library for the loader's tests.
// It has the two entry points the engine resolves; its loader writes what
// it was given to vorn_loaded.txt in the working directory, and its probe
// knows no position.
#include <cstdio>

extern "C" int load_vorn_5men(const char* path, int cache_bytes, int load_type) {
  FILE* out = fopen("vorn_loaded.txt", "w");
  if (!out) return 0;
  fprintf(out, "%s|%d|%d\n", path, cache_bytes, load_type);
  fclose(out);
  return 1;
}

extern "C" int probe_vorn_5men(int, int, int, int, int, int, int, int, int) { return 99999; }
