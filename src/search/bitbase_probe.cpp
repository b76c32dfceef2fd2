// bitbase_probe.cpp - the probe call (men in a fixed order of piece codes,
// squares as a1 = 0 ... h8 = 63), the search's probe rule by ply and load
// type, the conversion of the answer to root-relative mate scores, and the
// bitbase line of "score".

#include "search/bitbase_probe.h"

#include "eval/bitbase.h"
#include "platform/output.h"

int bitbase_probe_ply = 0;

// Pawns first, then the pieces from the knight up; white before black. The
// library expects the men in this order.
static const int PROBE_ORDER[10] = {WPAWN, WKNIGHT, WBISHOP, WROOK, WQUEEN,
                                    BPAWN, BKNIGHT, BBISHOP, BROOK, BQUEEN};

bool probe_bitbase(const SearchBlock* b, int* score) {
  int pairs[6] = {0, 0, 0, 0, 0, 0};
  int filled = 0;
  for (int code : PROBE_ORDER)
    for (const PieceListNode* n = b->piece_list[code]; n; n = n->next) {
      // Room for three men besides the kings; a sixth man means no value.
      if (filled == 3) return false;
      pairs[2 * filled] = code;
      pairs[2 * filled + 1] = sq64_of(n->sq);
      ++filled;
    }
  VornProbeFn probe = probe_vorn_fn;
  if (!probe) return false;
  int s = probe(b->player, sq64_of(b->piece_list[WKING]->sq), sq64_of(b->piece_list[BKING]->sq), pairs[0],
                pairs[1], pairs[2], pairs[3], pairs[4], pairs[5]);
  *score = s;
  return s != VORN_NO_VALUE;
}

int bitbase_score_at_ply(int s, int ply) {
  if (s > 0) return s - 40 * (ply + 1);
  if (s < 0) return s + 40 * (ply + 1);
  return 0;
}

bool probe_bitbase_in_search(SearchBlock* b) {
  if (b->total_pieces > BITBASE_MAX_MEN) return false;
  int ply = b->ply;
  if (ply < bitbase_probe_ply) {
    // Close to the root only positions new to the bitbases are worth a
    // probe: those a capture, a promotion or a pawn move led to.
    if (ply == 0) return false;
    Move m = b->ply_stack[ply - 1].move;
    bool captured_or_promoted = (m & 0x0FF00000u) != 0;
    if (!captured_or_promoted && move_piece(m) != WPAWN && move_piece(m) != BPAWN) return false;
  } else if (ply > bitbase_probe_ply) {
    int load_type = vorn_load_type;
    if (load_type <= 0) return false;
    if (b->total_pieces == BITBASE_MAX_MEN && load_type != 3) return false;
  }
  int s;
  if (!probe_bitbase(b, &s)) return false;
  b->vorn_probe_count++;
  b->cur_ply_rec->best_score = bitbase_score_at_ply(s, ply);
  return true;
}

bool probe_bitbase_if_loaded(SearchBlock* b) {
  if (!vorn_available.load(std::memory_order_acquire)) return false;
  return probe_bitbase_in_search(b);
}

bool print_bitbase_score(const SearchBlock* b) {
  if (b->total_pieces > BITBASE_MAX_MEN || !vorn_available.load(std::memory_order_acquire)) return false;
  int s = VORN_NO_VALUE;
  if (!probe_bitbase(b, &s)) s = VORN_NO_VALUE;
  print_message("bitbase_score = %d\n", s);
  return true;
}
