// startup_hooks.cpp - stand-ins for the opening book, the thread pool, the
// hash tables and the game loops as start-up and the interpreter call them.
// Every definition here is weak, so the real one replaces it at link time
// without a clash; delete a stand-in once its real code has landed.

#include "driver/startup_hooks.h"

#include "driver/startup.h"
#include "platform/platform.h"
#include "search/cluster.h"
#include "search/records.h"

#define KELVARO_STAND_IN __attribute__((weak))

KELVARO_STAND_IN std::atomic<int> thread_count{1};
KELVARO_STAND_IN std::atomic<int> ready_thread_count{0};

// A worker process with no search of its own yet: it waits for the end of
// the run, which process 0 announces with ABORT.
KELVARO_STAND_IN void run_search_loop(ThreadRecord*) {
  for (;;) {
    int arrived = 0;
    MPI_Status status;
    platform_lock(&mpi_lock);
    MPI_Iprobe(MPI_ANY_SOURCE, ABORT, MPI_COMM_WORLD, &arrived, &status);
    if (arrived) {
      MPI_Recv(nullptr, 0, MPI_INT, status.MPI_SOURCE, ABORT, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
    }
    platform_unlock(&mpi_lock);
    if (arrived) finalize_and_exit(0);
    platform_sleep_us(1000);
  }
}

KELVARO_STAND_IN int book_on = 0;
KELVARO_STAND_IN void open_book() {}

// No hash tables yet: nothing to empty.
KELVARO_STAND_IN void clear_hash_tables() {}

// No search yet: the position waits for the next command.
KELVARO_STAND_IN CommandOutcome run_think_loop() { return COMMAND_GO_ON; }
KELVARO_STAND_IN CommandOutcome run_analysis_loop() { return COMMAND_GO_ON; }
