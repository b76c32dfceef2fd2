// node_search.cpp - the alpha-beta search below the root, run as one loop
// over the block's ply stack (no recursion, nothing allocated per node):
//   enter_node       - horizon, static futility, set-up, mate distance,
//                      draw, ply limit, polling, table and bitbase probes
//   try_null_move / null_move_returned - the null-move search
//   iid_check, singular_check - internal iterative deepening and the
//                      singular test, both run through the move loop
//   next_move / child_returned - the move loop with mate and stalemate,
//                      and the re-search ladder for reduced and
//                      null-window moves
//   leave_node       - the table store and the return of a node
//   run_nodes, search_nodes - the loop that ties the steps together
//   the node decisions (static futility, null move, internal deepening,
//                      singular test), hash_store_depth
//   probe_hash_for_cutoff, update_history, clear_history
#include "search/node_search.h"

#include <algorithm>
#include <cstdint>

#include "board/legality.h"
#include "board/rules.h"
#include "search/input_poll.h"
#include "eval/bitbase.h"
#include "eval/evaluation.h"
#include "eval/hash_tables.h"
#include "search/bitbase_probe.h"
#include "search/cluster.h"
#include "search/extensions.h"
#include "search/picker.h"
#include "search/quiescence.h"
#include "search/records.h"
#include "search/split_points.h"
#include "search/time_control.h"

namespace {

// What the loop of search_nodes does next.
enum Step {
  ENTER_NODE,      // a node starts at the current ply
  RESUME_STATE,    // the node goes on in its search_state
  NEXT_MOVE,       // the move loop takes its next move
  LEAVE_NODE,      // the move loop is over: store and return
  LEAVE_NO_STORE,  // a worker copy's split point ran out, or a split node
                   // lacks a worker process's move: return unstored
  NODE_RETURN      // the node at the current ply is finished
};

void store_node(SearchBlock* b, const PlyRecord* r) {
  store_main_hash(b->player, b->hash_key, hash_store_depth(r->depth), b->ply, r->bound, r->best_score,
                  r->best_move, r->mate_threat);
}

// The move into the current node was a null move. The history says so
// directly, whatever the state of the record below; a node at ply 0 is
// never such a reply.
bool answers_null_move(const SearchBlock* b) {
  return b->ply > 0 && b->hist_stack[b->hist_ply - 1].move == 0;
}

int clamp_score(int64_t v) {
  return (int)std::max<int64_t>(-MATE_SCORE, std::min<int64_t>(MATE_SCORE, v));
}

// Thread 0 of process 0 looks at the clock and the input every
// poll_interval_nodes nodes; every process's thread 0 serves cluster
// messages. True when the search is to stop.
bool poll(SearchBlock* b) {
  if (mpi_rank == 0 && b->nodes > b->time_check_at) {
    b->time_check_at += (u64)std::max(1, poll_interval_nodes.load(std::memory_order_relaxed));
    if (abort_search) {
      broadcast_quit();
      return true;
    }
    check_input(b);
    if (abort_search) {
      broadcast_quit();
      return true;
    }
  }
  if (b->nodes > b->message_check_at) {
    if (mpi_size > 1) serve_cluster_messages(thread_records[0]);
    b->message_check_at += (u64)std::max(1, message_poll_nodes.load());
  }
  return false;
}

Step enter_node(SearchBlock* b) {
  PlyRecord* r = b->cur_ply_rec;
  const int d = r->depth;
  const int ply = b->ply;
  // Whatever way the node returns, the parent may read an empty PV.
  r->pv_length = ply;

  // At the horizon only captures and (near it) checks are looked at.
  if (d <= 0) {
    r->qcheck_depth = r->node_type == PV_NODE ? 8 : 4;
    quiescence_search(b);
    return NODE_RETURN;
  }

  // Close to the horizon a position far outside the window is settled by
  // its static value (confirmed by captures when it is below alpha).
  if (static_futility_applies(b)) {
    const int e = evaluate(b);
    const long long m = static_futility_margin(d);
    // Against a window that asks for a mate, or for escaping one, a static
    // value proves nothing: such nodes are searched.
    if (e + m < r->alpha && r->alpha < MATE_BOUND) {
      // The capture search may raise alpha: the node's window is kept.
      const int alpha = r->alpha, beta = r->beta;
      r->qcheck_depth = 4;
      quiescence_search(b);
      const int q = r->best_score;
      r->alpha = alpha;
      r->beta = beta;
      if (q + m < alpha) return NODE_RETURN;
    } else if (e - m >= r->beta && r->beta > -MATE_BOUND) {
      r->best_score = r->beta;
      return NODE_RETURN;
    }
  }

  b->nodes++;
  r->gen_phase = 0;
  r->bound = HASH_UPPER;
  r->searched_count = 0;
  r->hash_move = 0;
  r->best_score = NO_SCORE;
  r->pv_length = ply;
  r->best_move = 0;
  // A mate threat found by this node's own null move survives the repeated
  // set-up on the way to its move loop; only a fresh node starts without.
  if (r->search_state == TRY_NULL || r->search_state == SEARCH_MOVES) r->mate_threat = 0;
  r->singular = 0;
  r->child_node_type = r->node_type == PV_NODE ? PV_NODE : r->node_type == CUT_NODE ? ALL_NODE : CUT_NODE;

  // Even mating at once cannot reach alpha from this deep.
  if (MATE_SCORE - 40 * ply < r->alpha) {
    r->best_score = r->alpha;
    return NODE_RETURN;
  }
  if (is_draw(b)) {
    r->best_score = 0;
    return NODE_RETURN;
  }
  // The last records of the stack search no moves.
  if (ply > MAX_PLY - 2) {
    r->best_score = evaluate(b);
    return NODE_RETURN;
  }
  if (b->thread_index == 0 && poll(b)) return NODE_RETURN;
  if (probe_hash_for_cutoff(b)) return NODE_RETURN;
  if (vorn_available && probe_bitbase_in_search(b)) return NODE_RETURN;
  return RESUME_STATE;
}

// Passing must still beat beta by a margin: the reply is searched two to
// five plies shallower.
Step try_null_move(SearchBlock* b) {
  PlyRecord* r = b->cur_ply_rec;
  int e = 0;
  if (!null_move_applies(b, &e)) {
    r->search_state = IID_CHECK;
    return ENTER_NODE;
  }
  const bool null_reply = answers_null_move(b);
  // The reply reads the move that led to it (the bitbase probe does): a
  // pass, not the move last searched here.
  r->move = 0;
  make_null_move(b);
  b->ply++;
  b->cur_ply_rec++;
  PlyRecord* c = b->cur_ply_rec;
  c->node_type = r->child_node_type;
  c->extended = 0;
  c->reduction = 0;
  c->alpha = -r->beta;
  c->beta = 1 - r->beta;
  c->depth = null_move_depth(r->depth, e, r->beta);
  // With little material the reply may pass as well (zugzwang), but never
  // three passes in a row.
  c->search_state = b->piece_material[b->player] < 10 && !null_reply ? TRY_NULL : SEARCH_MOVES;
  return ENTER_NODE;
}

Step iid_check(SearchBlock* b);

Step null_move_returned(SearchBlock* b) {
  PlyRecord* r = b->cur_ply_rec;
  unmake_null_move(b);
  const int s = -r[1].best_score;
  if (s >= r->beta) {
    r->best_score = s;
    r->best_move = 0;
    r->bound = HASH_LOWER;
    store_node(b, r);
    return NODE_RETURN;
  }
  // Mated right after passing: the opponent threatens mate.
  if (s == NO_SCORE + 40 * (b->ply + 3)) r->mate_threat = 1;
  r->search_state = IID_CHECK;
  return iid_check(b);
}

void save_window(PlyRecord* r) {
  r->saved_alpha = r->alpha;
  r->saved_beta = r->beta;
  r->saved_depth = r->depth;
}

// Back to the real window and depth after a preliminary search.
void restart_move_loop(SearchBlock* b, PlyRecord* r) {
  r->gen_phase = 0;
  r->bound = HASH_UPPER;
  r->searched_count = 0;
  r->best_score = NO_SCORE;
  r->best_move = 0;
  r->alpha = r->saved_alpha;
  r->beta = r->saved_beta;
  r->depth = r->saved_depth;
  r->pv_length = b->ply;
}

// Without a move from the table, a shallower search finds one to try first.
Step iid_check(SearchBlock* b) {
  PlyRecord* r = b->cur_ply_rec;
  if (iid_applies(r)) {
    save_window(r);
    r->search_state = IID_MOVES;
    r->depth -= r->node_type == PV_NODE ? 8 : 16;
    return NEXT_MOVE;
  }
  r->search_state = SINGULAR_CHECK;
  return ENTER_NODE;
}

// Is the hash move the only good one? The others are searched shallower
// against a bound just below its score.
Step singular_check(SearchBlock* b) {
  PlyRecord* r = b->cur_ply_rec;
  if (singular_test_applies(r)) {
    save_window(r);
    r->search_state = SINGULAR_MOVES;
    r->depth = r->hash_depth - 8;
    r->alpha = clamp_score((int64_t)r->hash_score - singular_margin);
    r->beta = r->alpha + 1;
    return NEXT_MOVE;
  }
  r->search_state = SEARCH_MOVES;
  return NEXT_MOVE;
}

Step next_move(SearchBlock* b) {
  PlyRecord* r = b->cur_ply_rec;
  for (;;) {
    Move m;
    if (b->parent && b->ply == b->split_ply) {
      m = take_split_move(b);
      if (!m) return LEAVE_NO_STORE;
    } else {
      m = next_search_move(b);
      if (!m) break;
      r->searched_count++;
    }
    // The singular test leaves out the hash move, which comes first.
    if (r->search_state == SINGULAR_MOVES && r->searched_count == 1) continue;

    make_move(b, m);
    b->ply++;
    b->cur_ply_rec++;
    PlyRecord* c = b->cur_ply_rec;
    c->depth = r->depth - UNITS_PER_PLY;
    if (adjust_child_depth(b)) {
      b->ply--;
      b->cur_ply_rec--;
      unmake_move(b);
      continue;
    }
    c->search_state = TRY_NULL;
    if (r->node_type != PV_NODE) {
      c->alpha = -r->beta;
      c->beta = -r->alpha;
      c->node_type = r->searched_count <= 3 ? r->child_node_type : CUT_NODE;
    } else if (r->searched_count <= 1) {
      c->alpha = -r->beta;
      c->beta = -r->alpha;
      c->node_type = r->child_node_type;
    } else {
      // Later moves of a PV node only have to prove they are no better.
      c->alpha = -r->alpha - 1;
      c->beta = -r->alpha;
      c->node_type = CUT_NODE;
    }
    return ENTER_NODE;
  }

  // No move left: mate or stalemate when none was searched at all.
  if (r->searched_count == 0) {
    r->best_score = in_check(b) ? NO_SCORE + 40 * (b->ply + 1) : 0;
    r->bound = HASH_EXACT;
  }
  return LEAVE_NODE;
}

Step research(SearchBlock* b) {
  b->ply++;
  b->cur_ply_rec++;
  b->cur_ply_rec->search_state = TRY_NULL;
  return ENTER_NODE;
}

// b may change: a node that becomes a split point goes on in another block.
Step child_returned(SearchBlock*& b) {
  PlyRecord* r = b->cur_ply_rec;
  PlyRecord* c = r + 1;
  const int s = -c->best_score;

  // A reduced move that beats alpha earns back its depth a ply at a time,
  // each time on a null window.
  if (c->reduction > 0 && s > r->alpha) {
    c->depth += UNITS_PER_PLY;
    c->reduction -= UNITS_PER_PLY;
    c->alpha = -r->alpha - 1;
    c->beta = -r->alpha;
    c->node_type = CUT_NODE;
    return research(b);
  }
  // A null-window move inside the PV window gets its exact score.
  if (r->node_type == PV_NODE && c->node_type != PV_NODE && r->alpha < s && s < r->beta) {
    c->alpha = -r->beta;
    c->beta = -r->alpha;
    c->node_type = PV_NODE;
    return research(b);
  }

  unmake_move(b);
  if (s > r->best_score) {
    r->best_score = s;
    r->best_move = r->move;
  }
  if (s <= r->alpha) {
    b = try_split(b);
    return NEXT_MOVE;
  }
  if (s < r->beta) {
    const int ply = b->ply;
    r->alpha = s;
    r->bound = HASH_EXACT;
    r->pv[ply] = r->move;
    for (int i = ply + 1; i < c->pv_length; i++) r->pv[i] = c->pv[i];
    r->pv_length = std::max(c->pv_length, ply + 1);
    b = try_split(b);
    return NEXT_MOVE;
  }
  r->bound = HASH_LOWER;
  if ((r->move & 0x0FF00000u) == 0) update_history(b, r->move);
  if (b->parent && b->ply == b->split_ply) stop_split_once(b);
  return LEAVE_NODE;
}

Step leave_node(SearchBlock* b, bool store) {
  PlyRecord* r = b->cur_ply_rec;
  // A preliminary search shared at a split point ends on the split block,
  // once every copy has merged what it found: a copy that reset its own
  // record here would hand over nothing.
  if (b->parent && b->ply == b->split_ply && r->search_state != SEARCH_MOVES) return NODE_RETURN;
  if (r->search_state == SINGULAR_MOVES) {
    // Nothing reached the bound below the hash move's score.
    r->singular = r->bound == HASH_UPPER ? 1 : 0;
    r->search_state = SEARCH_MOVES;
    restart_move_loop(b, r);
    return NEXT_MOVE;
  }
  if (store) store_node(b, r);
  if (r->search_state == IID_MOVES) {
    // The shallow search's result stands in for a table entry.
    r->search_state = SINGULAR_CHECK;
    r->hash_move = r->best_move;
    r->hash_score = r->best_score;
    r->hash_depth = r->depth;
    r->hash_result = r->bound == HASH_EXACT || r->bound == HASH_LOWER ? (int)PROBE_SHALLOW_CUT : r->bound;
    restart_move_loop(b, r);
    return singular_check(b);
  }
  return NODE_RETURN;
}

Step resume_state(SearchBlock* b) {
  switch (b->cur_ply_rec->search_state) {
    case TRY_NULL:
      return try_null_move(b);
    case IID_CHECK:
      return iid_check(b);
    case SINGULAR_CHECK:
      return singular_check(b);
    default:
      return NEXT_MOVE;
  }
}

}  // namespace

int hash_store_depth(int depth) {
  const int max_stored_depth = UINT8_MAX;  // HashEntry::depth
  return std::max(0, std::min(depth, max_stored_depth));
}

long long static_futility_margin(int depth) {
  const long long whole = (depth >> 2) - 1;
  return 50 * whole * whole + (long long)futility_margin;
}

// Not after a null move, an extended move, or on the principal variation.
bool static_futility_applies(const SearchBlock* b) {
  const PlyRecord* r = b->cur_ply_rec;
  return r->depth <= 16 && !answers_null_move(b) && r->extended == 0 && r->node_type != PV_NODE;
}

bool null_move_applies(SearchBlock* b, int* eval) {
  const PlyRecord* r = b->cur_ply_rec;
  if (in_check(b) || r->hash_result == PROBE_AVOID_NULL || r->depth < 8 || r->node_type == PV_NODE ||
      b->piece_material[b->player] == 0)
    return false;
  *eval = evaluate(b);
  return *eval >= r->beta;
}

int null_move_depth(int depth, int eval, int beta) {
  // eval >= beta here; both are scores, so the difference cannot overflow.
  return depth - 16 - 2 * std::min(3, (eval - beta) / 32);
}

bool iid_applies(const PlyRecord* r) {
  return use_iid != 0 && r->node_type != ALL_NODE && r->hash_move == 0 && r->depth > 23;
}

bool singular_test_applies(const PlyRecord* r) {
  return use_singular != 0 && r->node_type != ALL_NODE && r->hash_move != 0 && r->hash_depth > 23 &&
         r->hash_result == PROBE_SHALLOW_CUT;
}

SearchBlock* run_nodes(SearchBlock* b, NodeEntry entry) {
  Step step = entry == ENTRY_NEW_NODE      ? ENTER_NODE
              : entry == ENTRY_RESUME      ? RESUME_STATE
              : entry == ENTRY_AFTER_MOVES ? LEAVE_NODE
                                           : LEAVE_NO_STORE;
  for (;;) {
    switch (step) {
      case ENTER_NODE:
        step = enter_node(b);
        break;
      case RESUME_STATE:
        step = resume_state(b);
        break;
      case NEXT_MOVE:
        step = next_move(b);
        break;
      case LEAVE_NODE:
        step = leave_node(b, true);
        break;
      case LEAVE_NO_STORE:
        step = leave_node(b, false);
        break;
      case NODE_RETURN:
        // The node at the split ply hands over; a stop abandons every open
        // node as it stands.
        if (b->ply == b->split_ply || b->stopped || abort_search) return b;
        b->ply--;
        b->cur_ply_rec--;
        step = b->cur_ply_rec->search_state == TRY_NULL ? null_move_returned(b) : child_returned(b);
        break;
    }
  }
}

void search_nodes(SearchBlock* b, bool enter) { run_nodes(b, enter ? ENTRY_NEW_NODE : ENTRY_RESUME); }

bool probe_hash_for_cutoff(SearchBlock* b) {
  PlyRecord* r = b->cur_ply_rec;
  r->hash_result = probe_main_hash(b->player, b->hash_key, r->depth, b->ply, &r->hash_score, &r->hash_move,
                                   r->alpha, r->beta, &r->mate_threat, &r->hash_depth);
  // An entry of another position with the same key may hold any move.
  if (r->hash_move != 0 && !is_valid_move(b, r->hash_move)) r->hash_move = 0;
  // The principal variation is always searched.
  if (r->node_type == PV_NODE || r->hash_result < HASH_EXACT) return false;
  if (r->hash_move != 0) {
    r->pv[b->ply] = r->hash_move;
    r->pv_length = b->ply + 1;
  }
  r->best_move = r->hash_move;
  r->best_score = r->hash_score;
  return true;
}

void update_history(SearchBlock* b, Move m) {
  PlyRecord* r = b->cur_ply_rec;
  // The credit grows with the square of the depth, held below the halving
  // threshold so that no depth can overflow an entry.
  const long long depth = std::max(0, r->depth);
  const int credit = (int)std::min(depth * depth, 0x7FFFFFLL);
  std::atomic<int>& entry = history_table[move_piece(m)][sq64_of(move_to(m))];
  const int value = entry.fetch_add(credit, std::memory_order_relaxed) + credit;
  // Old merits fade: the whole table is halved once one entry grows large.
  if (value > 0x7FFFFF) {
    for (auto& row : history_table)
      for (auto& h : row) h.store((int)((unsigned)h.load(std::memory_order_relaxed) >> 1), std::memory_order_relaxed);
  }
  if (m != r->killer1) {
    r->killer2 = r->killer1;
    r->killer1 = m;
  }
}

void clear_history(SearchBlock* b) {
  for (auto& row : history_table)
    for (auto& h : row) h.store(0, std::memory_order_relaxed);
  for (int i = 0; i < MAX_PLY; i++) {
    b->ply_stack[i].killer1 = 0;
    b->ply_stack[i].killer2 = 0;
  }
}
