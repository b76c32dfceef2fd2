// input_poll.cpp - the search's look at the outside world: the polling
// interval, the input lines read while a search runs, and the time limits.
#include "search/input_poll.h"

#include <algorithm>

#include "driver/startup.h"
#include "platform/output.h"
#include "platform/platform.h"
#include "search/cluster.h"
#include "search/threads.h"
#include "search/time_control.h"

// The words of a line read during the search are cut in place, so its
// buffer must outlive the nested interpreter run: it is not the main loop's.
static char poll_line[INPUT_LINE_SIZE];

int poll_interval_for(uint64_t nodes, int elapsed_ms, int thread_count) {
  const float hundredths = elapsed_ms * 0.01f;
  double rate = (double)nodes / (double)hundredths;
  // A count past what an int holds (many nodes in little time) is
  // capped before it is converted, never wrapped.
  rate = std::min(rate, (double)INT32_MAX);
  const unsigned per_thread = (unsigned)(int)rate / (unsigned)std::max(1, thread_count);
  return (int)std::max<unsigned>(MIN_POLL_INTERVAL, std::min<unsigned>(MAX_POLL_INTERVAL, per_thread));
}

bool move_time_is_up(int elapsed_ms) {
  if (time_control.pondering) return false;
  if (elapsed_ms >= time_control.max_time) return true;
  return root_fail_low == 0 && elapsed_ms >= time_control.target_time;
}

// Every waiting line runs exactly as at the top level (an over-long line
// is refused whole, missing arguments are reported by their command); a
// line that asks to stop sets abort_search. False when it did.
static bool run_waiting_lines() {
  while (platform_input_waiting()) {
    if (!read_input_line(poll_line)) {
      // Nothing more comes: a search without a time limit (pondering,
      // analysis) would never be told to stop, so it stops now. A bare
      // Enter on a console only ends this look at the input.
      if (time_control.pondering && input_at_end) abort_search = 1;
      break;
    }
    if (!run_command_text(poll_line, "the input line")) {
      abort_search = 1;
      return false;
    }
  }
  return true;
}

void check_input(SearchBlock* b) {
  const int elapsed = ms_since(search_start_ms);
  if (elapsed > 0) poll_interval_nodes = poll_interval_for(b->nodes, elapsed, thread_count);
  if (!run_waiting_lines()) return;
  if (move_time_is_up(elapsed)) abort_search = 1;
}

void watch_while_waiting() {
  if (search_running == SEARCH_NONE) return;
  static int last_watch_ms = 0;
  const int now = get_time_ms();
  if (now == last_watch_ms) return;
  last_watch_ms = now;
  // The node count that sets the polling interval belongs to a block that
  // other threads may be merging into now: the interval stays as it is.
  if (!abort_search && run_waiting_lines() && move_time_is_up(ms_since(search_start_ms))) {
    abort_search = 1;
  }
  if (abort_search) broadcast_quit();
}
