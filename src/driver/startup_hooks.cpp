// startup_hooks.cpp - stand-ins for the opening book, the bitbase loader
// and the thread pool as start-up calls them. Every definition here is weak,
// so the real one replaces it at link time without a clash; delete a
// stand-in once its real code has landed.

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

KELVARO_STAND_IN std::atomic<int> vorn_available{0};
KELVARO_STAND_IN std::atomic<unsigned char> vorn_loading_done{0};

// No bitbase library yet: loading ends at once, without bitbases.
KELVARO_STAND_IN void vorn_loader_thread() {
  vorn_available = 0;
  vorn_loading_done = 1;
}

KELVARO_STAND_IN int book_on = 0;
KELVARO_STAND_IN void open_book() {}
