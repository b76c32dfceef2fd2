// The time of a move: fixed time, depth limit and the clock-based share,
// with the lines they print, on the worked examples; and that clocks of
// days never wrap.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "board/position.h"
#include "driver/startup.h"
#include "search/time_control.h"

namespace {

struct Allocation {
  int target, max;
  std::string line;
};

Allocation allocate(int moves, int increment, int clock, int hply, int fixed = NO_FIXED_TIME,
                    int depth = NO_DEPTH_LIMIT, int ponder_search = 0, int new_position = 0) {
  TimeControl tc;
  init_time_control(&tc);
  tc.moves_per_control = moves;
  tc.increment = increment;
  tc.engine_time = clock;
  tc.fixed_time = fixed;
  tc.depth_limit = depth;
  tc.ponder_move_search = ponder_search;
  const int saved_flag = new_position_flag;
  new_position_flag = new_position;
  testing::internal::CaptureStdout();
  set_move_time(&tc, hply);
  Allocation a = {tc.target_time, tc.max_time, testing::internal::GetCapturedStdout()};
  new_position_flag = saved_flag;
  EXPECT_EQ(tc.engine_time, clock);  // the clock itself is left alone
  return a;
}

TEST(TimeAllocation, WorkedExamples) {
  struct Case {
    const char* what;
    int moves, increment, clock, hply, target, max;
  } cases[] = {
      // 298.5 s over 40 moves, 95 % of 7.462 s; half the clock at most.
      {"40 in 5 min, first move", 40, 0, 300000, 0, 7088, 149250},
      {"40 in 5 min, last move of the control", 40, 0, 300000, 78, 298500, 298500},
      {"two moves left", 40, 0, 300000, 76, 141787, 223875},
      {"three moves left", 40, 0, 300000, 74, 94525, 199000},
      {"eight moves left", 40, 0, 300000, 64, 35446, 74625},
      {"sudden death", 0, 0, 60000, 10, 1462, 14625},
      {"sudden death with increment", 0, 2000, 60000, 10, 3671, 29250},
      {"just above the reserve", 0, 0, 1501, 0, 0, 0},
      {"at the reserve: 70 % of the clock", 0, 0, 1500, 0, 26, 262},
  };
  for (const Case& c : cases) {
    Allocation a = allocate(c.moves, c.increment, c.clock, c.hply);
    EXPECT_EQ(a.target, c.target) << c.what;
    EXPECT_EQ(a.max, c.max) << c.what;
  }
}

TEST(TimeAllocation, PrintedLines) {
  EXPECT_EQ(allocate(40, 0, 300000, 0).line, "[st = 7088ms, mt = 149250ms , hply = 0 , moves_left 40]\n");
  EXPECT_EQ(allocate(0, 2000, 60000, 7).line, "[st = 3671ms, mt = 29250ms , hply = 7 , moves_left 35]\n");
  EXPECT_EQ(allocate(0, 0, 60000, 7).line, "[st = 1462ms, mt = 14625ms , hply = 7 , moves_left 40]\n");
  EXPECT_EQ(allocate(40, 0, 300000, 3, 5000).line, "[st = 5000ms, mt = 5000ms , hply = 3]\n");
  EXPECT_EQ(allocate(40, 0, 300000, 3, NO_FIXED_TIME, 9).line, "[sd = 9 , hply = 3]\n");
  const int saved = pv_style;
  pv_style = 1;
  EXPECT_EQ(allocate(40, 0, 300000, 3).line, "");
  pv_style = saved;
}

TEST(TimeAllocation, FixedTimeAndDepthLimit) {
  Allocation st = allocate(40, 0, 10, 0, 5000);
  EXPECT_EQ(st.target, 5000);
  EXPECT_EQ(st.max, 5000);
  Allocation sd = allocate(40, 0, 10, 0, NO_FIXED_TIME, 9);
  EXPECT_EQ(sd.target, NO_FIXED_TIME);
  EXPECT_EQ(sd.max, NO_FIXED_TIME);
}

TEST(TimeAllocation, PonderMoveSearchAndNewPosition) {
  // A quarter of t before the split by moves left.
  Allocation p = allocate(0, 0, 60000, 0, NO_FIXED_TIME, NO_DEPTH_LIMIT, 1);
  EXPECT_EQ(p.target, 58500 / 4 / 40);
  EXPECT_EQ(p.max, 58500 / 4 / 4);
  // The first search of a new position: twice the target, same maximum.
  Allocation n = allocate(0, 0, 60000, 0, NO_FIXED_TIME, NO_DEPTH_LIMIT, 0, 1);
  EXPECT_EQ(n.target, 2 * 1462);
  EXPECT_EQ(n.max, 14625);
}

TEST(TimeAllocation, LongClocksNeverWrap) {
  // Nearly 25 days on the clock with three moves left: 2t/3 is worked out
  // without overflow.
  Allocation a = allocate(40, 0, INT_MAX, 74);
  const long long t = (long long)INT_MAX - 1500;
  EXPECT_EQ(a.max, (int)(2 * t / 3));
  EXPECT_EQ(a.target, (int)(long long)((t / 3) * 0.95));
  // A huge increment and a new position: held to what an int holds.
  Allocation b = allocate(0, INT_MAX, INT_MAX, 0, NO_FIXED_TIME, NO_DEPTH_LIMIT, 0, 1);
  EXPECT_EQ(b.target, INT_MAX);
  EXPECT_GT(b.max, 0);
}

TEST(TimeAllocation, AControlOfNoMovesOrFewerIsTheWholeGame) {
  // "level -5 1 0" and the smallest int are read as a whole-game clock
  // (sudden death, or the increment rule), not as one move left.
  const Allocation whole = allocate(0, 0, 60000, 6);
  const Allocation with_increment = allocate(0, 2000, 60000, 6);
  for (int moves : {-5, -1, INT_MIN}) {
    const Allocation a = allocate(moves, 0, 60000, 6);
    EXPECT_EQ(a.target, whole.target) << moves;
    EXPECT_EQ(a.max, whole.max) << moves;
    EXPECT_EQ(a.line, whole.line) << moves;
    const Allocation b = allocate(moves, 2000, 60000, 6);
    EXPECT_EQ(b.target, with_increment.target) << moves;
    EXPECT_EQ(b.max, with_increment.max) << moves;
  }
  EXPECT_EQ(whole.target, 1462);
  EXPECT_EQ(whole.max, 14625);
}

}  // namespace
