// A worker process that lags (never answers, answers late, or answers with
// a MERGE that must be refused) beside the engine under mpiexec: process 0
// still moves in time, "?" still brings the move and "quit" still ends
// every process; and an engine working for another process answers it soon
// after a stop, whatever its own worker process does.
#include <gtest/gtest.h>

#include <regex>

#include "harness.h"

#ifndef KELVARO_LAGGING_PEER
#error "KELVARO_LAGGING_PEER must name the lagging peer program"
#endif

namespace {

// The peer's slow answers come this late: after the longest timed search
// below with its overrun, and after the bound on "?" and "quit", so that
// an engine that waited for them fails the checks that bound it.
const char* SLOW_DELAY_MS = "180000";
// How far the engine's own search time may pass the time control, however
// slow the machine: its clock is polled every so many nodes, which take
// long on a machine with little processor time to give.
const int OVERRUN_BOUND_MS = 20000;
// Guards, measured by the test: "?" and "quit" are obeyed within this,
// and the timed move comes within its time control plus this.
const int STOP_GUARD_MS = 60000;
// How long a search may take to hand the peer a SPLIT before the engine is
// taken to share no work: minutes, for a machine with little to spare.
const int SPLIT_GUARD_MS = 120000;
// Timed searches, tried in turn until the peer got a SPLIT in one: how soon
// that happens depends on how fast the machine is at that moment.
const int TIME_CONTROLS_S[] = {2, 4, 8, 16};

std::vector<std::string> peer_words(const char* mode) { return {KELVARO_LAGGING_PEER, mode, SLOW_DELAY_MS}; }

// How many SPLITs the peer says it took.
int splits_taken(const std::string& output) {
  std::smatch m;
  static const std::regex taken(R"(peer: (\d+) SPLITs taken)");
  return std::regex_search(output, m, taken) ? std::stoi(m[1]) : -1;
}

// What the peer prints on the first SPLIT of a search.
const char* const SPLIT_TAKEN = "peer: a SPLIT taken";

// The time the engine says its last search took ("time = N ms" of its
// statistics) at or after offset from, -1 when there is none.
int search_time_ms(const std::string& output, size_t from) {
  static const std::regex time_line(R"(time = (\d+)ms)");
  int ms = -1;
  const std::string rest = output.substr(from);
  for (std::sregex_iterator it(rest.begin(), rest.end(), time_line), end; it != end; ++it) {
    ms = std::stoi((*it)[1]);
  }
  return ms;
}

enum Step { MOVE_IN_TIME, MOVE_NOW, QUIT_NOW };

TEST(ClusterProgram, ALaggingWorkerProcessNeverHoldsUpProcessZero) {
  struct Case {
    const char* mode;
    Step step;
    int threads;
  };
  const Case cases[] = {
      {"silent", MOVE_IN_TIME, 1}, {"slow", MOVE_IN_TIME, 2}, {"refusing", MOVE_IN_TIME, 1},
      {"silent", MOVE_NOW, 2},     {"slow", MOVE_NOW, 1},     {"refusing", MOVE_NOW, 2},
      {"silent", QUIT_NOW, 1},     {"slow", QUIT_NOW, 2},     {"refusing", QUIT_NOW, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " peer, step " + std::to_string(c.step) + ", mt " +
                 std::to_string(c.threads));
    EngineOptions options;
    options.launcher = {"mpiexec", "-n", "1"};
    options.args = {":", "-n", "1"};
    for (const std::string& word : peer_words(c.mode)) options.args.push_back(word);
    options.ini = "cluster_depth 2\nmt " + std::to_string(c.threads) + "\n";
    EngineSession engine;
    ASSERT_TRUE(start_engine(&engine, options));
    send_to_engine(&engine, "new\nforce\n");
    ASSERT_TRUE(wait_for_output(&engine, "Process [0/2]", HANG_GUARD_MS)) << engine.output;
    if (c.step == MOVE_IN_TIME) {
      // The move comes in time, by the engine's own clock, in every search
      // tried; the search after which the peer holds work is the last.
      for (int seconds : TIME_CONTROLS_S) {
        SCOPED_TRACE("st " + std::to_string(seconds));
        const size_t from = engine.output.size();
        const int bound_ms = 1000 * seconds + OVERRUN_BOUND_MS;
        send_to_engine(&engine, "st " + std::to_string(seconds) + "\ngo\n");
        ASSERT_TRUE(wait_for_output(&engine, "\nmove ", bound_ms + STOP_GUARD_MS, from)) << engine.output;
        const int took = search_time_ms(engine.output, from);
        EXPECT_GE(took, 0) << engine.output.substr(from);
        EXPECT_LE(took, bound_ms) << engine.output.substr(from);
        if (has(engine.output.substr(from), SPLIT_TAKEN)) break;
      }
    } else {
      // A long search, stopped once the peer holds work of it.
      const size_t from = engine.output.size();
      send_to_engine(&engine, "st 900\ngo\n");
      EXPECT_TRUE(wait_for_output(&engine, SPLIT_TAKEN, SPLIT_GUARD_MS, from)) << engine.output;
      send_to_engine(&engine, c.step == MOVE_NOW ? "?\n" : "quit\n");
      if (c.step == MOVE_NOW) {
        EXPECT_TRUE(wait_for_output(&engine, "\nmove ", STOP_GUARD_MS, from)) << engine.output;
      } else {
        EXPECT_EQ(wait_for_exit(&engine, STOP_GUARD_MS), 0) << engine.output;
      }
    }
    if (c.step != QUIT_NOW) {
      send_to_engine(&engine, "quit\n");
      EXPECT_EQ(wait_for_exit(&engine, STOP_GUARD_MS), 0) << engine.output;
    }
    EXPECT_TRUE(has(engine.output, "peer: all checks passed")) << engine.output;
    // The peer had work of the search to lag on.
    EXPECT_GE(splits_taken(engine.output), 1) << engine.output;
  }
}

TEST(ClusterProgram, AWorkerProcessAnswersItsOwnerSoonAfterAStop) {
  for (const char* mode : {"silent", "slow", "refusing"}) {
    SCOPED_TRACE(std::string(mode) + " peer as process 0");
    EngineOptions options;
    options.launcher = {"mpiexec", "-n", "1"};
    for (const std::string& word : peer_words(mode)) options.launcher.push_back(word);
    options.launcher.insert(options.launcher.end(), {":", "-n", "1"});
    options.ini = "cluster_depth 2\n";
    EngineSession engine;
    ASSERT_TRUE(start_engine(&engine, options));
    // The peer stops the engine and ends the run itself.
    EXPECT_EQ(wait_for_exit(&engine, HANG_GUARD_MS), 0) << engine.output;
    EXPECT_TRUE(has(engine.output, "peer: all checks passed")) << engine.output;
    EXPECT_FALSE(has(engine.output, "peer FAIL")) << engine.output;
    EXPECT_GE(splits_taken(engine.output), 1) << engine.output;
  }
}

}  // namespace
