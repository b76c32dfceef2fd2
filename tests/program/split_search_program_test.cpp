// split_search_program_test.cpp - the real program searching with several
// threads: mates come out as with one thread, split points are made, and
// commands that arrive during a shared search ("?", a nested "mt", "quit")
// are handled. ./test.sh runs this suite under ThreadSanitizer as well.
#include <gtest/gtest.h>

#include <regex>

#include "harness.h"

namespace {

const std::regex kThinking(R"((\d+) (-?\d+) \d+ \d+  (\S.*))");
const std::regex kSplits(R"(splits = (\d+) badsplits = (\d+))");

struct SharedCase {
  const char* fen;
  int depth;
  int mate_in;  // 0: no forced mate within the depth
};

// Mates verified with stockfish ("go depth 20"); deep enough for splits.
const SharedCase kCases[] = {
    {"r3r2k/2R3pp/pp1q1p2/8/3P3R/7P/PP3PP1/3Q2K1 w - - 0 1", 9, 4},
    {"3q1rk1/p4pp1/2pb3p/3p4/6Pr/1PNQ4/P1PB1PP1/4RRK1 b - - 0 1", 11, 5},
    {"k4r2/1R4pb/1pQp1n1p/3P4/5p1P/3P2P1/r1q1R2K/8 w - - 0 1", 7, 3},
    {"r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1BBPPP/R2QK2R w KQ - 0 9", 9, 0},
    {"8/5pk1/6p1/3R4/5P2/r5PP/5K2/8 w - - 0 40", 12, 0},
};

TEST(SplitSearch, FourThreadsFindTheMatesOneThreadFindsAndNoOthers) {
  int splits = 0;
  for (const SharedCase& c : kCases) {
    EngineOptions options;
    options.ini = "mt 4\n";
    options.input = std::string("new\nforce\nsetboard ") + c.fen + "\nsd " + std::to_string(c.depth) + "\ngo\n";
    EngineResult run = run_engine_program(options);
    ASSERT_FALSE(run.timed_out) << c.fen;
    std::string last_score;
    for (const std::string& line : split_lines(run.output)) {
      std::smatch m;
      if (std::regex_match(line, m, kThinking)) {
        last_score = m[2];
        const int score = std::stoi(m[2]);
        // Never a mate quicker than there is, nor one where there is none.
        if (c.mate_in) {
          EXPECT_LE(score, 10000 - 2 * c.mate_in) << c.fen << ": " << line;
        } else {
          EXPECT_LT(std::abs(score), 9000) << c.fen << ": " << line;
        }
      }
      if (std::regex_search(line, m, kSplits)) splits += std::stoi(m[1]);
    }
    if (c.mate_in) {
      EXPECT_EQ(last_score, std::to_string(10000 - 2 * c.mate_in)) << c.fen << "\n" << run.output;
    }
    EXPECT_TRUE(has(run.output, "\nmove ")) << c.fen;
  }
  EXPECT_GT(splits, 0);
}

TEST(SplitSearch, CommandsDuringASharedSearchAreAnswered) {
  EngineOptions options;
  options.ini = "# threads\n";
  EngineSession engine;
  ASSERT_TRUE(start_engine(&engine, options));
  send_to_engine(&engine, "xboard\nprotover 2\nmt 4\nnew\nforce\n");
  ASSERT_TRUE(wait_for_output(&engine, "+ Thread 3 started.", HANG_GUARD_MS));

  // A search with a long fixed time ends on "?", and a thread count asked
  // for meanwhile takes effect after it.
  send_to_engine(&engine,
                 "setboard r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1BBPPP/R2QK2R w KQ - 0 9\nst 60\ngo\n");
  ASSERT_TRUE(wait_for_output(&engine, "[st = 60000ms", HANG_GUARD_MS));
  usleep(500 * 1000);
  // The status of a shared search reads counters other threads add to.
  for (int i = 0; i < 10; i++) {
    send_to_engine(&engine, ".\n");
    usleep(30 * 1000);
  }
  send_to_engine(&engine, "mt 2\n");
  usleep(200 * 1000);
  send_to_engine(&engine, "?\n");
  ASSERT_TRUE(wait_for_output(&engine, "\nmove ", 20000)) << engine.output;
  ASSERT_TRUE(wait_for_output(&engine, "- Thread 2 terminated.", 20000)) << engine.output;

  // Two threads go on searching to a depth, one search after another.
  for (int round = 0; round < 2; round++) {
    const size_t seen = engine.output.size();
    send_to_engine(&engine, "new\nforce\nsetboard 2rq1rk1/pb1nbppp/1p2pn2/2pp4/2PP4/1P2PN2/PB1NBPPP/2RQ1RK1 w - - 0 12\n"
                            "sd 7\ngo\n");
    ASSERT_TRUE(wait_for_output(&engine, "badsplits", HANG_GUARD_MS, seen));
    ASSERT_TRUE(wait_for_output(&engine, "\nmove ", HANG_GUARD_MS, seen));
    EXPECT_FALSE(has(engine.output.substr(seen), "Error")) << engine.output.substr(seen);
  }

  // "quit" in the middle of a shared search ends the program cleanly.
  const size_t seen = engine.output.size();
  send_to_engine(&engine, "new\nforce\nsetboard 2r3k1/1p3ppp/p3p3/3n4/3P4/P4N2/1P3PPP/2R3K1 w - - 0 25\nst 60\ngo\n");
  ASSERT_TRUE(wait_for_output(&engine, "[st = 60000ms", HANG_GUARD_MS, seen));
  usleep(500 * 1000);
  send_to_engine(&engine, "quit\n");
  EXPECT_EQ(wait_for_exit(&engine, 20000), 0) << engine.output;
}

}  // namespace
