// extensions.cpp - the depth of a child node:
//   extension_of     - what makes a move forcing (check, passed-pawn push,
//                      mate threat, single reply, recapture, pawn ending)
//   adjust_child_depth - extension, singular move, late-move and futility
//                      pruning, late-move reductions
#include "search/extensions.h"

#include <algorithm>
#include <cstdint>

#include "board/attacks.h"
#include "board/legality.h"
#include "eval/evaluation.h"
#include "eval/hash_tables.h"
#include "search/node_search.h"
#include "search/picker.h"
#include "search/time_control.h"

int check_pawn_push(const SearchBlock* b, Move move, int mode) {
  if (piece_kind[move_piece(move)] != PAWN) return 0;
  return is_passed_push(b, move, mode);
}

namespace {

// The extension in quarter plies (uncapped) earned by the parent's move,
// and in *exempt whether the move is forcing enough to be kept from
// pruning and reduction.
int extension_of(const SearchBlock* b, const PlyRecord* parent, int* exempt) {
  const Move m = parent->move;
  const int pd = parent->depth >> 2;
  const bool gives_check = b->hist_stack[b->hist_ply - 1].checks != 0;
  const bool was_in_check = b->hist_stack[b->hist_ply - 2].checks != 0;
  int x = 0, e = 0;

  // On the principal variation checks and passer pushes earn depth;
  // elsewhere they only escape pruning, passers only far from the leaves.
  if (parent->node_type == PV_NODE) {
    if (gives_check) e = 1, x = 4;
    if (check_pawn_push(b, m, 1)) e = 1, x += 4;
  } else {
    if (gives_check) e = 1;
    if (pd > 5 && check_pawn_push(b, m, 1)) e = 1;
  }
  // The opponent mates at once if we pass: nothing here is cut short.
  if (parent->mate_threat == 1) e = 1;
  // The only way out of check.
  if (parent->move_count == 1 && was_in_check) e = 1, x += 2;

  const int captured = move_captured(m);
  if (captured) {
    // Taking back what the opponent just took keeps the material even.
    const Move previous = b->hist_stack[b->hist_ply - 2].move;
    const int previous_captured = move_captured(previous);
    if (previous_captured && move_to(previous) == move_to(m) &&
        piece_units[previous_captured] == piece_units[captured])
      e = 1, x += 4;
    // The last piece leaves the board: the pawn ending must be read right.
    if (b->piece_material[0] == 0 && b->piece_material[1] == 0 && piece_kind[captured] != PAWN)
      e = 1, x += 4;
  }
  *exempt = e;
  return x;
}

// The reduction of a late quiet move: deeper the later it comes and the
// more depth is left. d is the child's depth after extension.
int late_move_reduction(int d, int n, bool pv_parent) {
  if (!((pv_parent ? n >= 8 : n >= 4) && d - 4 > 4)) return 4;
  if (!(n > 15 && d - 8 > 15)) return 8;
  if (!(n > 23 && d - 12 > 15)) return 12;
  if (!(n > 31 && d - 20 > 15)) return 20;
  return 28;
}

}  // namespace

bool adjust_child_depth(SearchBlock* b) {
  // The child's table entries are on their way while its depth is settled.
  prefetch_main_hash(b->player, b->hash_key);
  prefetch_evaluation(b);
  PlyRecord* child = b->cur_ply_rec;
  PlyRecord* parent = child - 1;
  child->extended = 0;
  child->reduction = 0;
  const int pd = parent->depth >> 2;
  const int n = parent->searched_count;
  const bool pv_parent = parent->node_type == PV_NODE;
  const bool quiet_stage = parent->gen_phase == PHASE_QUIET;

  int exempt = 0;
  const int x = extension_of(b, parent, &exempt);

  // A singular hash move gets exactly one ply and is searched in full.
  if (n == 1 && parent->singular == 1) {
    child->extended = 1;
    child->depth += UNITS_PER_PLY;
    return false;
  }
  // At most one ply of extension in all.
  child->depth += std::min(x, (int)UNITS_PER_PLY);
  child->extended = exempt;

  if (pd <= 7) {
    if (exempt) return false;
    if (quiet_stage && !pv_parent) {
      // Late quiet moves right above the leaves are not even looked at.
      if (pd <= 2 && n > 7) return true;
      // A quiet move whose reply stands too far above alpha cannot help.
      // The margin is taken in 64 bits: the option may hold any value.
      int64_t margin = 0;
      if (child->depth > 0) {
        const int64_t fm = futility_margin;
        margin = std::max(pd * fm / 4, pd * fm - 10 * (int64_t)n);
      }
      // A static value cannot show a quicker mate than the one in hand.
      const int e = evaluate(b);
      if (margin - e < parent->alpha && parent->alpha < MATE_BOUND) {
        if (-e > parent->best_score) {
          parent->best_score = -e;
          parent->best_move = parent->move;
        }
        return true;
      }
    }
  }

  if (!exempt && quiet_stage && n > 1 && child->depth > 4) {
    const int r = late_move_reduction(child->depth, n, pv_parent);
    child->depth -= r;
    child->reduction = r;
  }
  return false;
}
