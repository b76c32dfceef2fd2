// vorn_solve.cpp - the retrograde solver. First every position is looked at
// once: its legal moves are counted, and moves that leave the endgame
// (captures, promotions) are valued from the tables they lead to. Then the
// positions are settled in order of distance: a position lost in d makes
// every position before it won in d+1; a position won in d takes one move
// off the count of each position before it, which is lost once no move is
// left that does not lose. What is never settled is a draw.

#include "vorn_solve.h"

#include <algorithm>
#include <thread>

namespace vorn {

// The count of moves not yet known to lose, and a flag for positions that
// cannot be lost (a move out of the endgame draws or wins).
enum { CANNOT_LOSE = 0x80, COUNT_MASK = 0x7F };

struct SolveState {
  const Table* t;
  int id;
  std::vector<uint8_t> value[2];     // settled values (0 while open)
  std::vector<uint8_t> candidate[2]; // the best known win, or the worst loss by exits
  std::vector<uint8_t> count[2];
  std::vector<uint8_t> broken[2];
  // Positions to settle at each distance: side to move in the top bit.
  std::vector<std::vector<uint32_t>> queue;
  bool missing_table = false;
};

static inline uint32_t queue_word(int stm, uint32_t index) { return (uint32_t)stm << 31 | index; }

// The first look at positions [begin, end) of one side to move. Threads
// share no entry, and queue entries are collected per thread.
static void first_look(SolveState& s, const TableSet& known, int stm, uint32_t begin, uint32_t end,
                       std::vector<std::pair<int, uint32_t>>* pushes, bool* missing) {
  Move moves[MAX_POS_MOVES];
  for (uint32_t index = begin; index < end; ++index) {
    Pos p;
    if (!decode(s.id, index, stm, &p) || side_not_to_move_in_check(p)) {
      s.broken[stm][index] = 1;
      continue;
    }
    int n = legal_moves(p, moves);
    if (n == 0) {
      // Mate is a loss in 0 plies; stalemate a draw, never settled.
      if (side_to_move_in_check(p)) {
        s.candidate[stm][index] = value_of_distance(0);
        pushes->push_back({0, index});
      }
      continue;
    }
    int inside = 0, best_win = -1, worst_loss = -1;
    bool draw_exit = false;
    for (int i = 0; i < n; ++i) {
      const Move& m = moves[i];
      if (m.captured < 0 && !m.promotion) {
        ++inside;
        continue;
      }
      int v = lookup_value(known, apply_move(p, m));
      if (v < 0) {
        *missing = true;
        return;
      }
      if (v == VALUE_DRAW) {
        draw_exit = true;
      } else {
        int d = distance_of_value(v) + 1;  // from this side's view
        if (d % 2 == 1) {
          if (best_win < 0 || d < best_win) best_win = d;
        } else {
          worst_loss = std::max(worst_loss, d);
        }
      }
    }
    s.count[stm][index] = (uint8_t)inside;
    if (best_win >= 0) {
      s.count[stm][index] |= CANNOT_LOSE;
      s.candidate[stm][index] = value_of_distance(best_win);
      pushes->push_back({best_win, index});
    } else if (draw_exit) {
      s.count[stm][index] |= CANNOT_LOSE;
    } else if (worst_loss >= 0) {
      s.candidate[stm][index] = value_of_distance(worst_loss);
      if (inside == 0) pushes->push_back({worst_loss, index});
    }
  }
}

// Settles one position at distance d and passes the news to the positions
// one half-move earlier.
static void settle(SolveState& s, int stm, uint32_t index, int d) {
  s.value[stm][index] = value_of_distance(d);
  Pos p;
  decode(s.id, index, stm, &p);
  Pos before[MAX_POS_MOVES];
  int n = unmoves(p, before);
  int prev = stm ^ 1;
  for (int i = 0; i < n; ++i) {
    Location loc = locate(before[i]);
    uint32_t q = loc.index;
    if (s.value[prev][q]) continue;
    if (d % 2 == 0) {
      // The move to p wins in d+1.
      uint8_t& c = s.candidate[prev][q];
      int best = value_of_distance(d + 1);
      // Already won as quickly (a loss found by exits gives way to a win).
      if (c != 0 && distance_of_value(c) % 2 == 1 && c <= best) continue;
      c = (uint8_t)best;
      s.count[prev][q] |= CANNOT_LOSE;
      s.queue[d + 1].push_back(queue_word(prev, q));
    } else {
      uint8_t& c = s.count[prev][q];
      if (c & CANNOT_LOSE) continue;
      if (--c != 0) continue;
      // Every move loses: the longest way is the one taken.
      uint8_t& cand = s.candidate[prev][q];
      int loss = d + 1;
      if (cand != 0) loss = std::max(loss, distance_of_value(cand));
      cand = (uint8_t)value_of_distance(loss);
      s.queue[loss].push_back(queue_word(prev, q));
    }
  }
}

SolveResult solve_table(int table_id, const TableSet& known) {
  init_board_tables();
  SolveResult result;
  result.ok = false;
  SolveState s;
  s.t = &table(table_id);
  s.id = table_id;
  uint32_t size = s.t->size;
  for (int stm = 0; stm < 2; ++stm) {
    s.value[stm].assign(size, 0);
    s.candidate[stm].assign(size, 0);
    s.count[stm].assign(size, 0);
    s.broken[stm].assign(size, 0);
  }
  s.queue.resize(MAX_DISTANCE + 2);

  // The first look runs on a few threads: each position is its own.
  unsigned threads = std::max(1u, std::min(3u, std::thread::hardware_concurrency()));
  if (size < 65536) threads = 1;
  for (int stm = 0; stm < 2; ++stm) {
    std::vector<std::vector<std::pair<int, uint32_t>>> pushes(threads);
    std::vector<char> missing(threads, 0);
    std::vector<std::thread> workers;
    for (unsigned k = 0; k < threads; ++k) {
      uint32_t begin = (uint32_t)((uint64_t)size * k / threads);
      uint32_t end = (uint32_t)((uint64_t)size * (k + 1) / threads);
      workers.emplace_back([&, k, begin, end] {
        bool m = false;
        first_look(s, known, stm, begin, end, &pushes[k], &m);
        missing[k] = m;
      });
    }
    for (std::thread& w : workers) w.join();
    for (unsigned k = 0; k < threads; ++k) {
      if (missing[k]) return result;
      for (const auto& e : pushes[k]) s.queue[e.first].push_back(queue_word(stm, e.second));
    }
  }

  // Settle by distance. A queued position may have been settled sooner or
  // improved since; only its current candidate at this distance counts.
  for (int d = 0; d <= MAX_DISTANCE; ++d) {
    std::vector<uint32_t>& at = s.queue[d];
    for (size_t i = 0; i < at.size(); ++i) {
      int stm = at[i] >> 31;
      uint32_t index = at[i] & 0x7FFFFFFFu;
      if (s.value[stm][index]) continue;
      if (s.candidate[stm][index] != value_of_distance(d)) continue;
      settle(s, stm, index, d);
    }
    std::vector<uint32_t>().swap(at);
  }
  // A mate longer than a byte can hold is not made a draw in silence.
  if (!s.queue[MAX_DISTANCE + 1].empty()) return result;

  for (int stm = 0; stm < 2; ++stm) {
    result.longest_win[stm] = result.longest_loss[stm] = -1;
    std::vector<uint8_t>& out = result.values[stm];
    out.assign(size, VALUE_DRAW);
    for (uint32_t i = 0; i < size; ++i) {
      if (s.broken[stm][i]) {
        out[i] = VALUE_BROKEN;
      } else if (s.value[stm][i]) {
        out[i] = s.value[stm][i];
        int d = distance_of_value(out[i]);
        int& longest = d % 2 ? result.longest_win[stm] : result.longest_loss[stm];
        longest = std::max(longest, d);
      }
    }
  }
  result.ok = true;
  return result;
}

}  // namespace vorn
