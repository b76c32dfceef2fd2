// startup_hooks.cpp - stand-ins for the cluster's message service, the
// bitbase probe and the game loops as start-up and the interpreter call them.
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

// The probe call as the bitbase library takes it: the side to move, both
// kings, then up to three men as (piece code, sq64) in a fixed order of
// codes, pawns first; unused pairs (0, 0).
bool probe_bitbase(SearchBlock* b, int* score) {
  static const int order[10] = {WPAWN, WKNIGHT, WBISHOP, WROOK, WQUEEN, BPAWN, BKNIGHT, BBISHOP, BROOK, BQUEEN};
  int men[6] = {0, 0, 0, 0, 0, 0};
  int filled = 0;
  for (int code : order) {
    for (PieceListNode* n = b->piece_list[code]; n && filled < 3; n = n->next) {
      men[2 * filled] = code;
      men[2 * filled + 1] = sq64_of(n->sq);
      filled++;
    }
  }
  *score = probe_vorn_fn(b->player, sq64_of(b->piece_list[WKING]->sq), sq64_of(b->piece_list[BKING]->sq), men[0],
                         men[1], men[2], men[3], men[4], men[5]);
  return *score != 99999;
}

// No search yet: the position waits for the next command.
CommandOutcome run_think_loop() { return COMMAND_GO_ON; }
CommandOutcome run_analysis_loop() { return COMMAND_GO_ON; }
