// hostile_peer.cpp - a process of an MPI run beside the engine that sends
// it every kind of malformed message and checks that the engine drops each
// and keeps answering. Started by mpiexec in either place:
//   mpiexec -n 1 hostile_peer : -n 1 kelvaro   (the engine is a worker)
//   mpiexec -n 1 kelvaro : -n 1 hostile_peer   (the engine is process 0)
// It prints "peer: all checks passed" at the end, or "peer FAIL: ..." and
// ends the run.
#include <mpi.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "board/attacks.h"
#include "board/notation.h"
#include "board/position.h"
#include "eval/pcsq.h"
#include "search/cluster.h"

namespace {

int engine = 0;
int failures = 0;

struct Arrival {
  int tag = -1;
  int bytes = 0;
  std::vector<char> data;
};

void fail(const char* what) {
  printf("peer FAIL: %s\n", what);
  fflush(stdout);
  failures++;
}

void send(int tag, const void* data, int bytes) {
  MPI_Send(const_cast<void*>(data), bytes, MPI_BYTE, engine, tag, MPI_COMM_WORLD);
}

// The next message from the engine within the time allowed; HELP (which
// the engine sends when it is idle) is noted and skipped unless wanted.
bool next_message(Arrival* a, bool skip_help, int* helps, int timeout_ms = 20000) {
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    int waiting = 0;
    MPI_Status status;
    MPI_Iprobe(engine, MPI_ANY_TAG, MPI_COMM_WORLD, &waiting, &status);
    if (waiting) {
      MPI_Get_count(&status, MPI_BYTE, &a->bytes);
      a->tag = status.MPI_TAG;
      a->data.assign((size_t)a->bytes + 1, 0);
      MPI_Recv(a->data.data(), a->bytes, MPI_BYTE, engine, a->tag, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
      if (a->tag == HELP && skip_help) {
        if (helps) ++*helps;
        continue;
      }
      return true;
    }
    const auto spent = std::chrono::steady_clock::now() - start;
    if (std::chrono::duration_cast<std::chrono::milliseconds>(spent).count() > timeout_ms) return false;
  }
}

// The engine answers PING with PONG, and nothing else comes before it:
// everything sent earlier was handled and dropped.
void expect_pong(const char* after) {
  send(PING, nullptr, 0);
  Arrival a;
  if (!next_message(&a, true, nullptr)) {
    printf("peer FAIL: no PONG after %s\n", after);
    failures++;
    return;
  }
  if (a.tag != PONG) {
    printf("peer FAIL: tag %d instead of PONG after %s\n", a.tag, after);
    failures++;
  }
}

// The peer's positions, freed at its end.
std::vector<SearchBlock*> blocks;

SearchBlock* new_block(const char* fen) {
  SearchBlock* b = new SearchBlock();
  blocks.push_back(b);
  init_search_block(b);
  set_fen(b, fen);
  return b;
}

Move move_of(SearchBlock* b, const char* text) {
  Move m = 0;
  coord_to_move(&m, text);
  if (!complete_user_move(b, &m)) fail("a move of the peer's own is not legal");
  return m;
}

const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

InitMessage good_init(SearchBlock* b) {
  InitMessage m;
  memset(&m, 0, sizeof m);
  snprintf(m.fen, sizeof m.fen, "%s", START);
  set_fen(b, START);
  const char* moves[] = {"e2e4", "e7e5"};
  for (const char* text : moves) {
    m.moves[m.count++] = (int)move_of(b, text);
    make_move(b, (Move)m.moves[m.count - 1]);
  }
  return m;
}

SplitMessage split_of(SearchBlock* root, std::vector<const char*> path) {
  SplitMessage m;
  memset(&m, 0, sizeof m);
  m.block_address[0] = 0xABCD0000u + (uint32_t)path.size();
  m.block_address[1] = 0x7F;
  m.depth = 5 * 4;
  m.alpha = -60;
  m.beta = 60;
  m.node_type = 0;
  m.search_state = 1;
  for (const char* text : path) {
    m.path[m.path_length++] = (int32_t)move_of(root, text);
    make_move(root, (Move)m.path[m.path_length - 1]);
  }
  for (int i = 0; i < m.path_length; i++) unmake_move(root);
  return m;
}

void send_split(const SplitMessage& m, int bytes = -1) {
  send(SPLIT, &m, bytes >= 0 ? bytes : 40 + 4 * m.path_length);
}

// The MERGE that answers a SPLIT: move 0 when the SPLIT was refused.
bool expect_merge(const SplitMessage& m, bool searched, const char* what) {
  Arrival a;
  if (!next_message(&a, true, nullptr, 60000) || a.tag != MERGE) {
    printf("peer FAIL: no MERGE for %s\n", what);
    failures++;
    return false;
  }
  MergeMessage g;
  memset(&g, 0, sizeof g);
  memcpy(&g, a.data.data(), a.bytes < (int)sizeof g ? (size_t)a.bytes : sizeof g);
  bool ok = g.block_address[0] == m.block_address[0] && g.block_address[1] == m.block_address[1] &&
            a.bytes == 64 + 4 * g.pv_end;
  if (searched) {
    ok = ok && (Move)g.move == (Move)m.path[m.path_length - 1] && g.score > -MATE_SCORE &&
         g.score < MATE_SCORE && g.nodes[0] > 0;
  } else {
    ok = ok && g.move == 0;
  }
  if (!ok) {
    printf("peer FAIL: wrong MERGE for %s (move %d score %d pv_end %d bytes %d)\n", what, g.move, g.score,
           g.pv_end, a.bytes);
    failures++;
  }
  return ok;
}

// The engine is a worker process: this peer is process 0.
void as_process_zero() {
  int helps = 0;
  Arrival a;
  if (!next_message(&a, false, &helps) || a.tag != HELP) fail("the idle worker asked for no work");
  expect_pong("start-up");

  SearchBlock* root = new_block(START);
  // Sizes that fit no tag, and payloads where none belongs.
  char junk[400];
  memset(junk, 0x5A, sizeof junk);
  send(INIT, junk, 100);
  send(SPLIT, junk, 20);
  send(SPLIT, junk, 400);
  send(MERGE, junk, 30);
  send(RELAX, junk, 4);
  send(QUIT, junk, 8);
  send(42, junk, 12);
  send(42, nullptr, 0);
  std::vector<char> huge(2u << 20, 1);
  send(PING, huge.data(), (int)huge.size());
  expect_pong("messages of wrong sizes");

  // INITs whose contents are wrong.
  InitMessage init = good_init(root);
  InitMessage bad = init;
  memset(bad.fen, 'p', sizeof bad.fen);
  MPI_Send(&bad, 1, init_message_type, engine, INIT, MPI_COMM_WORLD);
  bad = init;
  bad.count = 128;
  MPI_Send(&bad, 1, init_message_type, engine, INIT, MPI_COMM_WORLD);
  bad.count = -1;
  MPI_Send(&bad, 1, init_message_type, engine, INIT, MPI_COMM_WORLD);
  bad = init;
  snprintf(bad.fen, sizeof bad.fen, "%s", "rnbqkbnr/pppppppp/8/8 w KQkq - 0 1");
  MPI_Send(&bad, 1, init_message_type, engine, INIT, MPI_COMM_WORLD);
  bad = init;
  bad.moves[1] = bad.moves[0];
  MPI_Send(&bad, 1, init_message_type, engine, INIT, MPI_COMM_WORLD);
  // A MERGE for a block the engine never shared.
  MergeMessage merge;
  memset(&merge, 0, sizeof merge);
  merge.block_address[0] = 0x1000;
  merge.pv_end = 0;
  send(MERGE, &merge, 64);
  expect_pong("bad INITs and a stray MERGE");

  // No root yet: a sound SPLIT is answered as stopped.
  SearchBlock* after = new_block(START);
  good_init(after);
  SplitMessage good = split_of(after, {"g1f3"});
  send_split(good);
  expect_merge(good, false, "a SPLIT before any INIT");

  MPI_Send(&init, 1, init_message_type, engine, INIT, MPI_COMM_WORLD);
  expect_pong("a good INIT");

  struct BadSplit {
    const char* what;
    void (*spoil)(SplitMessage*);
    int bytes;
  };
  const BadSplit bad_splits[] = {
      {"a SPLIT without a path", [](SplitMessage* m) { m->path_length = 0; }, 40},
      {"a SPLIT with a path of 64", [](SplitMessage* m) { m->path_length = 64; }, 296},
      {"a SPLIT whose path passes its bytes", [](SplitMessage* m) { m->path_length = 3; }, 44},
      {"a SPLIT with an illegal move", [](SplitMessage* m) { m->path[0] = 0x00001234; }, -1},
      {"a SPLIT with a wild depth", [](SplitMessage* m) { m->depth = 1 << 20; }, -1},
      {"a SPLIT with an empty window", [](SplitMessage* m) { m->beta = m->alpha; }, -1},
      {"a SPLIT with node type 5", [](SplitMessage* m) { m->node_type = 5; }, -1},
      {"a SPLIT with state 2", [](SplitMessage* m) { m->search_state = 2; }, -1},
      {"a SPLIT with extension 7", [](SplitMessage* m) { m->extended = 7; }, -1},
      {"a SPLIT with reduction -8", [](SplitMessage* m) { m->reduction = -8; }, -1},
  };
  for (const BadSplit& c : bad_splits) {
    SplitMessage m = good;
    c.spoil(&m);
    send_split(m, c.bytes);
    expect_merge(m, false, c.what);
  }

  send_split(good);
  expect_merge(good, true, "a good SPLIT");
  SplitMessage deeper = split_of(after, {"g1f3", "b8c6"});
  send_split(deeper);
  expect_merge(deeper, true, "a good SPLIT one ply deeper");
  SplitMessage other = split_of(after, {"d2d4"});
  send_split(other);
  expect_merge(other, true, "a good SPLIT down another line");

  // All its threads are idle: it has nothing to give.
  send(HELP, nullptr, 0);
  if (!next_message(&a, true, nullptr) || a.tag != CANCEL) fail("HELP to an idle worker got no CANCEL");
  expect_pong("the SPLITs");

  send(ABORT, nullptr, 0);
}

// The engine is process 0 and searches: this peer is a worker process.
void as_worker() {
  int helps = 0;
  Arrival a;
  if (!next_message(&a, false, &helps, 60000) || a.tag != INIT || a.bytes != (int)sizeof(InitMessage)) {
    fail("no INIT from process 0");
  }
  char junk[400];
  memset(junk, 0x5A, sizeof junk);
  InitMessage init;
  memcpy(&init, a.data.data(), sizeof init);
  // Messages only process 0 may send, and messages of wrong sizes.
  MPI_Send(&init, 1, init_message_type, engine, INIT, MPI_COMM_WORLD);
  send(RELAX, nullptr, 0);
  send(ABORT, nullptr, 0);
  send(QUIT, nullptr, 0);
  send(CANCEL, nullptr, 0);
  send(SPLIT, junk, 44);
  send(SPLIT, junk, 10);
  send(MERGE, junk, 400);
  send(42, junk, 12);
  MergeMessage merge;
  memset(&merge, 0, sizeof merge);
  merge.block_address[0] = 0x1000;
  send(MERGE, &merge, 64);
  expect_pong("messages process 0 must drop");

  // Ask for work; answer every SPLIT first with MERGEs that must be
  // dropped, then with a stopped search.
  send(HELP, nullptr, 0);
  int splits = 0;
  for (;;) {
    if (!next_message(&a, false, &helps, 120000)) {
      fail("process 0 sent nothing more");
      return;
    }
    if (a.tag == ABORT) break;
    if (a.tag != SPLIT) continue;
    SplitMessage m;
    memset(&m, 0, sizeof m);
    memcpy(&m, a.data.data(), a.bytes < (int)sizeof m ? (size_t)a.bytes : sizeof m);
    splits++;
    MergeMessage g;
    memset(&g, 0, sizeof g);
    g.block_address[0] = m.block_address[0];
    g.block_address[1] = m.block_address[1];
    const int p = m.path_length - 1;
    g.pv_end = p;
    MergeMessage wrong = g;
    wrong.block_address[0] ^= 0x40;
    send(MERGE, &wrong, 64 + 4 * p);
    wrong = g;
    wrong.move = 0x00001234;
    wrong.score = 5;
    send(MERGE, &wrong, 64 + 4 * p);
    wrong = g;
    wrong.move = m.path[p];
    wrong.score = 30000;
    send(MERGE, &wrong, 64 + 4 * p);
    wrong = g;
    wrong.pv_end = 64;
    wrong.move = m.path[p];
    send(MERGE, &wrong, 64 + 4 * p);
    g.nodes[0] = 1;
    send(MERGE, &g, 64 + 4 * p);
  }
  printf("peer: %d SPLITs answered\n", splits);
}

}  // namespace

int main(int argc, char** argv) {
  start_mpi_process(&argc, &argv);
  create_init_message_type();
  init_attack_tables();
  init_pcsq();
  engine = 1 - mpi_rank;
  if (mpi_size != 2) {
    fail("the run must hold the peer and the engine alone");
  } else if (mpi_rank == 0) {
    as_process_zero();
  } else {
    as_worker();
  }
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
