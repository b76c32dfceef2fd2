// quiescence.cpp - the quiescence search on the block's explicit ply stack:
//   enter_qnode  - the entry tests and the stand pat of one node
//   quiescence_search - the loop that descends by making moves and climbs
//                  back by unmaking them until it is back where it started
#include "search/quiescence.h"

#include "board/rules.h"
#include "eval/bitbase.h"
#include "eval/evaluation.h"
#include "search/bitbase_probe.h"
#include "search/picker.h"

namespace {

// Sets up the node at the current ply; true when it is finished already
// (its best_score final), false when its moves are to be searched.
bool enter_qnode(SearchBlock* b) {
  PlyRecord* r = b->cur_ply_rec;
  const int p = b->ply;
  b->nodes++;
  b->qnodes++;
  r->gen_phase = 0;
  r->pv_length = p;
  r->best_score = NO_SCORE;
  r->best_move = 0;
  r->searched_count = 0;

  // Even mating at once cannot reach alpha from this deep.
  if (MATE_SCORE - 40 * p < r->alpha) {
    r->best_score = r->alpha;
    return true;
  }
  if (is_draw(b)) {
    r->best_score = 0;
    return true;
  }
  // The last record of the stack searches no moves, in check or not.
  if (p > MAX_PLY - 2) {
    r->best_score = evaluate(b);
    return true;
  }
  if (vorn_available && probe_bitbase_in_search(b)) return true;

  // In check every evasion is searched: there is no standing pat.
  if (!in_check(b)) {
    int e = evaluate(b);
    r->best_score = e;
    if (e >= r->beta) return true;
    if (e > r->alpha) r->alpha = e;
  }
  return false;
}

}  // namespace

void quiescence_search(SearchBlock* b) {
  const int start_ply = b->ply;
  bool finished = enter_qnode(b);
  for (;;) {
    PlyRecord* r = b->cur_ply_rec;
    if (!finished) {
      Move m = next_quiescence_move(b);
      if (m) {
        r->searched_count++;
        make_move(b, m);
        prefetch_evaluation(b);
        b->ply++;
        b->cur_ply_rec++;
        PlyRecord* child = b->cur_ply_rec;
        child->alpha = -r->beta;
        child->beta = -r->alpha;
        child->qcheck_depth = r->qcheck_depth - 4;
        finished = enter_qnode(b);
        continue;
      }
      // No move left: in check without a reply is mate.
      if (in_check(b) && r->searched_count == 0) r->best_score = -(MATE_SCORE - 40 * (b->ply + 1));
    }

    // The node at the current ply is finished: hand its score to the parent.
    if (b->ply == start_ply) return;
    PlyRecord* child = r;
    b->cur_ply_rec--;
    b->ply--;
    unmake_move(b);
    PlyRecord* parent = b->cur_ply_rec;
    const int v = -child->best_score;
    finished = false;
    if (v <= parent->best_score) continue;
    parent->best_score = v;
    parent->best_move = parent->move;
    if (v <= parent->alpha) continue;
    if (v >= parent->beta) {
      finished = true;  // a cut-off keeps the fail-soft score
      continue;
    }
    parent->alpha = v;
    const int p = b->ply;
    parent->pv[p] = parent->move;
    for (int i = p + 1; i < child->pv_length; i++) parent->pv[i] = child->pv[i];
    parent->pv_length = child->pv_length > p + 1 ? child->pv_length : p + 1;
  }
}
