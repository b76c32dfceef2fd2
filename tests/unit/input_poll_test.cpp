// Input polling during a search: the adaptive interval and its clamps, the
// clock limits, and lines read nested inside the search.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>

#include <string>

#include "driver/startup.h"
#include "platform/output.h"
#include "search/input_poll.h"
#include "search/time_control.h"

namespace {

TEST(InputPoll, IntervalFollowsTheSpeedWithinItsBounds) {
  struct Case {
    uint64_t nodes;
    int elapsed, threads, interval;
  } cases[] = {
      {3000000, 1000, 2, 100000},  // 150000 per thread, held to 100000
      {40000, 1000, 1, 5000},      // 4000, raised to 5000
      {600000, 1000, 1, 60000},    // the nodes of 100 ms
      {1200000, 1000, 4, 30000},   // per thread
      {150000, 250, 3, 20000},
      {0, 1000, 1, 5000},
      // Node counts past 2^31 and 2^32 in a millisecond: capped, not wrapped.
      {(uint64_t)1 << 40, 1, 1, 100000},
      {(uint64_t)1 << 33, 7, 32, 100000},
      {(uint64_t)1 << 34, 3600000, 1, 100000},
      {0, 1, 0, 5000},  // no thread count: taken as one
  };
  for (const Case& c : cases)
    EXPECT_EQ(poll_interval_for(c.nodes, c.elapsed, c.threads), c.interval)
        << c.nodes << " nodes in " << c.elapsed << " ms on " << c.threads;
}

TEST(InputPoll, ClockLimits) {
  const TimeControl saved = time_control;
  const int saved_fail_low = root_fail_low;
  time_control.target_time = 1000;
  time_control.max_time = 3000;
  time_control.pondering = 0;
  root_fail_low = 0;
  EXPECT_FALSE(move_time_is_up(999));
  EXPECT_TRUE(move_time_is_up(1000));
  // A root that has failed low gets time up to the maximum.
  root_fail_low = 1;
  EXPECT_FALSE(move_time_is_up(2999));
  EXPECT_TRUE(move_time_is_up(3000));
  // Pondering and analysis have no clock.
  time_control.pondering = 1;
  EXPECT_FALSE(move_time_is_up(1 << 30));
  time_control = saved;
  root_fail_low = saved_fail_low;
}

// Feeds text to check_input through standard input.
struct StdinFeed {
  int saved_fd;
  explicit StdinFeed(const char* text) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    EXPECT_EQ(write(fds[1], text, strlen(text)), (ssize_t)strlen(text));
    close(fds[1]);
    fflush(stdin);
    saved_fd = dup(0);
    dup2(fds[0], 0);
    close(fds[0]);
    clearerr(stdin);
  }
  ~StdinFeed() {
    dup2(saved_fd, 0);
    close(saved_fd);
    clearerr(stdin);
  }
};

// A search under the clock with plenty of time left.
void use_clock_search() {
  time_control.pondering = 0;
  time_control.target_time = time_control.max_time = 1000000;
  search_start_ms = get_time_ms();
}

TEST(InputPoll, NestedLinesRunAndCanStopTheSearch) {
  const TimeControl saved = time_control;
  time_control.pondering = 1;  // no clock in the way
  SearchBlock* b = new SearchBlock();
  b->nodes = 0;
  search_start_ms = 0;
  abort_search = 0;
  {
    // "?" asks for the move now; the over-long line before it is refused
    // whole without running any part of it.
    std::string text(300, 'x');
    text += "\n?\n";
    StdinFeed feed(text.c_str());
    testing::internal::CaptureStdout();
    check_input(b);
    testing::internal::GetCapturedStdout();
  }
  EXPECT_EQ(abort_search.load(), 1);
  abort_search = 0;
  {
    // At the end of input a search without a time limit would never be
    // told to stop: it stops.
    StdinFeed feed("");
    check_input(b);
  }
  EXPECT_EQ(abort_search.load(), 1);
  abort_search = 0;
  {
    // A search under the clock goes on: its time ends it.
    use_clock_search();
    StdinFeed feed("");
    check_input(b);
  }
  EXPECT_EQ(abort_search.load(), 0);
  delete b;
  time_control = saved;
}

// What a line prints when it runs nested in a search.
std::string nested_output(const char* text) {
  SearchBlock* b = new SearchBlock();
  b->nodes = 0;
  StdinFeed feed(text);
  testing::internal::CaptureStdout();
  check_input(b);
  delete b;
  return testing::internal::GetCapturedStdout();
}

// What the same line prints at the top level.
std::string top_level_output(const char* line) {
  char text[256];
  snprintf(text, sizeof text, "%s", line);
  testing::internal::CaptureStdout();
  run_command_text(text, "the input line");
  return testing::internal::GetCapturedStdout();
}

TEST(InputPoll, NestedLinesAreReadAsAtTheTopLevel) {
  const TimeControl saved = time_control;
  // Under the clock, so that the end of the fed text stops nothing.
  use_clock_search();
  abort_search = 0;
  // A command without its argument reports it and takes nothing more.
  const std::string missing = nested_output("name\n");
  EXPECT_EQ(missing, top_level_output("name"));
  EXPECT_NE(missing.find("missing argument"), std::string::npos);
  EXPECT_EQ(nested_output("name Bob\n"), top_level_output("name Bob"));
  // An over-long line is refused whole.
  std::string long_line(400, 'y');
  long_line += "\n";
  const std::string refused = nested_output(long_line.c_str());
  EXPECT_NE(refused.find("line too long"), std::string::npos);
  EXPECT_EQ(refused.find("unknown"), std::string::npos);
  EXPECT_EQ(abort_search.load(), 0);
  time_control = saved;
}

}  // namespace
