// think.cpp - iterative deepening at the root.
//   root moves ............ generate_root_moves, filter by legality and bitbases
//   root order ............ order_by_score, order_by_node_counts
//   root message .......... build_init_message, send_root_message
//   threads ............... wake_worker_threads, rest_worker_threads
//   think ................. the shortcuts, the iterations, the statistics
//   search_root ........... one iteration over the root moves
//   thinking line ......... printed_score, print_pv_line
//   planting the PV ....... plant_principal_variation

#include "search/think.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "board/attacks.h"
#include "board/legality.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "book/book.h"
#include "book/book.h"
#include "driver/startup.h"
#include "eval/bitbase.h"
#include "eval/hash_tables.h"
#include "eval/pcsq.h"
#include "platform/output.h"
#include "platform/platform.h"
#include "search/bitbase_probe.h"
#include "search/input_poll.h"
#include "search/node_search.h"
#include "search/quiescence.h"
#include "search/records.h"
#include "search/split_points.h"
#include "search/threads.h"
#include "search/time_control.h"

int iteration_depth = 1;
int last_root_score = 0;
int root_score_fresh = 0;
int root_bitbase_mode = 0;
u64 root_node_counts[MAX_MOVES];

namespace {

// A bitbase value this far below the root's means the move throws the
// result away; such moves are never searched.
const int BITBASE_DROP_MARGIN = 1000;
// The easy move: a quiescence lead this large over the second move.
const int EASY_MOVE_LEAD = 175;
const int EASY_MOVE_SLACK = 59;
// Aspiration windows.
const int FIRST_WINDOW = 100;
const int FIRST_DELTA = 25;
const int STABLE_WINDOW = 10;
const int MAX_DELTA = 200;
const int DECISIVE_SCORE = 999;
// A fresh fail-low keeps the search going while the score stays this far
// below the previous iteration's.
const int FAIL_LOW_MEMORY = 50;
// Thinking lines show mates in moves past this score.
const int PRINTED_MATE_BOUND = 17440;

int side_king_square(const SearchBlock* b, int side) {
  return b->piece_list[king_code(side)]->sq;
}

// Selection by score, highest first; among equal scores the nearest place
// wins, so equal moves keep their generation order.
void order_by_score(PlyRecord* r) {
  for (int i = 0; i < r->move_count; i++) {
    int best = i;
    for (int j = i + 1; j < r->move_count; j++) {
      if (r->scores[j] > r->scores[best]) best = j;
    }
    if (best == i) continue;
    Move m = r->moves[i];
    int s = r->scores[i];
    r->moves[i] = r->moves[best];
    r->scores[i] = r->scores[best];
    r->moves[best] = m;
    r->scores[best] = s;
  }
}

// After an iteration: the best move first, then the moves that needed the
// most nodes, since they are the ones most likely to become best.
void order_by_node_counts(PlyRecord* r) {
  int pv_place = -1;
  for (int i = 0; i < r->move_count; i++) {
    if (r->moves[i] == r->pv[0]) pv_place = i;
  }
  u64 pv_count = 0;
  if (pv_place >= 0) {
    pv_count = root_node_counts[pv_place];
    root_node_counts[pv_place] = UINT64_MAX;
  }
  for (int i = 0; i < r->move_count; i++) {
    for (int j = i + 1; j < r->move_count; j++) {
      if (root_node_counts[i] < root_node_counts[j]) {
        u64 c = root_node_counts[i];
        root_node_counts[i] = root_node_counts[j];
        root_node_counts[j] = c;
        Move m = r->moves[i];
        r->moves[i] = r->moves[j];
        r->moves[j] = m;
      }
    }
  }
  if (pv_place >= 0) root_node_counts[0] = pv_count;
}

// The root record as its children read it: a node that searches moves and
// did not come from a null move.
void prepare_root_record(PlyRecord* r) {
  r->best_score = NO_SCORE;
  r->best_move = 0;
  r->bound = HASH_UPPER;
  r->hash_move = 0;
  r->mate_threat = 0;
  r->singular = 0;
  r->searched_count = 0;
  r->node_type = PV_NODE;
  r->child_node_type = PV_NODE;
  r->extended = 0;
  r->reduction = 0;
  r->move_index = 0;
  r->search_state = SEARCH_MOVES;
}

// Searches the root move made into k as a node of node_type: a PV node in
// the full window, a cut node in the null window above alpha. Returns its
// value from the root's side.
int search_root_child(const PlyRecord* r, PlyRecord* k, int node_type) {
  k->node_type = node_type;
  k->alpha = node_type == PV_NODE ? -r->beta : -r->alpha - 1;
  k->beta = -r->alpha;
  k->search_state = TRY_NULL;
  search_on_main_thread();
  return -k->best_score;
}

// Quiescence values put the moves that win material first.
void order_by_quiescence(SearchBlock* b) {
  PlyRecord* r = b->ply_stack;
  PlyRecord* k = b->ply_stack + 1;
  for (int i = 0; i < r->move_count; i++) {
    r->move = r->moves[i];
    make_move(b, r->moves[i]);
    b->ply = 1;
    b->cur_ply_rec = k;
    k->alpha = -MATE_SCORE;
    k->beta = MATE_SCORE;
    k->qcheck_depth = 4;
    quiescence_search(b);
    b->ply = 0;
    b->cur_ply_rec = r;
    unmake_move(b);
    r->scores[i] = -k->best_score;
  }
  order_by_score(r);
}

// The single place where the root position leaves for the other processes.
void send_root_message(const InitMessage* message) {
  if (mpi_size <= 1) return;
  rearm_broadcast_quit();
  for (int rank = 1; rank < mpi_size; rank++) {
    platform_lock(&mpi_lock);
    MPI_Send(const_cast<InitMessage*>(message), 1, init_message_type, rank, INIT, MPI_COMM_WORLD);
    platform_unlock(&mpi_lock);
  }
}

void send_end_of_search() {
  for (int rank = 1; rank < mpi_size; rank++) send_empty_message(rank, RELAX);
}

void wake_worker_threads() {
  int count = thread_count;
  for (int i = 1; i < count; i++) thread_records[i]->state = THREAD_READY;
  while (ready_thread_count != count - 1) platform_sleep_us(1000);
}

void rest_worker_threads() {
  int count = thread_count;
  for (int i = 1; i < count; i++) thread_records[i]->state = THREAD_SLEEPING;
}

// Statistics figures are quotients taken in floating point; held to int so
// that no count can overflow the conversion.
int to_int(double value) {
  if (value >= (double)INT_MAX) return INT_MAX;
  if (value <= (double)INT_MIN) return INT_MIN;
  return (int)value;
}

void print_statistics(const SearchBlock* b) {
  int elapsed = ms_since(search_start_ms);
  float secs = (float)elapsed * 0.001f;
  if (elapsed <= 0) {
    elapsed = 1;
    secs = 0.001f;
  }
  long long nodes = (long long)b->nodes;
  int nps = to_int((double)nodes / secs);
  if (pv_style == 1) {
    print_message(" %20lld %8.2f %10d %8d %8d\n", nodes, secs, nps, b->split_count,
                  b->bad_split_count);
    return;
  }
  int qshare = nodes ? to_int((double)b->qnodes / ((double)nodes * 0.01f)) : 0;
  print_message("nodes = %lld <%d qnodes> time = %dms nps = %d\n", nodes, qshare, elapsed, nps);
  long long evals = (long long)b->lazy_eval_count + b->eval_count;
  int lazy = evals ? to_int(100.0f * b->lazy_eval_count / (double)evals) : 0;
  print_message("lazy_eval = %d splits = %d badsplits = %d vorn_probes = %d\n", lazy,
                b->split_count, b->bad_split_count, b->vorn_probe_count);
}

// A shortcut move: played at once, shown as a one-move line.
Move play_at_once(SearchBlock* b, Move m) {
  PlyRecord* r = b->ply_stack;
  r->pv[0] = m;
  r->pv_length = 1;
  print_pv_line(b, 0);
  return m;
}

void reset_search_state(SearchBlock* b) {
  abort_search = 0;
  iteration_depth = 1;
  poll_interval_nodes = 5000;
  root_score_fresh = 0;
  b->ply = 0;
  b->cur_ply_rec = b->ply_stack;
  clear_counters(b);
  b->message_check_at = 0;
  b->stopped = 0;
}

bool has_no_limit_but_the_clock() {
  return !time_control.pondering && time_control.fixed_time == NO_FIXED_TIME &&
         time_control.depth_limit == NO_DEPTH_LIMIT;
}

}  // namespace

void generate_root_moves(SearchBlock* b, int root_value) {
  PlyRecord* r = b->cur_ply_rec;
  r->move_count = 0;
  gen_captures(b);
  gen_quiet_moves(b);
  int kept = 0;
  for (int i = 0; i < r->move_count; i++) {
    Move m = r->moves[i];
    make_move(b, m);
    bool legal = !is_attacked(b, b->player, side_king_square(b, b->opponent));
    int score = 0;
    bool drop = !legal;
    if (legal && root_bitbase_mode) {
      int s = 0;
      if (probe_bitbase(b, &s)) {
        score = -s;
        drop = score - root_value < -BITBASE_DROP_MARGIN;
      } else {
        root_bitbase_mode = 0;
      }
    }
    unmake_move(b);
    if (drop) continue;
    r->moves[kept] = m;
    r->scores[kept] = score;
    root_node_counts[kept] = 0;
    kept++;
  }
  r->move_count = kept;
}

void build_init_message(SearchBlock* b, InitMessage* message) {
  int n = b->fifty < 0 ? 0 : b->fifty + 1;
  if (n > b->hist_ply) n = b->hist_ply;
  // Records below the game's first ply hold no move of this game.
  if (n > b->hist_ply - b->game_first_ply) n = b->hist_ply - b->game_first_ply;
  if (n > INIT_MAX_MOVES) n = INIT_MAX_MOVES;
  if (n < 0) n = 0;
  for (int i = 0; i < n; i++) {
    if (b->hist_stack[b->hist_ply - 1].move == 0) {
      unmake_null_move(b);
    } else {
      unmake_move(b);
    }
  }
  char fen[FEN_BUFFER_SIZE];
  get_fen(b, fen);
  snprintf(message->fen, sizeof message->fen, "%s", fen);
  // The records above hist_ply still hold the moves just taken back.
  for (int i = 0; i < n; i++) {
    Move m = b->hist_stack[b->hist_ply].move;
    message->moves[i] = (int)m;
    if (m == 0) {
      make_null_move(b);
    } else {
      make_move(b, m);
    }
  }
  message->count = n;
}

void plant_principal_variation(SearchBlock* b) {
  const PlyRecord* r = b->ply_stack;
  int made = 0;
  for (int i = 0; i < r->pv_length && i < MAX_PLY; i++) {
    Move m = r->pv[i];
    // A line cut short by a table entry may end in a move that does not fit
    // (a key shared by two positions): the planting stops before it, so the
    // board is never corrupted and no entry is given a foreign move.
    if (!m || !is_valid_move(b, m) || !leaves_king_safe(b, m)) break;
    store_main_hash(b->player, b->hash_key, 0, i, HASH_MOVE_ONLY, 0, m, 0);
    make_move(b, m);
    made++;
  }
  while (made-- > 0) unmake_move(b);
}

Move think(SearchBlock* b) {
  PlyRecord* r = b->ply_stack;
  reset_search_state(b);
  search_start_ms = get_time_ms();
  hash_age = b->hist_ply & 31;
  root_bitbase_mode = vorn_available && b->total_pieces <= 5;
  init_pcsq();
  clear_history(b);

  int root_value = 0;
  if (root_bitbase_mode && !probe_bitbase(b, &root_value)) root_bitbase_mode = 0;

  generate_root_moves(b, root_value);
  if (r->move_count == 0) {
    print_message("no moves\n");
    return 0;
  }
  // The bitbases decide a position that is not won: no search can do better.
  if (root_bitbase_mode) {
    order_by_score(r);
    if (r->scores[0] <= 0) {
      r->move_count = 1;
      return play_at_once(b, r->moves[0]);
    }
  }
  if (r->move_count == 1) return play_at_once(b, r->moves[0]);
  if (book_on && b->hist_ply <= book_hply + 6) {
    Move m = probe_book(b);
    if (m) {
      book_hply = b->hist_ply;
      return play_at_once(b, m);
    }
  }

  if (!time_control.pondering) set_move_time(&time_control, b->hist_ply);
  static InitMessage message;
  build_init_message(b, &message);
  send_root_message(&message);
  wake_worker_threads();
  bitbase_probe_ply = 0;

  prepare_root_record(r);
  if (!root_bitbase_mode) order_by_quiescence(b);

  // An easy move: one capture or escape far ahead of everything else.
  const int s0 = r->scores[0];
  const int s1 = r->scores[1];
  Move easy_move = 0;
  int easy_floor = 0;
  if (s0 > s1 + EASY_MOVE_LEAD && has_no_limit_but_the_clock()) {
    easy_move = r->moves[0];
    easy_floor = s0 - EASY_MOVE_SLACK;
    time_control.target_time /= 4;
  }

  root_fail_low = 0;
  int delta = FIRST_DELTA;
  r->pv[0] = r->moves[0];
  r->pv_length = 1;
  int alpha = s0 - FIRST_WINDOW;
  int beta = s0 + FIRST_WINDOW;
  int previous = 0;
  // Deeper than the ply stack no iteration can see anything new.
  const int last_depth =
      std::min<int>(time_control.depth_limit, MAX_PLY);

  for (;;) {
    iteration_depth++;
    const int d = iteration_depth;
    bitbase_probe_ply = root_bitbase_mode ? d : (2 * d) / 3;
    r->depth = d * UNITS_PER_PLY;
    r->alpha = alpha;
    r->beta = beta;
    search_root(b);
    if (abort_search) break;

    const int score = r->best_score;
    if (root_fail_low != 0 && score > alpha) {
      root_fail_low -= 1;
      if (root_fail_low == 1 && previous - last_root_score < FAIL_LOW_MEMORY) root_fail_low = 0;
    }
    if (r->pv_length != 0) plant_principal_variation(b);
    order_by_node_counts(r);

    // No iteration is begun in the last quarter of the target time: it
    // could not end in time.
    if (root_fail_low == 0 && has_no_limit_but_the_clock() &&
        (double)ms_since(search_start_ms) >= 0.75 * time_control.target_time) {
      abort_search = 1;
      break;
    }
    if (easy_move && (r->pv[0] != easy_move || score < easy_floor)) {
      time_control.target_time *= 4;
      easy_move = 0;
    }

    if (root_bitbase_mode || score > DECISIVE_SCORE || score < -DECISIVE_SCORE || d <= 3) {
      alpha = -MATE_SCORE;
      beta = MATE_SCORE;
    } else if (score <= alpha) {
      delta = delta * 4 < MAX_DELTA ? delta * 4 : MAX_DELTA;
      alpha = score - delta > -MATE_SCORE ? score - delta : -MATE_SCORE;
      iteration_depth--;
    } else if (score >= beta) {
      delta = delta * 4 < MAX_DELTA ? delta * 4 : MAX_DELTA;
      beta = score + delta < MATE_SCORE ? score + delta : MATE_SCORE;
      iteration_depth--;
    } else {
      alpha = score - STABLE_WINDOW;
      beta = score + STABLE_WINDOW;
      delta = STABLE_WINDOW;
    }

    check_input(b);
    // Without a time limit only a command ends the search, and after the
    // end of input none will come.
    if (time_control.pondering && input_at_end) {
      abort_search = 1;
      break;
    }
    if (last_depth <= iteration_depth) break;
    previous = last_root_score;
  }

  print_statistics(b);
  send_end_of_search();
  rest_worker_threads();
  new_position_flag = 0;
  return r->pv[0];
}

void search_root(SearchBlock* b) {
  PlyRecord* r = b->ply_stack;
  PlyRecord* k = b->ply_stack + 1;
  prepare_root_record(r);

  if (r->move_count <= 0) {
    print_pv_line(b, NO_SCORE);
  } else {
    for (int i = 0;; i++) {
      Move m = r->moves[i];
      r->searched_count++;
      r->move = m;
      const u64 nodes_before = b->nodes;
      make_move(b, m);
      b->ply = 1;
      b->cur_ply_rec = k;

      // Late quiet root moves go one ply shallower first.
      k->extended = 0;
      k->reduction = 0;
      k->depth = r->depth - UNITS_PER_PLY;
      if (i >= 3 && !in_check(b) && !move_captured(m) &&
          (piece_kind[move_piece(m)] != PAWN || !is_passed_push(b, m, 1))) {
        k->reduction = UNITS_PER_PLY;
        k->depth = r->depth - 2 * UNITS_PER_PLY;
      }

      int v;
      if (i == 0) {
        v = search_root_child(r, k, PV_NODE);
        if (abort_search) return;
      } else {
        v = search_root_child(r, k, CUT_NODE);
        if (abort_search) return;
        while (k->reduction > 0 && v > r->alpha) {
          k->reduction -= UNITS_PER_PLY;
          k->depth += UNITS_PER_PLY;
          v = search_root_child(r, k, CUT_NODE);
          if (abort_search) return;
        }
        if (r->alpha < v && v < r->beta) {
          v = search_root_child(r, k, PV_NODE);
          if (abort_search) return;
        }
      }

      b->ply = 0;
      b->cur_ply_rec = r;
      unmake_move(b);
      root_node_counts[i] += b->nodes - nodes_before;

      if (i == 0 || v > r->alpha) {
        r->best_score = v;
        r->best_move = m;
        r->pv[0] = m;
        if (v < r->beta) {
          int length = k->pv_length;
          if (length < 1) length = 1;
          if (length > MAX_PLY) length = MAX_PLY;
          for (int p = 1; p < length; p++) r->pv[p] = k->pv[p];
          r->pv_length = length;
        } else {
          r->pv_length = 1;
          r->bound = HASH_LOWER;
        }
        if (iteration_depth > 4) print_pv_line(b, r->best_score);
        if (!time_control.pondering && !time_control.ponder_move_search) {
          last_root_score = v;
          root_score_fresh = 1;
        }
        if (v <= r->alpha) {
          root_fail_low = 2;
          break;
        }
        if (v >= r->beta) {
          r->bound = HASH_LOWER;
          break;
        }
        r->alpha = v;
        r->bound = HASH_EXACT;
      }

      // After the end of input a search without time limit would wait for
      // a command that never comes: it stops between two root moves.
      if (time_control.pondering && input_at_end) {
        abort_search = 1;
        return;
      }
      r->move_index = i + 1;
      if (r->move_index >= r->move_count) {
        print_pv_line(b, r->best_score);
        break;
      }
    }
  }
  // Iteration 64 is 256 units deep, one past what an entry holds.
  store_main_hash(b->player, b->hash_key, hash_store_depth(r->depth), b->ply, r->bound,
                  r->best_score, r->best_move, 0);
}

int printed_score(int score, int ply) {
  if (score > PRINTED_MATE_BOUND) return 10000 - ((MATE_SCORE - score) * (ply + 1)) / 40;
  if (score < -PRINTED_MATE_BOUND) return ((score + MATE_SCORE) * (ply + 1)) / 40 - 10000;
  return score;
}

void print_pv_line(SearchBlock* b, int score) {
  if (pv_style == 1) return;
  score = printed_score(score, b->ply);
  print_log("[%d] ", (int)root_fail_low);
  // One line, one print: nothing else can slip into its middle.
  char line[64 + MAX_PLY * (LAN_TEXT_SIZE + 1) + 2];
  int used = snprintf(line, sizeof line, "%d %d %d %lld ", iteration_depth, score,
                      ms_since(search_start_ms) / 10, (long long)b->nodes);
  const PlyRecord* r = b->ply_stack;
  for (int i = 0; i < r->pv_length && i < MAX_PLY; i++) {
    char lan[LAN_TEXT_SIZE];
    move_to_lan(r->pv[i], lan);
    used += snprintf(line + used, sizeof line - used, " %s", lan);
  }
  snprintf(line + used, sizeof line - used, "\n");
  print_message("%s", line);
}
