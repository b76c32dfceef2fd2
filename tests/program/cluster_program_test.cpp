// Runs of several processes started by mpiexec: the search is shared (the
// worker processes take split moves), finds the same mates as one process,
// and every process ends with status 0. Beside them, a peer of the
// project's own sends the engine malformed messages from either place of
// the run; the engine drops them and goes on answering. As process 0 the
// peer also holds the engine in a long SPLIT search and checks what
// becomes of the messages that reach it meanwhile. Memory that MPI's
// start-up keeps is no leak of any program of a run, and a run the engine
// cannot serve ends at start-up, and a worker process held up past the
// end of the run still lets every process end.
#include <gtest/gtest.h>

#include <mpi.h>

#include <regex>

#include "harness.h"

#ifndef KELVARO_HOSTILE_PEER
#error "KELVARO_HOSTILE_PEER must name the hostile peer program"
#endif
#ifndef KELVARO_MPI_START_SHIM
#error "KELVARO_MPI_START_SHIM must name the library preloaded at MPI's start-up"
#endif

namespace {

// mpiexec with the start-up shim preloaded into every process it starts:
// MPI's start-up leaves a leak behind, and grants at most granted_level
// when that is not empty. AddressSanitizer wants its own library loaded
// first; that check is waived for these processes.
std::vector<std::string> mpiexec_with_start_shim(const std::string& granted_level) {
  std::vector<std::string> words = {"mpiexec", "-genv", "LD_PRELOAD", KELVARO_MPI_START_SHIM};
#if defined(__SANITIZE_ADDRESS__)
  const char* options = getenv("ASAN_OPTIONS");
  words.insert(words.end(), {"-genv", "ASAN_OPTIONS",
                             std::string(options ? options : "") + ":verify_asan_link_order=0"});
#endif
  if (!granted_level.empty()) {
    words.insert(words.end(), {"-genv", "KELVARO_GRANTED_THREAD_LEVEL", granted_level});
  }
  return words;
}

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
  // A time far above what reaching depth 7 takes on any machine: the quit
  // comes while it searches.
  send_to_engine(&engine, "new\nforce\nst 900\ngo\n");
  ASSERT_TRUE(wait_for_output(&engine, "\n7 ", HANG_GUARD_MS)) << engine.output;
  send_to_engine(&engine, "quit\n");
  EXPECT_EQ(wait_for_exit(&engine, 60000), 0) << engine.output;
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
      EXPECT_TRUE(wait_for_output(&engine, "move ", HANG_GUARD_MS)) << engine.output;
      EXPECT_TRUE(has(engine.output, "\n9 ")) << engine.output;
      send_to_engine(&engine, "quit\n");
    }
    EXPECT_EQ(wait_for_exit(&engine, HANG_GUARD_MS), 0) << engine.output;
    EXPECT_TRUE(has(engine.output, "peer: all checks passed")) << engine.output;
    EXPECT_FALSE(has(engine.output, "peer FAIL")) << engine.output;
  }
}

// Under a leak check (the sanitizer build), memory that MPI's start-up
// never frees must fail no program of the run: neither the engine nor a
// peer of the tests.
TEST(ClusterProgram, WhatMpiKeepsFromItsStartUpIsNoLeakOfAnyProgram) {
  EngineOptions options;
  options.ini = "cluster_depth 2\n";
  options.launcher = mpiexec_with_start_shim("");
  options.launcher.insert(options.launcher.end(), {"-n", "1", KELVARO_HOSTILE_PEER, ":", "-n", "1"});
  EngineResult run = run_engine_program(options);
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_status, 0) << run.output << run.errors;
  EXPECT_TRUE(has(run.output, "peer: all checks passed")) << run.output;
}

struct RefusedRun {
  const char* name;
  std::vector<std::string> launcher;
  int processes;
  const char* reason;
};

// A run the engine cannot serve ends in every process at start-up, with
// standard input still open, and the reason once, from process 0.
TEST(ClusterProgram, ARunTheEngineCannotServeEndsAtStartUp) {
  std::vector<std::string> funneled = mpiexec_with_start_shim(std::to_string(MPI_THREAD_FUNNELED));
  funneled.insert(funneled.end(), {"-n", "2"});
  const RefusedRun cases[] = {
      {"129 processes", {"mpiexec", "-n", "129"}, 129, "more processes than the 128 a run can hold"},
      {"an MPI library that grants MPI_THREAD_FUNNELED", funneled, 2,
       "does not grant MPI_THREAD_SERIALIZED"},
  };
  for (const RefusedRun& c : cases) {
    SCOPED_TRACE(c.name);
    EngineOptions options;
    options.launcher = c.launcher;
    EngineSession engine;
    ASSERT_TRUE(start_engine(&engine, options));
    // A hang guard only: 129 processes under ThreadSanitizer took three
    // minutes on a machine held to two cores, with nothing else running.
    const int status = wait_for_exit(&engine, 3 * HANG_GUARD_MS);
    EXPECT_FALSE(engine.timed_out) << engine.output;
    EXPECT_GT(status, 0) << engine.output;
    const std::string error =
        "Error (cluster): a run of " + std::to_string(c.processes) + " processes cannot start: ";
    EXPECT_EQ(count_of(engine.output, error), 1) << engine.output;
    EXPECT_TRUE(has(engine.output, c.reason)) << engine.output;
    EXPECT_FALSE(has(engine.output, "Process [")) << engine.output;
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
    EXPECT_EQ(wait_for_exit(&engine, HANG_GUARD_MS), 0) << engine.output;
    EXPECT_TRUE(has(engine.output, "peer: all checks passed")) << engine.output;
    EXPECT_FALSE(has(engine.output, "peer FAIL")) << engine.output;
  }
}

struct LateWorkerCase {
  int processes;
  int held_rank;
};

// The pid that process `rank` of a run of `processes` printed at start-up,
// or 0.
pid_t process_pid(const std::string& output, int rank, int processes) {
  const std::regex line("Process \\[" + std::to_string(rank) + "/" + std::to_string(processes) +
                        R"(\] on \S+ : pid (\d+))");
  std::smatch m;
  return std::regex_search(output, m, line) ? (pid_t)std::stoi(m[1]) : 0;
}

TEST(ClusterProgram, AWorkerProcessThatReachesTheEndLateStillLetsEveryProcessEnd) {
  // Held for seconds after process 0 has said Bye Bye: the run must end
  // once the worker comes back, however late.
  const int HELD_MS = 6000;
  const LateWorkerCase cases[] = {
      {2, 1},
      {3, 2},
  };
  for (const LateWorkerCase& c : cases) {
    const int processes = c.processes;
    SCOPED_TRACE(std::to_string(processes) + " processes");
    EngineOptions options;
    options.launcher = {"mpiexec", "-n", std::to_string(processes)};
    options.ini = "cluster_depth 2\n";
    EngineSession engine;
    ASSERT_TRUE(start_engine(&engine, options));
    send_to_engine(&engine,
                   "xboard\nprotover 2\n"
                   "setboard r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8\n"
                   "st 900\ngo\n");
    ASSERT_TRUE(wait_for_output(&engine, "\n6 ", HANG_GUARD_MS)) << engine.output;
    const pid_t held = process_pid(engine.output, c.held_rank, processes);
    ASSERT_GT(held, 0) << engine.output;
    {
      // The worker is held up in the middle of the search and misses the
      // stop, the end of the search and the end of the run; it goes on at
      // the end of this block, also when a check here fails.
      ASSERT_EQ(kill(held, SIGSTOP), 0);
      struct Resumed {
        pid_t pid;
        ~Resumed() { kill(pid, SIGCONT); }
      } resumed{held};
      send_to_engine(&engine, "quit\n");
      ASSERT_TRUE(wait_for_output(&engine, "Bye Bye", 60000)) << engine.output;
      const auto start = std::chrono::steady_clock::now();
      while (elapsed_since(start) < HELD_MS) collect_engine_output(&engine, 100);
    }
    EXPECT_EQ(wait_for_exit(&engine, HANG_GUARD_MS), 0) << engine.output;
    EXPECT_FALSE(engine.timed_out);
    if (engine.timed_out) {
      // What mpiexec left behind is not left to the next test.
      for (int rank = 0; rank < processes; rank++) {
        const pid_t pid = process_pid(engine.output, rank, processes);
        if (pid > 0) kill(pid, SIGKILL);
      }
    }
  }
}

}  // namespace
