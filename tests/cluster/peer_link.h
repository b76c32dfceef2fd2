// peer_link.h - what the test peers share: the engine's rank beside them,
// the failure count and its report, sending to the engine and receiving
// what it sends, the peer's own positions, and the start and end of a
// peer's MPI run (through the engine's own start-up, so that every
// program of a run starts MPI alike).
#pragma once

#include <mpi.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "board/attacks.h"
#include "board/notation.h"
#include "board/position.h"
#include "eval/pcsq.h"
#include "search/cluster.h"

namespace peer {

inline int engine = 0;
inline int failures = 0;

inline const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

struct Arrival {
  int tag = -1;
  int bytes = 0;
  std::vector<char> data;
};

inline void fail(const std::string& what) {
  printf("peer FAIL: %s\n", what.c_str());
  fflush(stdout);
  failures++;
}

inline void send(int tag, const void* data, int bytes) {
  MPI_Send(const_cast<void*>(data), bytes, MPI_BYTE, engine, tag, MPI_COMM_WORLD);
}

// The next message from the engine, if one waits. The buffer has room for
// a whole MERGE past the bytes that came, so a short message reads as
// zeros there.
inline bool poll_message(Arrival* a) {
  int waiting = 0;
  MPI_Status status;
  MPI_Iprobe(engine, MPI_ANY_TAG, MPI_COMM_WORLD, &waiting, &status);
  if (!waiting) return false;
  MPI_Get_count(&status, MPI_BYTE, &a->bytes);
  a->tag = status.MPI_TAG;
  a->data.assign((size_t)a->bytes + sizeof(MergeMessage), 0);
  MPI_Recv(a->data.data(), a->bytes, MPI_BYTE, engine, a->tag, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
  return true;
}

// How long a peer waits for what the engine must send before it calls the
// engine hung: far above what a loaded or CPU-limited machine needs.
inline constexpr int ENGINE_GUARD_MS = 240000;

// Between two looks for a message: the peer leaves the processor to the
// engine, which a hot loop would hold up on a machine with few to spare.
inline void pause_briefly() { std::this_thread::sleep_for(std::chrono::microseconds(100)); }

// What came, as a record of type T: the bytes that came, zeros after them.
template <class T>
T message_as(const Arrival& a) {
  T t;
  memset(&t, 0, sizeof t);
  memcpy(&t, a.data.data(), a.bytes < (int)sizeof t ? (size_t)a.bytes : sizeof t);
  return t;
}

// The peer's positions, freed at its end.
inline std::vector<SearchBlock*> blocks;

inline SearchBlock* new_block(const char* fen) {
  SearchBlock* b = new SearchBlock();
  blocks.push_back(b);
  init_search_block(b);
  set_fen(b, fen);
  return b;
}

inline Move move_of(SearchBlock* b, const char* text) {
  Move m = 0;
  coord_to_move(&m, text);
  if (!complete_user_move(b, &m)) fail(std::string("the peer's own move is not legal: ") + text);
  return m;
}

// MPI as the engine starts it, and the tables the peer's positions need.
inline void start_peer(int* argc, char*** argv) {
  start_mpi_process(argc, argv);
  create_init_message_type();
  init_attack_tables();
  init_pcsq();
  engine = 1 - mpi_rank;
}

// The verdict, then the end of the run: the exit status of the peer.
inline int end_peer() {
  if (failures == 0) printf("peer: all checks passed\n");
  fflush(stdout);
  for (SearchBlock* b : blocks) {
    destroy_search_block(b);
    delete b;
  }
  // As the engine ends: the messages still coming are received first.
  finalize_mpi();
  return failures == 0 ? 0 : 1;
}

}  // namespace peer
