// vorn_without_probe.cpp - a broken stand-in bitbase library with a loader
// but no probe entry point; the engine must not use it. Its loader leaves
// vorn_partial_loaded.txt behind should it ever be called.
#include <cstdio>

extern "C" int load_vorn_5men(const char*, int, int) {
  FILE* out = fopen("vorn_partial_loaded.txt", "w");
  if (out) fclose(out);
  return 1;
}
