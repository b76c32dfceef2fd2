// startup_hooks.cpp - stand-in for the cluster's message service as start-up
// and the thread pool call it.
// Each is an ordinary definition: the code that really provides one must
// delete its stand-in here, or the link fails on the duplicate, which is
// safer than a stand-in that silently stays in use.

#include "driver/startup_hooks.h"

#include "driver/startup.h"
#include "platform/platform.h"
#include "search/cluster.h"
#include "search/records.h"

// Thread 0 of a worker process waits here, ready, for the cluster's
// messages; until they are served, it only waits for the end of the run,
// which process 0 announces with ABORT.
void serve_cluster_messages(ThreadRecord* record) {
  while (record->state == THREAD_READY) {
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

