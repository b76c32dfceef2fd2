// time_control.cpp - the one TimeControl of the process with its start
// values, and the search options with their defaults and their reader.

#include "search/time_control.h"

#include <cstdlib>
#include <cstring>

#include "driver/commands.h"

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

int use_iid = 1;
int futility_margin = 125;
int use_singular = 0;
int singular_margin = 30;
int smp_depth = 4;
int cluster_depth = 8;
int message_poll_nodes = 200;

const char* const search_option_names[7] = {"use_iid",         "futility_margin", "use_singular",
                                            "singular_margin", "smp_depth",       "cluster_depth",
                                            "message_poll_nodes"};

static int* const search_option_values[7] = {&use_iid,   &futility_margin, &use_singular,
                                             &singular_margin, &smp_depth, &cluster_depth,
                                             &message_poll_nodes};

int* find_search_option(const char* word) {
  for (int i = 0; i < 7; ++i) {
    if (strcmp(word, search_option_names[i]) == 0) return search_option_values[i];
  }
  return nullptr;
}

bool parse_search_option(char* const* words, const char* word, int* index) {
  int* option = find_search_option(word);
  if (!option) return false;
  const char* value = words[*index];
  // Nothing beyond the end of the list is ever read.
  if (!value) return true;
  *option = read_int_argument(value);
  ++*index;
  return true;
}
