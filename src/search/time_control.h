// time_control.h - the clock situation of the game and the time of the
// current move (TimeControl), and the seven search options the interpreter
// sets by name and the search reads.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/relaxed.h"

// fixed_time when no fixed time per move is set (2^24 ms).
enum { NO_FIXED_TIME = 16777216, NO_DEPTH_LIMIT = 64 };

// All times in milliseconds. Commands nested in a search write these words
// while the search threads read them.
struct TimeControl {
  Relaxed<int32_t> moves_per_control;  // 0: the whole game (sudden death or increment)
  Relaxed<int32_t> increment;          // per move
  Relaxed<int32_t> engine_time;        // the engine's clock
  Relaxed<int32_t> opponent_time;      // the opponent's clock
  Relaxed<int32_t> fixed_time;         // "st"; NO_FIXED_TIME for none
  Relaxed<int32_t> depth_limit;        // "sd" in plies; NO_DEPTH_LIMIT for none
  Relaxed<int32_t> target_time;        // what the current move should take
  Relaxed<int32_t> max_time;           // what the current move may take at most
  Relaxed<int32_t> pondering;          // a search without time limit runs (ponder, analysis)
  Relaxed<int32_t> ponder_move_search; // the engine looks for or ponders on a predicted move
};

extern TimeControl time_control;

// Writes the start values into tc; target_time and max_time are left alone.
void init_time_control(TimeControl* tc);

// The clock of the running search: when it started (get_time_ms), and how
// far its root has failed low (2 just failed, decaying to 0). While
// root_fail_low is not 0 the search does not stop at the target time.
// Both are written by the root search on the main thread.
extern int search_start_ms;
extern std::atomic<int> root_fail_low;

// Sets target_time and max_time for the next search from "st", "sd" or the
// clocks, and prints the line that tells which. hply is the half-move count
// of the position searched.
void set_move_time(TimeControl* tc, int hply);

// The clock-based share: what is left (minus a safety reserve) spread over
// the moves still to play in this control, or over a notional 35 or 40
// moves when the whole game is on the clock.
void allocate_move_time(TimeControl* tc, int hply);

// The search options (any value is stored; the announced ranges are advice).
// Commands nested in a search may change them while the threads read them.
extern Relaxed<int> use_iid;
extern Relaxed<int> futility_margin;
extern Relaxed<int> use_singular;
extern Relaxed<int> singular_margin;
extern Relaxed<int> smp_depth;
extern Relaxed<int> cluster_depth;
extern Relaxed<int> message_poll_nodes;

// The option names in the order they are tested.
extern const char* const search_option_names[7];

// True when word names one of the search options. The value is
// words[*index], read in base 10 as strtol does (0 without digits), stored
// into the option, and *index moves past it. A list that ends there
// (words[*index] null) stores nothing and leaves *index: the option is
// still recognised. False, and nothing changed, for any other word.
bool parse_search_option(char* const* words, const char* word, int* index);

// The current value of the option named word, or null when there is none.
Relaxed<int>* find_search_option(const char* word);
