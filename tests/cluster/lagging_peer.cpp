// lagging_peer.cpp - a process of an MPI run beside the engine that takes
// the engine's work and then lags behind: it never answers (silent), it
// answers only after a delay whatever it is told meanwhile (slow), or it
// answers at once with a MERGE the engine must refuse (refusing). Started
// by mpiexec in either place:
//   mpiexec -n 1 kelvaro : -n 1 lagging_peer MODE   the peer is a worker
//       process of the engine, whose input the test drives
//   mpiexec -n 1 lagging_peer MODE : -n 1 kelvaro   the peer is process 0:
//       it hands the engine a SPLIT, takes a SPLIT of the engine's own,
//       stops the engine and checks that the engine answers within a bound
// As a worker it prints "peer: a SPLIT taken" at once on the first SPLIT of
// each search, so that a test can wait until the peer holds work. It
// prints "peer: all checks passed" at the end, or "peer FAIL: ...".
//
// usage: lagging_peer silent|slow|refusing [DELAY_MS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "peer_link.h"

namespace {

using namespace peer;

enum Mode { SILENT, SLOW, REFUSING };

Mode mode = SILENT;
int delay_ms = 12000;

// How long the engine may take to answer its owner once stopped, however
// its own worker process behaves: a guard against a hang, far above what
// the engine needs even on a loaded machine, and below the delay of the
// slow answers that a hung engine would wait for.
const int ANSWER_AFTER_STOP_GUARD_MS = 60000;

long long now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The peer as a worker process: its requests for work and its answers.
struct Work {
  bool asked = false;
  int splits = 0;
  // SPLITs taken since the last INIT (the search at hand).
  int splits_of_search = 0;
  Move previous_move = 0;
  // Slow answers not sent yet, each with the time it is due.
  std::vector<std::pair<long long, MergeMessage>> due;
  std::vector<int> due_bytes;
};

void ask(Work* w) {
  if (w->asked) return;
  send(HELP, nullptr, 0);
  w->asked = true;
}

// A MERGE the engine must refuse, of three kinds in turn: a move of an
// earlier node, a score past mate, a PV longer than the bytes sent.
int refused_answer(Work* w, const SplitMessage& m, MergeMessage* g) {
  const int p = m.path_length - 1;
  const Move move = (Move)m.path[p];
  g->move = (int32_t)move;
  g->score = 0;
  g->pv_end = p;
  int bytes = MERGE_FIXED_BYTES + 4 * p;
  switch (w->splits % 3) {
    case 0:
      g->move = w->previous_move && w->previous_move != move ? (int32_t)w->previous_move : 0x00001234;
      break;
    case 1:
      g->score = 30000;
      break;
    default:
      g->pv_end = p + 5 < MAX_PLY ? p + 5 : MAX_PLY;
      break;
  }
  return bytes;
}

// Takes one message for the worker side; true on ABORT.
bool work_on(Work* w, const Arrival& a) {
  switch (a.tag) {
    case INIT:
      w->splits_of_search = 0;
      ask(w);
      return false;
    case CANCEL:
      // As an idle engine would, it asks again.
      w->asked = false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      ask(w);
      return false;
    case ABORT:
      return true;
    case SPLIT:
      break;
    default:
      return false;
  }
  SplitMessage m = message_as<SplitMessage>(a);
  if (m.path_length < 1 || m.path_length >= MAX_PLY) {
    fail("the engine sent a SPLIT without a sound path");
    return false;
  }
  MergeMessage g;
  memset(&g, 0, sizeof g);
  g.block_address[0] = m.block_address[0];
  g.block_address[1] = m.block_address[1];
  g.nodes[0] = 1;
  const int p = m.path_length - 1;
  if (mode == REFUSING) {
    const int bytes = refused_answer(w, m, &g);
    send(MERGE, &g, bytes);
  } else if (mode == SLOW) {
    // The move failed low: the split node's alpha, without a PV.
    g.move = m.path[p];
    g.score = -m.beta;
    g.pv_end = p;
    w->due.push_back({now_ms() + delay_ms, g});
    w->due_bytes.push_back(MERGE_FIXED_BYTES + 4 * p);
  }
  w->previous_move = (Move)m.path[p];
  w->splits++;
  if (w->splits_of_search++ == 0) {
    printf("peer: a SPLIT taken\n");
    fflush(stdout);
  }
  return false;
}

void send_due_answers(Work* w, bool all) {
  for (size_t i = 0; i < w->due.size();) {
    if (!all && w->due[i].first > now_ms()) {
      i++;
      continue;
    }
    send(MERGE, &w->due[i].second, w->due_bytes[i]);
    w->due.erase(w->due.begin() + (long)i);
    w->due_bytes.erase(w->due_bytes.begin() + (long)i);
  }
}

// The engine is process 0: the peer works for it, lagging, until ABORT.
void as_worker() {
  Work w;
  for (;;) {
    Arrival a;
    if (poll_message(&a)) {
      if (work_on(&w, a)) break;
      continue;
    }
    send_due_answers(&w, false);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  printf("peer: %d SPLITs taken\n", w.splits);
}

// The engine is a worker process: the peer, as process 0, gives it a deep
// SPLIT, asks for work itself so that the engine shares its nodes with it,
// lags on what it gets, and stops the engine: the engine's answer must come
// within the guard.
void as_process_zero() {
  Work w;
  Arrival a;
  long long waited_from = now_ms();
  while (!(poll_message(&a) && a.tag == HELP)) {
    if (now_ms() - waited_from > ENGINE_GUARD_MS) {
      fail("the idle engine asked for no work");
      return;
    }
    pause_briefly();
  }
  SearchBlock* root = new_block(START);
  InitMessage init;
  memset(&init, 0, sizeof init);
  snprintf(init.fen, sizeof init.fen, "%s", START);
  for (const char* text : {"e2e4", "e7e5"}) {
    init.moves[init.count++] = (int)move_of(root, text);
    make_move(root, (Move)init.moves[init.count - 1]);
  }
  MPI_Send(&init, 1, init_message_type, engine, INIT, MPI_COMM_WORLD);

  // Far deeper than the run lasts: only the stop ends its search.
  SplitMessage split;
  memset(&split, 0, sizeof split);
  split.block_address[0] = 0x5EED0000u;
  split.block_address[1] = 0x7F;
  split.depth = 20 * 4;
  split.alpha = -60;
  split.beta = 60;
  split.node_type = 0;
  split.search_state = 1;
  split.path_length = 1;
  split.path[0] = (int32_t)move_of(root, "g1f3");
  send(SPLIT, &split, SPLIT_FIXED_BYTES + 4 * split.path_length);
  ask(&w);

  long long first_split_ms = 0, stop_ms = 0;
  waited_from = now_ms();
  for (;;) {
    const long long now = now_ms();
    if (!first_split_ms && now - waited_from > ENGINE_GUARD_MS) {
      fail("the engine shared none of its nodes");
      break;
    }
    if (first_split_ms && !stop_ms && now - first_split_ms >= 1000) {
      send(QUIT, nullptr, 0);
      stop_ms = now;
    }
    if (stop_ms && now - stop_ms > ANSWER_AFTER_STOP_GUARD_MS) {
      fail("no answer " + std::to_string(ANSWER_AFTER_STOP_GUARD_MS) + " ms after the stop");
      break;
    }
    if (!poll_message(&a)) {
      if (!stop_ms) send_due_answers(&w, false);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      continue;
    }
    if (a.tag == MERGE) {
      MergeMessage g = message_as<MergeMessage>(a);
      if (g.block_address[0] != split.block_address[0] || g.block_address[1] != split.block_address[1]) {
        fail("a MERGE for another block");
        continue;
      }
      if (!stop_ms) {
        fail("the engine answered before it was stopped");
      } else {
        printf("peer: the engine answered %lld ms after the stop\n", now_ms() - stop_ms);
      }
      break;
    }
    // A stopped engine gives no more work; before the stop, its SPLITs
    // are taken and lagged on.
    if (a.tag == SPLIT && !first_split_ms) first_split_ms = now_ms();
    if (a.tag == INIT || a.tag == CANCEL) continue;
    if (!stop_ms) work_on(&w, a);
  }
  // The slow answers still come, late: the engine drops them and goes on
  // serving.
  send_due_answers(&w, true);
  send(PING, nullptr, 0);
  waited_from = now_ms();
  for (;;) {
    if (poll_message(&a) && a.tag == PONG) break;
    if (now_ms() - waited_from > ENGINE_GUARD_MS) {
      fail("no PONG after the late answers");
      break;
    }
    pause_briefly();
  }
  send(ABORT, nullptr, 0);
  printf("peer: %d SPLITs taken\n", w.splits);
}

}  // namespace

int main(int argc, char** argv) {
  start_peer(&argc, &argv);
  const std::string name = argc > 1 ? argv[1] : "";
  if (name == "silent") {
    mode = SILENT;
  } else if (name == "slow") {
    mode = SLOW;
  } else if (name == "refusing") {
    mode = REFUSING;
  } else {
    fail("usage: lagging_peer silent|slow|refusing [DELAY_MS]");
  }
  if (argc > 2) delay_ms = atoi(argv[2]);
  if (failures) {
  } else if (mpi_size != 2) {
    fail("the run must hold the peer and the engine alone");
  } else if (mpi_rank == 0) {
    as_process_zero();
  } else {
    as_worker();
  }
  return end_peer();
}
