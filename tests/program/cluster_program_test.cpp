// Runs of several processes started by mpiexec: the search is shared (the
// worker processes take split moves), finds the same mates as one process,
// and every process ends with status 0. Beside them, a peer of the
// project's own sends the engine malformed messages from either place of
// the run; the engine drops them and goes on answering. As process 0 the
// peer also holds the engine in a long SPLIT search and checks what
// becomes of the messages that reach it meanwhile.
#include <gtest/gtest.h>

#include <regex>

#include "harness.h"

#ifndef KELVARO_HOSTILE_PEER
#error "KELVARO_HOSTILE_PEER must name the hostile peer program"
#endif

namespace {

struct MateCase {
  const char* fen;
  int moves;
};

// From the one-process mate tests: their scores there are 10000 - 2n.
const MateCase mates[] = {
    {"5k2/6pp/p1qN4/1p1p4/3P4/2PKP2Q/PP3r2/3R4 b - - 0 1", 2},
    {"r3r2k/2R3pp/pp1q1p2/8/3P3R/7P/PP3PP1/3Q2K1 w - - 0 1", 4},
    {"3q1rk1/p4pp1/2pb3p/3p4/6Pr/1PNQ4/P1PB1PP1/4RRK1 b - - 0 1", 5},
};

TEST(ClusterProgram, SeveralProcessesShareTheSearchAndFindTheSameMates) {
  const std::regex thinking(R"((\d+) (-?\d+) \d+ \d+  (\S.*))");
  const std::regex splits(R"(splits = (\d+) )");
  for (int processes : {2, 3}) {
    int split_total = 0;
    for (const MateCase& c : mates) {
      SCOPED_TRACE(std::to_string(processes) + " processes, " + c.fen);
      EngineOptions options;
      options.launcher = {"mpiexec", "-n", std::to_string(processes)};
      // Every node with more than one ply left may go to another process.
      options.ini = "cluster_depth 1\n";
      options.input = std::string("new\nforce\nsetboard ") + c.fen + "\nsd " +
                      std::to_string(2 * c.moves + 1) + "\ngo\n";
      EngineResult run = run_engine_program(options);
      EXPECT_FALSE(run.timed_out);
      EXPECT_EQ(run.exit_status, 0);
      std::string last_score;
      for (const std::string& line : split_lines(run.output)) {
        std::smatch m;
        if (std::regex_match(line, m, thinking)) last_score = m[2];
        if (std::regex_search(line, m, splits)) split_total += std::stoi(m[1]);
      }
      EXPECT_EQ(last_score, std::to_string(10000 - 2 * c.moves)) << run.output;
      for (int rank = 0; rank < processes; rank++) {
        EXPECT_TRUE(has(run.output, "Process [" + std::to_string(rank) + "/" + std::to_string(processes) +
                                        "] terminated."));
      }
    }
    EXPECT_GT(split_total, 0) << processes << " processes shared no node";
  }
}

TEST(ClusterProgram, QuitDuringASearchEndsEveryProcess) {
  EngineOptions options;
  options.launcher = {"mpiexec", "-n", "3"};
  options.ini = "cluster_depth 2\n";
  EngineSession engine;
  ASSERT_TRUE(start_engine(&engine, options));
  send_to_engine(&engine, "new\nforce\ngo\n");
  ASSERT_TRUE(wait_for_output(&engine, "\n7 ", 60000)) << engine.output;
  send_to_engine(&engine, "quit\n");
  EXPECT_EQ(wait_for_exit(&engine, 30000), 0) << engine.output;
  EXPECT_TRUE(has(engine.output, "Bye Bye")) << engine.output;
}

struct PeerCase {
  const char* name;
  bool engine_first;
};

TEST(ClusterProgram, AHostilePeerIsIgnoredAndTheEngineKeepsAnswering) {
  const PeerCase cases[] = {{"the engine as a worker process", false},
                            {"the engine as process 0", true}};
  for (const PeerCase& c : cases) {
    SCOPED_TRACE(c.name);
    EngineOptions options;
    options.ini = "cluster_depth 2\n";
    if (c.engine_first) {
      options.launcher = {"mpiexec", "-n", "1"};
      options.args = {":", "-n", "1", KELVARO_HOSTILE_PEER};
    } else {
      options.launcher = {"mpiexec", "-n", "1", KELVARO_HOSTILE_PEER, ":", "-n", "1"};
    }
    EngineSession engine;
    ASSERT_TRUE(start_engine(&engine, options));
    if (c.engine_first) {
      // The search reaches its depth although the peer asked it to stop
      // and to end.
      send_to_engine(&engine, "new\nforce\nsd 9\ngo\n");
      EXPECT_TRUE(wait_for_output(&engine, "move ", 60000)) << engine.output;
      EXPECT_TRUE(has(engine.output, "\n9 ")) << engine.output;
      send_to_engine(&engine, "quit\n");
    }
    EXPECT_EQ(wait_for_exit(&engine, 60000), 0) << engine.output;
    EXPECT_TRUE(has(engine.output, "peer: all checks passed")) << engine.output;
    EXPECT_FALSE(has(engine.output, "peer FAIL")) << engine.output;
  }
}

struct ScenarioCase {
  const char* word;  // the peer's scenario
  const char* ini;
};

TEST(ClusterProgram, WhatReachesAWorkerDuringASplitSearchIsDealtWithWhenItIsStopped) {
  const ScenarioCase cases[] = {
      // INIT, RELAX and SPLIT wait for the search and then run in order.
      {"held", "cluster_depth 16\n"},
      // A process that asked for work meanwhile gets CANCEL at the end.
      {"queued", "cluster_depth 16\n"},
      // The engine's own worker process (the peer) is stopped with it.
      {"forward", "cluster_depth 2\n"},
  };
  for (const ScenarioCase& c : cases) {
    SCOPED_TRACE(c.word);
    EngineOptions options;
    options.ini = c.ini;
    options.launcher = {"mpiexec", "-n", "1", KELVARO_HOSTILE_PEER, c.word, ":", "-n", "1"};
    EngineSession engine;
    ASSERT_TRUE(start_engine(&engine, options));
    EXPECT_EQ(wait_for_exit(&engine, 120000), 0) << engine.output;
    EXPECT_TRUE(has(engine.output, "peer: all checks passed")) << engine.output;
    EXPECT_FALSE(has(engine.output, "peer FAIL")) << engine.output;
  }
}

}  // namespace
