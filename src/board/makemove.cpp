// makemove.cpp - making and unmaking moves and null moves, and the kind of
// check a move gives. Every derived field of the position is kept up to date
// incrementally; bitboards, keys and piece-square sums come back on unmake as
// copies from the history record, the board, lists and counters step by step.
#include <cstdlib>

#include "board/attacks.h"
#include "board/lines.h"
#include "board/position.h"
#include "eval/pcsq.h"

namespace {

// Packs the man's two table values for sq: the one at sq and the one eight cells to its right,
// which in the 0x88 layout lies in the off-board half of the same row.
inline ScorePair pcsq_pair(int code, int sq) {
  return make_score_pair(piece_square_value[code][sq], piece_square_value[code][sq + 8]);
}

// The key table is indexed by the 64-square number, so the 0x88 square is converted first.
inline u64 key_of(int code, int sq) { return piece_keys[code][sq64_of(sq)]; }

// Swapping the two cells' nodes moves a man without touching its place in
// its list: the node travels with the man.
inline void swap_nodes(SearchBlock* b, int x, int y) {
  // Every cell owns a node, empty cells included; after the swap each node's sq names its new
  // cell, so the moving man's node keeps its list links and the empty cell gets the unlinked node.
  PieceListNode* t = b->sq_node[x];
  b->sq_node[x] = b->sq_node[y];
  b->sq_node[y] = t;
  b->sq_node[x]->sq = x;
  b->sq_node[y]->sq = y;
}

// A node without prev is the list head, so the head pointer moves on; the links are cleared so the
// node can be pushed or relinked later.
inline void unlink_node(SearchBlock* b, int code, PieceListNode* node) {
  if (node->prev)
    node->prev->next = node->next;
  else
    b->piece_list[code] = node->next;
  if (node->next) node->next->prev = node->prev;
  node->prev = node->next = nullptr;
}

// Links node back right after the node on square prev_sq (-1: at the head).
inline void relink_node(SearchBlock* b, int code, PieceListNode* node, int prev_sq) {
  // prev_sq is the square recorded at make time; this only rebuilds the old order if moves are
  // undone in reverse, so that the same node is back on prev_sq.
  PieceListNode* prev = prev_sq >= 0 ? b->sq_node[prev_sq] : nullptr;
  node->prev = prev;
  if (prev) {
    node->next = prev->next;
    prev->next = node;
  } else {
    node->next = b->piece_list[code];
    b->piece_list[code] = node;
  }
  if (node->next) node->next->prev = node;
}

// A promoted man joins the front of its list; unmake unlinks it again.
inline void push_head(SearchBlock* b, int code, PieceListNode* node) {
  node->prev = nullptr;
  node->next = b->piece_list[code];
  if (node->next) node->next->prev = node;
  b->piece_list[code] = node;
}

}  // namespace

// Adds 1 for a direct check and 2 for a discovered one (3 for both) and sets rev_check to the
// discovering man's square; it reads the board before the move is made.
int move_gives_check(const SearchBlock* b, Move m, int* rev_check) {
  int s = b->player, o = b->opponent;
  int from = move_from(m), to = move_to(m);
  int k = b->piece_list[king_code(o)]->sq;
  int promo = move_promotion(m);
  int piece = promo ? promo : b->board[from];
  int result = 0;
  *rev_check = 0;

  // Direct check by the man on its new square.
  if (piece_kind[piece] == PAWN) {
    int d = k - to;
    if (d == pawn_dir[s] + 1 || d == pawn_dir[s] - 1) result += 1;
  } else if (piece_mask[piece] & attacker_kinds[k - to]) {
    // Without the slider bits 2, 4 and 8 (knight, king), attacker_kinds alone settles it; sliders
    // also need an empty line.
    if (!(piece_mask[piece] & 14)) {
      result += 1;
    } else {
      // A promoting pawn that stood on the line itself does not block it.
      bool own_line = promo && line_step[to - from] == line_step[to - k];
      if (line_clear(b, k, own_line ? from : to)) result += 1;
    }
  }

  // Discovered check through the vacated from square.
  int d = line_step[from - k];
  // A man moving along the king's line in either direction (equal absolute steps) cannot uncover
  // it.
  if (d != 0 && std::abs(d) != std::abs(line_step[to - from]) && line_clear(b, k, from)) {
    int sq = slider_behind(b, from, d, s, k);
    if (sq >= 0) {
      result += 2;
      *rev_check = sq;
    }
  }

  if (m & CASTLE_FLAG) {
    // The rook's new square may check; the king's from square is vacated.
    int q = to > from ? to - 1 : to + 1;
    // On the king's rank the castling king still sits on from in this board, so the line to the
    // enemy king is tested from there; the rook is recorded as the discovering man.
    if (piece_mask[rook_code(s)] & attacker_kinds[q - k]) {
      bool checks;
      if (rank_of(k) == rank_of(q))
        checks = line_clear(b, from, k);
      else
        checks = line_clear(b, q, k);
      if (checks) {
        result += 2;
        *rev_check = q;
      }
    }
  } else if (m & EP_FLAG) {
    // The captured pawn's square opens a line too.
    int sq = en_passant_discovery(b, from, to, s, k);
    if (sq >= 0) {
      result += 2;
      *rev_check = sq;
    }
  }
  return result;
}

void make_move(SearchBlock* b, Move m) {
  int s = b->player, o = b->opponent;
  int from = move_from(m), to = move_to(m);
  int piece = move_piece(m), captured = move_captured(m), promo = move_promotion(m);
  HistoryRecord* r = &b->hist_stack[b->hist_ply];

  r->move = m;
  r->castle_rights = b->castle_rights;
  r->ep_square = b->ep_square;
  r->fifty = b->fifty;
  // Must run before any field below changes, since it reads the position before the move.
  r->checks = move_gives_check(b, m, &r->rev_check);
  r->piece_square_sum[0] = b->piece_square_sum[0];
  r->piece_square_sum[1] = b->piece_square_sum[1];
  r->occupied = b->occupied;
  r->hash_key = b->hash_key;
  r->pawn_hash_key = b->pawn_hash_key;
  r->pieces_bb[0] = b->pieces_bb[0];
  r->pieces_bb[1] = b->pieces_bb[1];
  r->pawns_bb[0] = b->pawns_bb[0];
  r->pawns_bb[1] = b->pawns_bb[1];

  if (captured) {
    int c = to;
    if (m & EP_FLAG) {
      // The captured pawn stands behind to; its occupied bit is cleared here because the update
      // below touches only from and to.
      c = to - pawn_dir[s];
      b->occupied ^= sq_bit[c];
    }
    PieceListNode* node = b->sq_node[c];
    // The square of the list neighbour before the captured node, or -1 at the head, lets unmake
    // put it back in place.
    r->cap_prev = node->prev ? node->prev->sq : -1;
    unlink_node(b, captured, node);
    b->board[c] = EMPTY;
    u64 key = key_of(captured, c);
    b->hash_key ^= key;
    if (piece_kind[captured] == PAWN) {
      b->pawn_hash_key ^= key;
      b->pawns_bb[o] ^= sq_bit[c];
      b->pawn_count[o]--;
    } else {
      b->pieces_bb[o] ^= sq_bit[c];
      b->piece_material[o] -= piece_units[captured];
    }
    b->piece_square_sum[o] = sp_sub(b->piece_square_sum[o], pcsq_pair(captured, c));
    b->total_pieces--;
    b->piece_count[captured]--;
  }

  // XOR clears from; OR sets to whether or not a captured man had it set already.
  b->occupied = (b->occupied ^ sq_bit[from]) | sq_bit[to];

  if (!promo) {
    b->board[to] = b->board[from];
    b->board[from] = EMPTY;
    swap_nodes(b, from, to);
    u64 keys = key_of(piece, to) ^ key_of(piece, from);
    b->hash_key ^= keys;
    if (piece_kind[piece] == PAWN) {
      b->pawn_hash_key ^= keys;
      b->pawns_bb[s] ^= sq_bit[from] | sq_bit[to];
    } else {
      b->pieces_bb[s] ^= sq_bit[from] | sq_bit[to];
    }
    b->piece_square_sum[s] =
        sp_add(b->piece_square_sum[s], sp_sub(pcsq_pair(piece, to), pcsq_pair(piece, from)));
  } else {
    int pawn = pawn_code(s);
    b->board[to] = promo;
    b->board[from] = EMPTY;
    // The node on to (unlinked if a man was taken there) becomes the promoted man's; the pawn's
    // node stays on from as the empty cell's node.
    push_head(b, promo, b->sq_node[to]);
    PieceListNode* node = b->sq_node[from];
    r->promo_prev = node->prev ? node->prev->sq : -1;
    unlink_node(b, pawn, node);
    b->pawns_bb[s] ^= sq_bit[from];
    b->pieces_bb[s] ^= sq_bit[to];
    // Only the pawn leaves the pawn key; the promoted man is not part of it.
    b->pawn_hash_key ^= key_of(pawn, from);
    b->hash_key ^= key_of(pawn, from) ^ key_of(promo, to);
    b->pawn_count[s]--;
    b->piece_material[s] += piece_units[promo];
    b->piece_square_sum[s] =
        sp_add(b->piece_square_sum[s], sp_sub(pcsq_pair(promo, to), pcsq_pair(pawn, from)));
    b->piece_count[pawn]--;
    b->piece_count[promo]++;
  }

  if (m & CASTLE_FLAG) {
    int rook = rook_code(s);
    // Rook squares from the king's target. Example: to G1 gives rook H1 to F1, to C1 gives A1 to
    // D1. The rook also needs its own occupied update, which the king's move did not cover.
    int rf = to > from ? to + 1 : to - 2;
    int rt = to > from ? to - 1 : to + 1;
    b->board[rt] = b->board[rf];
    b->board[rf] = EMPTY;
    swap_nodes(b, rf, rt);
    b->pieces_bb[s] ^= sq_bit[rf] | sq_bit[rt];
    b->occupied ^= sq_bit[rf] | sq_bit[rt];
    b->hash_key ^= key_of(rook, rf) ^ key_of(rook, rt);
    b->piece_square_sum[s] =
        sp_add(b->piece_square_sum[s], sp_sub(pcsq_pair(rook, rt), pcsq_pair(rook, rf)));
  }

  // ep_keys is indexed by file (the low three bits of a 0x88 square); the old key goes out, and a
  // new one comes in only after a double step.
  if (b->ep_square) b->hash_key ^= ep_keys[b->ep_square & 7];
  b->fifty++;
  b->ep_square = 0;

  if (piece_kind[piece] == PAWN) {
    b->fifty = 0;
    if (to - from == 2 * pawn_dir[s]) {
      // The square passed over: e2 (0x14) to e4 (0x34) gives 0x24, e3.
      b->ep_square = (from + to) / 2;
      b->hash_key ^= ep_keys[b->ep_square & 7];
    }
  } else if (captured) {
    b->fifty = 0;
  }

  // Rights fall when a king or rook leaves home or a rook is taken there; castle_keys is indexed
  // by the whole rights value, so the old key is swapped for the new.
  if (b->castle_rights) {
    int old = b->castle_rights, rights = old;
    if (from == E1) rights &= ~(CASTLE_K | CASTLE_Q);
    if (from == A1 || to == A1) rights &= ~CASTLE_Q;
    if (from == H1 || to == H1) rights &= ~CASTLE_K;
    if (from == E8) rights &= ~(CASTLE_k | CASTLE_q);
    if (from == A8 || to == A8) rights &= ~CASTLE_q;
    if (from == H8 || to == H8) rights &= ~CASTLE_k;
    if (rights != old) {
      b->hash_key ^= castle_keys[old] ^ castle_keys[rights];
      b->castle_rights = rights;
    }
  }

  b->player = o;
  b->opponent = s;
  b->hist_ply++;
}

// Bitboards, keys and sums come back as copies; board, lists and counters are undone in reverse
// order: rook, mover, then the captured man, whose old node returns to to only after the mover's
// swap is undone.
void unmake_move(SearchBlock* b) {
  b->hist_ply--;
  int s = b->opponent, o = b->player;
  b->player = s;
  b->opponent = o;
  const HistoryRecord* r = &b->hist_stack[b->hist_ply];
  Move m = r->move;
  int from = move_from(m), to = move_to(m);
  int captured = move_captured(m), promo = move_promotion(m);

  b->castle_rights = r->castle_rights;
  b->ep_square = r->ep_square;
  b->fifty = r->fifty;
  b->piece_square_sum[0] = r->piece_square_sum[0];
  b->piece_square_sum[1] = r->piece_square_sum[1];
  b->occupied = r->occupied;
  b->hash_key = r->hash_key;
  b->pawn_hash_key = r->pawn_hash_key;
  b->pieces_bb[0] = r->pieces_bb[0];
  b->pieces_bb[1] = r->pieces_bb[1];
  b->pawns_bb[0] = r->pawns_bb[0];
  b->pawns_bb[1] = r->pawns_bb[1];

  if (m & CASTLE_FLAG) {
    int rf = to > from ? to + 1 : to - 2;
    int rt = to > from ? to - 1 : to + 1;
    b->board[rf] = b->board[rt];
    b->board[rt] = EMPTY;
    swap_nodes(b, rf, rt);
  }

  if (!promo) {
    b->board[from] = b->board[to];
    b->board[to] = EMPTY;
    swap_nodes(b, from, to);
  } else {
    int pawn = pawn_code(s);
    b->board[from] = pawn;
    b->board[to] = EMPTY;
    // The pawn's node goes back after promo_prev in the pawn list before the promoted man's node
    // on to leaves its list.
    relink_node(b, pawn, b->sq_node[from], r->promo_prev);
    unlink_node(b, promo, b->sq_node[to]);
    b->pawn_count[s]++;
    b->piece_count[pawn]++;
    b->piece_count[promo]--;
    b->piece_material[s] -= piece_units[promo];
  }

  if (captured) {
    int c = (m & EP_FLAG) ? to - pawn_dir[s] : to;
    b->board[c] = captured;
    relink_node(b, captured, b->sq_node[c], r->cap_prev);
    if (piece_kind[captured] == PAWN)
      b->pawn_count[o]++;
    else
      b->piece_material[o] += piece_units[captured];
    b->piece_count[captured]++;
    b->total_pieces++;
  }
}

// Only en passant, the fifty counter and the key change here, so only those are saved; move 0 and
// checks 0 mark the record as a null move.
void make_null_move(SearchBlock* b) {
  HistoryRecord* r = &b->hist_stack[b->hist_ply];
  r->move = 0;
  r->ep_square = b->ep_square;
  r->fifty = b->fifty;
  r->checks = 0;
  r->hash_key = b->hash_key;
  if (b->ep_square) b->hash_key ^= ep_keys[b->ep_square & 7];
  b->fifty++;
  b->ep_square = 0;
  int s = b->player;
  b->player = b->opponent;
  b->opponent = s;
  b->hist_ply++;
}

// Restores exactly the three fields the null move changed; the rest of the position was never
// touched.
void unmake_null_move(SearchBlock* b) {
  b->hist_ply--;
  int s = b->player;
  b->player = b->opponent;
  b->opponent = s;
  const HistoryRecord* r = &b->hist_stack[b->hist_ply];
  b->ep_square = r->ep_square;
  b->fifty = r->fifty;
  b->hash_key = r->hash_key;
}
