// hostile_peer.cpp - a process of an MPI run beside the engine that sends
// it every kind of malformed message and checks that the engine drops each
// and keeps answering. Started by mpiexec in either place:
//   mpiexec -n 1 hostile_peer : -n 1 kelvaro   (the engine is a worker)
//   mpiexec -n 1 kelvaro : -n 1 hostile_peer   (the engine is process 0)
// It prints "peer: all checks passed" at the end, or "peer FAIL: ..." and
// ends the run.
//
// Given a scenario word, the peer is instead a well-behaved process 0 that
// keeps the engine (a worker process) in a SPLIT search that does not end
// by itself and checks what the engine does with what arrives meanwhile:
//   mpiexec -n 1 hostile_peer held : -n 1 kelvaro      (root messages and a
//       second SPLIT wait until the search is stopped, then run in order)
//   mpiexec -n 1 hostile_peer queued : -n 1 kelvaro    (a process that asked
//       for work meanwhile gets CANCEL when the search ends; cluster_depth
//       16, so that the engine hands it nothing)
//   mpiexec -n 1 hostile_peer forward : -n 1 kelvaro   (the engine hands the
//       peer a move of its own; the QUIT that stops the engine reaches the
//       peer too)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "peer_link.h"

namespace {

using namespace peer;

// The next message from the engine within the time allowed; HELP (which
// the engine sends when it is idle) is noted and skipped unless wanted.
bool next_message(Arrival* a, bool skip_help, int* helps, int timeout_ms = ENGINE_GUARD_MS) {
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    if (poll_message(a)) {
      if (a->tag == HELP && skip_help) {
        if (helps) ++*helps;
        continue;
      }
      return true;
    }
    const auto spent = std::chrono::steady_clock::now() - start;
    if (std::chrono::duration_cast<std::chrono::milliseconds>(spent).count() > timeout_ms) return false;
    pause_briefly();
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
  if (!next_message(&a, true, nullptr) || a.tag != MERGE) {
    printf("peer FAIL: no MERGE for %s\n", what);
    failures++;
    return false;
  }
  MergeMessage g = message_as<MergeMessage>(a);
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
  if (!next_message(&a, false, &helps) || a.tag != INIT || a.bytes != (int)sizeof(InitMessage)) {
    fail("no INIT from process 0");
  }
  char junk[400];
  memset(junk, 0x5A, sizeof junk);
  InitMessage init = message_as<InitMessage>(a);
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
    if (!next_message(&a, false, &helps)) {
      fail("process 0 sent nothing more");
      return;
    }
    if (a.tag == ABORT) break;
    if (a.tag != SPLIT) continue;
    SplitMessage m = message_as<SplitMessage>(a);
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

// ---- Scenarios of a well-behaved process 0 (the engine is the worker) ----

// The root: the start position and the moves given, made on b as well.
InitMessage init_after(SearchBlock* b, std::vector<const char*> moves) {
  InitMessage m;
  memset(&m, 0, sizeof m);
  snprintf(m.fen, sizeof m.fen, "%s", START);
  set_fen(b, START);
  for (const char* text : moves) {
    m.moves[m.count++] = (int)move_of(b, text);
    make_move(b, (Move)m.moves[m.count - 1]);
  }
  return m;
}

void send_init(const InitMessage& m) {
  MPI_Send(const_cast<InitMessage*>(&m), 1, init_message_type, engine, INIT, MPI_COMM_WORLD);
}

// A SPLIT at 16 plies: far more than the peer waits for, and no deeper than
// cluster_depth 16 lets the engine share.
SplitMessage long_split(SearchBlock* root, std::vector<const char*> path) {
  SplitMessage m = split_of(root, path);
  m.depth = 16 * 4;
  return m;
}

// The engine is idle after start-up and asks this process for work.
bool expect_help() {
  Arrival a;
  if (!next_message(&a, false, nullptr) || a.tag != HELP) {
    fail("the idle worker asked for no work");
    return false;
  }
  return true;
}

// Sends PING and collects the tags of everything that comes before PONG
// (HELP included).
std::vector<int> tags_until_pong(const char* after) {
  send(PING, nullptr, 0);
  std::vector<int> tags;
  Arrival a;
  while (next_message(&a, false, nullptr)) {
    if (a.tag == PONG) return tags;
    tags.push_back(a.tag);
  }
  printf("peer FAIL: no PONG after %s\n", after);
  failures++;
  return tags;
}

bool holds(const std::vector<int>& tags, int tag) {
  for (int t : tags) {
    if (t == tag) return true;
  }
  return false;
}

// The idle engine is given the root after e2e4 e7e5 and a long SPLIT below
// it (g1f3), written to *s1; once its PONG comes the engine is searching
// it. False when the engine never asked for work.
bool start_long_split(SplitMessage* s1) {
  if (!expect_help()) return false;
  SearchBlock* a = new_block(START);
  send_init(init_after(a, {"e2e4", "e7e5"}));
  *s1 = long_split(a, {"g1f3"});
  send_split(*s1);
  expect_pong("a long SPLIT");
  return true;
}

// The engine searches s1 (the PONG comes from inside the search, which
// serves messages as it goes); INIT, RELAX and a second SPLIT sent then
// wait until a QUIT has stopped it, and are then handled in the order
// sent: the second SPLIT is legal only in the second root. A flood of
// RELAX after them overflows nothing: what does not fit is dropped.
void held_messages() {
  SplitMessage s1;
  if (!start_long_split(&s1)) return;

  SearchBlock* b = new_block(START);
  const InitMessage second = init_after(b, {"d2d4", "d7d5"});
  const SplitMessage s2 = split_of(b, {"c1f4"});
  send(RELAX, nullptr, 0);
  send_init(second);
  send_split(s2);
  for (int i = 0; i < 12; i++) send(RELAX, nullptr, 0);
  expect_pong("RELAX, INIT and SPLIT during a SPLIT search");

  send(QUIT, nullptr, 0);
  expect_merge(s1, false, "the SPLIT stopped by QUIT");
  expect_merge(s2, true, "the SPLIT held back, in the root sent with it");
  expect_pong("the held messages");
  send(ABORT, nullptr, 0);
}

// HELP sent to the engine while it searches a SPLIT is neither answered
// nor forgotten: CANCEL comes once the search has ended.
void queued_request() {
  SplitMessage s1;
  if (!start_long_split(&s1)) return;

  send(HELP, nullptr, 0);
  if (holds(tags_until_pong("HELP during a SPLIT search"), CANCEL)) {
    fail("HELP was answered while the engine still had work");
  }
  // The MERGE is awaited before the PING: a PING sent with the QUIT could
  // be answered from inside the search, before it unwinds.
  send(QUIT, nullptr, 0);
  std::vector<int> tags;
  Arrival got;
  while (next_message(&got, false, nullptr) && got.tag != MERGE) tags.push_back(got.tag);
  if (got.tag != MERGE) fail("the stopped SPLIT was not answered");
  for (int t : tags_until_pong("the stopped SPLIT")) tags.push_back(t);
  int cancels = 0;
  for (int t : tags) cancels += t == CANCEL;
  if (cancels != 1) fail("the process queued during the SPLIT search got no CANCEL");
  send(ABORT, nullptr, 0);
}

// The peer asks the engine for work while the engine searches its SPLIT;
// the engine hands it a move of that search, which the peer leaves
// unanswered. Process 0 may send QUIT more than once for one stop (its
// poll and its clock watch both do); the engine passes each on to the
// process working for it. A split that the engine stops by itself (a
// fail-high) sends it one QUIT at most, so two must come back before the
// PONG. The peer then answers its move as a stopped search would.
void quit_passed_on() {
  SplitMessage s1;
  if (!start_long_split(&s1)) return;

  send(HELP, nullptr, 0);
  Arrival got;
  if (!next_message(&got, true, nullptr) || got.tag != SPLIT) {
    fail("the engine handed the process queued at it no move");
    return;
  }
  SplitMessage e1 = message_as<SplitMessage>(got);
  if (e1.path_length < 2 || e1.path[0] != s1.path[0]) fail("the engine's SPLIT does not lie below the peer's");

  send(QUIT, nullptr, 0);
  send(QUIT, nullptr, 0);
  int quits = 0;
  for (int t : tags_until_pong("two QUITs")) quits += t == QUIT;
  if (quits < 2) fail("the stopped engine did not stop the process working for it");
  MergeMessage g;
  memset(&g, 0, sizeof g);
  g.block_address[0] = e1.block_address[0];
  g.block_address[1] = e1.block_address[1];
  g.pv_end = e1.path_length - 1;
  send(MERGE, &g, 64 + 4 * g.pv_end);
  // A CANCEL may come first: the peer is queued at the engine again.
  for (;;) {
    if (!next_message(&got, true, nullptr)) {
      fail("no MERGE for the stopped SPLIT");
      break;
    }
    if (got.tag == CANCEL) continue;
    MergeMessage r = message_as<MergeMessage>(got);
    if (got.tag != MERGE || r.block_address[0] != s1.block_address[0] || r.move != 0) {
      printf("peer FAIL: tag %d (move %d) instead of the MERGE of the stopped SPLIT\n", got.tag, r.move);
      failures++;
    }
    break;
  }
  expect_pong("the stopped SPLIT");
  send(ABORT, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
  start_peer(&argc, &argv);
  if (mpi_size != 2) {
    fail("the run must hold the peer and the engine alone");
  } else if (mpi_rank == 0 && argc > 1) {
    const std::string scenario = argv[1];
    if (scenario == "held") {
      held_messages();
    } else if (scenario == "queued") {
      queued_request();
    } else if (scenario == "forward") {
      quit_passed_on();
    } else {
      fail("unknown scenario");
    }
  } else if (mpi_rank == 0) {
    as_process_zero();
  } else {
    as_worker();
  }
  return end_peer();
}
