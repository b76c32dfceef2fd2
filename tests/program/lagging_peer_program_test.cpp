// A worker process that lags (never answers, answers late, or answers with
// a MERGE that must be refused) beside the engine under mpiexec: process 0
// still moves in time, "?" still brings the move and "quit" still ends
// every process; and an engine working for another process answers it soon
// after a stop, whatever its own worker process does.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <thread>

#include "harness.h"

#ifndef KELVARO_LAGGING_PEER
#error "KELVARO_LAGGING_PEER must name the lagging peer program"
#endif

namespace {

// Hang guards, not timings: far above what the engine needs, and far below
// what it took before it stopped waiting on a lagging process (a slow peer
// answers after 12 s; a silent one never does).
const int MARGIN_MS = 6000;
const char* SLOW_DELAY_MS = "12000";

std::vector<std::string> peer_words(const char* mode) { return {KELVARO_LAGGING_PEER, mode, SLOW_DELAY_MS}; }

// How many SPLITs the peer says it took.
int splits_taken(const std::string& output) {
  std::smatch m;
  static const std::regex taken(R"(peer: (\d+) SPLITs taken)");
  return std::regex_search(output, m, taken) ? std::stoi(m[1]) : -1;
}

void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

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
    ASSERT_TRUE(wait_for_output(&engine, "Process [0/2]", 60000)) << engine.output;
    const size_t from = engine.output.size();
    const auto start = std::chrono::steady_clock::now();
    if (c.step == MOVE_IN_TIME) {
      send_to_engine(&engine, "st 2\ngo\n");
      EXPECT_TRUE(wait_for_output(&engine, "move ", 2000 + MARGIN_MS, from)) << engine.output;
    } else {
      send_to_engine(&engine, "st 60\ngo\n");
      pause_ms(1500);
      send_to_engine(&engine, c.step == MOVE_NOW ? "?\n" : "quit\n");
      if (c.step == MOVE_NOW) {
        EXPECT_TRUE(wait_for_output(&engine, "move ", MARGIN_MS, from)) << engine.output;
      } else {
        EXPECT_EQ(wait_for_exit(&engine, MARGIN_MS), 0) << engine.output;
      }
    }
    if (c.step != QUIT_NOW) {
      send_to_engine(&engine, "quit\n");
      EXPECT_EQ(wait_for_exit(&engine, MARGIN_MS), 0) << engine.output;
    }
    EXPECT_LT(elapsed_since(start), 60000);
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
    EXPECT_EQ(wait_for_exit(&engine, 60000), 0) << engine.output;
    EXPECT_TRUE(has(engine.output, "peer: all checks passed")) << engine.output;
    EXPECT_FALSE(has(engine.output, "peer FAIL")) << engine.output;
    EXPECT_GE(splits_taken(engine.output), 1) << engine.output;
  }
}

}  // namespace
