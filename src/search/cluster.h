// cluster.h - the processes of a run: the start of MPI in every program of
// a run, this process's rank, the process count and host name, the locks
// around MPI calls and split points, the message tags and the datatype of
// the root-position message.
#pragma once

#include <mpi.h>

#include "platform/platform.h"

#include <cstdint>

#include "board/types.h"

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

// One move of a split node handed to a worker process: 40 + 4n bytes are
// sent (n = path_length), 32-bit words in the machine's byte order.
enum { SPLIT_FIXED_BYTES = 40, MERGE_FIXED_BYTES = 64 };
struct SplitMessage {
  uint32_t block_address[2];  // the owner's split block, low word first
  int32_t depth;              // of the child, quarter plies
  int32_t alpha;              // the child's window
  int32_t beta;
  int32_t node_type;          // the child's
  int32_t search_state;       // always TRY_NULL
  int32_t extended;
  int32_t reduction;
  int32_t path_length;        // n: moves from the root to the child
  int32_t path[MAX_PLY];      // the split move last; 0 is a null move
};
static_assert(sizeof(SplitMessage) == 296, "SplitMessage layout");

// A worker process's result for one SplitMessage: 64 + 4 * pv_end bytes.
struct MergeMessage {
  uint32_t block_address[2];  // as received
  uint32_t nodes[2];          // 64-bit counters, low word first
  uint32_t qnodes[2];
  uint32_t time_check_at[2];
  int32_t eval_count;
  int32_t lazy_eval_count;
  int32_t split_count;
  int32_t bad_split_count;
  int32_t vorn_probe_count;
  int32_t move;    // 0 when the search was stopped or aborted
  int32_t score;   // from the split node's side
  int32_t pv_end;  // one past the last PV ply; the split ply for no PV
  int32_t pv[MAX_PLY];  // pv[q] for q = split ply .. pv_end - 1
};
static_assert(sizeof(MergeMessage) == 320, "MergeMessage layout");

// Until MPI starts the run counts as process 0 of 1.
extern int mpi_rank;
extern int mpi_size;
extern char processor_name[MPI_MAX_PROCESSOR_NAME];
extern MPI_Datatype init_message_type;

// No other lock is taken while mpi_lock is held. mpi_closed (under it) is
// set once MPI is about to end.
extern PlatformLock mpi_lock;
extern bool mpi_closed;
extern PlatformLock split_lock;

// Starts MPI in one process of a run and sets mpi_size and mpi_rank. Asks
// for MPI_THREAD_SERIALIZED: several threads of a process call MPI, one at
// a time under mpi_lock. Memory that MPI's start-up keeps for good (its
// hardware probe) is not counted as a leak of the program. Every process
// of a run must call it, test peers included, since the processes agree on
// the result: the lowest thread level granted to any of them.
int start_mpi_process(int* argc, char*** argv);

// Builds init_message_type: 128 chars, then 128 ints (count and moves).
void create_init_message_type();

// Releases the datatype and finalises MPI, when MPI runs and has not been
// finalised yet (a "quit" of the configuration file comes before MPI).
void finalize_mpi();

struct ThreadRecord;
struct SearchBlock;

// The SPLIT built for each process: an owner writes entry h for host h
// (only after h's MERGE for the previous one has arrived); a worker process
// receives into the entry of its own rank.
extern SplitMessage split_messages[MAX_HOSTS];

// Processes that asked this one for work and wait for a SPLIT, first in
// first out. Guarded by split_lock.
bool idle_hosts_empty();
int first_idle_host();
void remove_first_idle_host();
void append_idle_host(int rank);

// The next move of split block b for a worker process, written into m;
// false when b has none left. Takes b's lock.
bool fill_split_message(SearchBlock* b, SplitMessage* m);
// Sends split_messages[host] to host at its used length and notes that
// host works on the block it names. The caller holds split_lock. The send
// is kept until it completes: split_buffer_free tells when entry host may
// be written again.
void send_split_message(int host);
bool split_buffer_free(int host);

// Whether host works on a split block of this process (under split_lock).
bool host_works_here(int host);
// The block of this process's thread records whose address is the one a
// SPLIT carried, or null: an address from outside is compared, never
// followed.
SearchBlock* find_split_block(const uint32_t address[2]);
// Takes host's MERGE g (bytes received) into split block b when host works
// on b and g passes its checks; false (dropped) otherwise. A score above
// the split node's beta stops the split once; one equal to it is exact.
bool merge_host_result(SearchBlock* b, int host, const MergeMessage* g, int bytes);
// The MERGE handling of an owner: the named block found and merged into;
// null when the message was dropped.
SearchBlock* take_host_result(int host, const MergeMessage* g, int bytes);
// After host's MERGE on b: the next move of b goes to host, or, when b has
// none left or was stopped, host leaves b and waits in idle_hosts again.
void hand_next_move(SearchBlock* b, int host);

// An owner never waits on one process without end. After a stop, a worker
// process that has not answered within this time is taken off its split
// (its result would be thrown away in any case).
enum { HOST_ANSWER_AFTER_STOP_MS = 100 };
// Takes every worker process still on split block b off it. Each still
// owes its MERGE: until that comes it gets no work (and its SPLIT buffer
// is not written); when it comes it is dropped and the process waits for
// work again.
void give_up_on_hosts(SearchBlock* b);
// The same for every split block of this process, once its whole search
// is stopped: no answer counts then, and a chain of nested splits must not
// wait once per split.
void give_up_on_all_hosts();
// When a wait for worker processes first saw the whole search stopped
// (get_time_ms); the first caller of a stopped search sets it, and a SPLIT
// sent (a search that goes on) clears it.
int search_stop_seen_ms();
// Whether host was taken off a split and its MERGE has not come yet.
bool host_owes_answer(int host);
// Bounds a 64-bit counter from another process before it is added: no
// SPLIT search comes near it, and sums stay far below the sign bit.
u64 bounded_host_count(u64 count);
enum : u64 { HOST_COUNT_LIMIT = 1ull << 48 };

// Sends CANCEL to every process queued in idle_hosts, emptying it.
void cancel_help_requests();

// Receives and handles waiting messages on thread record 0 of a run of
// several processes; returns once the record is no longer ready and no
// message waits. In process 0 it returns once no message waits (or after
// a batch of them), so that its caller can watch the input and the clock.
void serve_cluster_messages(ThreadRecord* record);
// Sends QUIT to every other process: the search of process 0 is stopped.
// Sent once per search; rearm_broadcast_quit (at each search's start)
// allows the next.
void broadcast_quit();
void rearm_broadcast_quit();
// Before MPI ends: receives and drops every message that waits until all
// processes have come here too, however late one comes, so that none is
// left unmatched; complete_split_sends then lets go of the SPLIT sends
// still kept.
void drain_cluster_messages();
void complete_split_sends();
// Seeds rand, which picks the processes asked for work, differently in
// every process of a run.
void seed_cluster_random();

// Sends bytes bytes of data (a message without payload as 0 ints) to rank
// under mpi_lock, the request released at once; nothing once MPI begins to end, and
// nothing to this process itself or to a rank outside the run. The data
// must stay as it is until the receiver has it.
void send_message(const void* data, int bytes, int rank, int tag);
// The same with the request kept in *request, for the caller to complete;
// false when nothing was sent.
bool send_message_kept(const void* data, int bytes, int rank, int tag, MPI_Request* request);
// Sends a message without payload (0 ints) to rank, under mpi_lock; the
// request is released at once. Nothing goes to this process itself or to a
// rank outside the run.
void send_empty_message(int rank, int tag);
