// mpi_start_shim.cpp - preloaded into the processes of a test run
// (mpiexec -genv LD_PRELOAD ...), it stands between a program and MPI's
// start-up. It leaves behind a block that nothing points to, as the
// hardware probes of some MPI libraries do, so that a leak check which
// counts MPI's start-up against the program fails the run; and when
// KELVARO_GRANTED_THREAD_LEVEL names a level, no more than that level is
// granted, as by a library built for one thread.
#include <mpi.h>

#include <cstdint>
#include <cstdlib>

namespace {
// Only the block's scrambled address is kept: no scan for pointers finds it.
volatile uintptr_t scrambled_block = 0;
}  // namespace

extern "C" int MPI_Init_thread(int* argc, char*** argv, int required, int* provided) {
  const int result = PMPI_Init_thread(argc, argv, required, provided);
  scrambled_block = (uintptr_t)calloc(1, 1016) ^ UINTPTR_MAX;
  const char* level = getenv("KELVARO_GRANTED_THREAD_LEVEL");
  if (level && *level && *provided > atoi(level)) *provided = atoi(level);
  return result;
}
