// cluster.cpp - the start of MPI, the process identity of a run, its locks,
// the root-position datatype and the sending of messages without payload.

#include "search/cluster.h"

#include <cstddef>

#include "platform/platform.h"

int mpi_rank = 0;
int mpi_size = 1;
char processor_name[MPI_MAX_PROCESSOR_NAME];
MPI_Datatype init_message_type = MPI_DATATYPE_NULL;

PlatformLock mpi_lock = PLATFORM_LOCK_INITIALIZER;
PlatformLock split_lock = PLATFORM_LOCK_INITIALIZER;

int start_mpi_process(int* argc, char*** argv) {
  int provided = MPI_THREAD_SINGLE;
  // MPI's start-up keeps blocks of its hardware probe that it never frees,
  // some in modules it unloads before the leak check runs at exit; they
  // are the library's, and a leak check of the program must not stop on
  // them.
  platform_pause_leak_checks();
  MPI_Init_thread(argc, argv, MPI_THREAD_SERIALIZED, &provided);
  platform_resume_leak_checks();
  MPI_Comm_size(MPI_COMM_WORLD, &mpi_size);
  MPI_Comm_rank(MPI_COMM_WORLD, &mpi_rank);
  // A level is granted per process: a run refused in one process only
  // would leave the others waiting for it.
  int lowest = provided;
  MPI_Allreduce(&provided, &lowest, 1, MPI_INT, MPI_MIN, MPI_COMM_WORLD);
  return lowest;
}

void create_init_message_type() {
  // The int block runs from count through the moves, as one array of 128.
  int lengths[2] = {INIT_FEN_SIZE, 1 + INIT_MAX_MOVES};
  MPI_Aint displacements[2] = {(MPI_Aint)offsetof(InitMessage, fen),
                               (MPI_Aint)offsetof(InitMessage, count)};
  MPI_Datatype types[2] = {MPI_CHAR, MPI_INT};
  MPI_Type_create_struct(2, lengths, displacements, types, &init_message_type);
  MPI_Type_commit(&init_message_type);
}

// Set under mpi_lock once MPI is about to end: no thread calls MPI after.
bool mpi_closed = false;
// Set under mpi_lock before the last messages are received: nothing is sent
// after, so that every message sent is received before MPI ends.
static bool sends_closed = false;

void finalize_mpi() {
  int started = 0, finished = 0;
  MPI_Initialized(&started);
  MPI_Finalized(&finished);
  if (!started || finished) return;
  platform_lock(&mpi_lock);
  sends_closed = true;
  platform_unlock(&mpi_lock);
  if (mpi_size > 1) {
    drain_cluster_messages();
    complete_split_sends();
  }
  platform_lock(&mpi_lock);
  mpi_closed = true;
  platform_unlock(&mpi_lock);
  if (init_message_type != MPI_DATATYPE_NULL) MPI_Type_free(&init_message_type);
  MPI_Finalize();
}

// Under mpi_lock, MPI running.
static void start_send(const void* data, int bytes, int rank, int tag, MPI_Request* request) {
  if (bytes == 0) {
    MPI_Isend(nullptr, 0, MPI_INT, rank, tag, MPI_COMM_WORLD, request);
  } else {
    MPI_Isend(const_cast<void*>(data), bytes, MPI_BYTE, rank, tag, MPI_COMM_WORLD, request);
  }
}

void send_message(const void* data, int bytes, int rank, int tag) {
  // A rank outside the run (MPI would end the process on it) gets nothing.
  if (rank < 0 || rank >= mpi_size || rank == mpi_rank) return;
  platform_lock(&mpi_lock);
  if (!mpi_closed && !sends_closed) {
    MPI_Request request;
    start_send(data, bytes, rank, tag, &request);
    MPI_Request_free(&request);
  }
  platform_unlock(&mpi_lock);
}

bool send_message_kept(const void* data, int bytes, int rank, int tag, MPI_Request* request) {
  if (rank < 0 || rank >= mpi_size || rank == mpi_rank) return false;
  platform_lock(&mpi_lock);
  const bool open = !mpi_closed && !sends_closed;
  if (open) start_send(data, bytes, rank, tag, request);
  platform_unlock(&mpi_lock);
  return open;
}

void send_empty_message(int rank, int tag) { send_message(nullptr, 0, rank, tag); }
