// startup_hooks.cpp - stand-ins for the opening book, the thread pool and the
// hash tables as start-up and the interpreter call them (the game loops are
// in game_loop.cpp).
// Each is an ordinary definition: the code that really provides one must
// delete its stand-in here, or the link fails on the duplicate, which is
// safer than a stand-in that silently stays in use.

#include "driver/startup_hooks.h"

#include "driver/startup.h"
#include "platform/platform.h"
#include "search/cluster.h"
#include "search/records.h"

std::atomic<int> thread_count{1};
std::atomic<int> ready_thread_count{0};

// A worker process with no search of its own yet: it waits for the end of
// the run, which process 0 announces with ABORT.
void run_search_loop(ThreadRecord*) {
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

int book_on = 0;
void open_book() {}

// No hash tables yet: nothing to empty.
void clear_hash_tables() {}
