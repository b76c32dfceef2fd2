// time_control.cpp - the one TimeControl of the process with its start
// values, the time allocation of a move, and the search options with their
// defaults and their reader.

#include "search/time_control.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "board/position.h"
#include "driver/startup.h"
#include "platform/output.h"

// Constant-initialised, so the values hold before any code runs.
TimeControl time_control = {10, 0, 60000, 60000, NO_FIXED_TIME, NO_DEPTH_LIMIT, 0, 0, 0, 0};

void init_time_control(TimeControl* tc) {
  tc->moves_per_control = 10;
  tc->increment = 0;
  tc->engine_time = 60000;
  tc->opponent_time = 60000;
  tc->fixed_time = NO_FIXED_TIME;
  tc->depth_limit = NO_DEPTH_LIMIT;
  tc->pondering = 0;
  tc->ponder_move_search = 0;
}

int search_start_ms = 0;
std::atomic<int> root_fail_low{0};

// Times are worked out in 64 bits and stored held to what an int holds, so
// clocks of days and large increments never wrap.
static int32_t clamp_ms(int64_t ms) {
  return (int32_t)std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, ms));
}

void set_move_time(TimeControl* tc, int hply) {
  if (tc->fixed_time != NO_FIXED_TIME) {
    tc->target_time = tc->max_time = tc->fixed_time;
    if (pv_style != 1)
      print_message("[st = %dms, mt = %dms , hply = %d]\n", tc->fixed_time.load(), tc->fixed_time.load(), hply);
  } else if (tc->depth_limit != NO_DEPTH_LIMIT) {
    tc->target_time = tc->max_time = NO_FIXED_TIME;
    if (pv_style != 1) print_message("[sd = %d , hply = %d]\n", tc->depth_limit.load(), hply);
  } else {
    allocate_move_time(tc, hply);
  }
}

void allocate_move_time(TimeControl* tc, int hply) {
  // A reserve for the interface's lag; a nearly empty clock keeps 30 %.
  int64_t t = tc->engine_time > 1500 ? (int64_t)tc->engine_time - 1500 : (int64_t)(tc->engine_time * 0.7);
  // Looking for a move to ponder on is worth a quarter.
  if (tc->ponder_move_search) t /= 4;

  const int m = tc->moves_per_control;
  int64_t target, max_time;
  int left;
  if (m != 0) {
    left = m - ((hply / 2) % m);
    // A negative control (taken as given) still leaves one move to play.
    if (left < 1) left = 1;
    target = t / left;
    if (left == 1) {
      max_time = t;
    } else if (left == 2) {
      max_time = t * 3 / 4;
    } else if (left == 3) {
      max_time = 2 * t / 3;
    } else if (left <= 8) {
      max_time = t / 4;
    } else {
      max_time = t / 2;
    }
    if (left >= 2) target = (int64_t)(target * 0.95);
  } else if (tc->increment != 0) {
    target = tc->increment + t / 35;
    max_time = t / 2;
    left = 35;
  } else {
    target = t / 40;
    max_time = t / 4;
    left = 40;
  }
  // The first search of a new position fills the table for the rest.
  if (new_position_flag) target *= 2;
  tc->target_time = clamp_ms(target);
  tc->max_time = clamp_ms(max_time);
  if (pv_style != 1)
    print_message("[st = %dms, mt = %dms , hply = %d , moves_left %d]\n", tc->target_time.load(), tc->max_time.load(), hply,
                  left);
}

Relaxed<int> use_iid = 1;
Relaxed<int> futility_margin = 125;
Relaxed<int> use_singular = 0;
Relaxed<int> singular_margin = 30;
Relaxed<int> smp_depth = 4;
Relaxed<int> cluster_depth = 8;
Relaxed<int> message_poll_nodes = 200;

const char* const search_option_names[7] = {"use_iid",         "futility_margin", "use_singular",
                                            "singular_margin", "smp_depth",       "cluster_depth",
                                            "message_poll_nodes"};

static Relaxed<int>* const search_option_values[7] = {&use_iid,   &futility_margin, &use_singular,
                                             &singular_margin, &smp_depth, &cluster_depth,
                                             &message_poll_nodes};

Relaxed<int>* find_search_option(const char* word) {
  for (int i = 0; i < 7; ++i) {
    if (strcmp(word, search_option_names[i]) == 0) return search_option_values[i];
  }
  return nullptr;
}

bool parse_search_option(char* const* words, const char* word, int* index) {
  Relaxed<int>* option = find_search_option(word);
  if (!option) return false;
  const char* value = words[*index];
  // Nothing beyond the end of the list is ever read.
  if (!value) return true;
  *option = read_int_argument(value);
  ++*index;
  return true;
}
