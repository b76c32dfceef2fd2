// cluster.h - the processes of a run: this process's rank, the process
// count and host name, the locks around MPI calls and split points, the
// message tags and the datatype of the root-position message.
#pragma once

#include <mpi.h>

#include "platform/platform.h"

enum MessageTag {
  QUIT = 0,
  INIT = 1,
  RELAX = 2,
  HELP = 3,
  CANCEL = 4,
  SPLIT = 5,
  MERGE = 6,
  PING = 7,
  PONG = 8,
  ABORT = 9
};

enum { INIT_FEN_SIZE = 128, INIT_MAX_MOVES = 127 };

// The root position of a search: a FEN before the root and the moves since.
struct InitMessage {
  char fen[INIT_FEN_SIZE];
  int count;
  int moves[INIT_MAX_MOVES];
};

// Until MPI starts the run counts as process 0 of 1.
extern int mpi_rank;
extern int mpi_size;
extern char processor_name[MPI_MAX_PROCESSOR_NAME];
extern MPI_Datatype init_message_type;

// No other lock is taken while mpi_lock is held.
extern PlatformLock mpi_lock;
extern PlatformLock split_lock;

// Builds init_message_type: 128 chars, then 128 ints (count and moves).
void create_init_message_type();

// Releases the datatype and finalises MPI, when MPI runs and has not been
// finalised yet (a "quit" of the configuration file comes before MPI).
void finalize_mpi();

struct ThreadRecord;

// Receives and handles waiting messages on thread record 0 of a run of
// several processes; returns once the record is no longer ready and no
// message waits.
void serve_cluster_messages(ThreadRecord* record);

// Sends a message without payload (0 ints) to rank, under mpi_lock; the
// request is released at once.
void send_empty_message(int rank, int tag);
