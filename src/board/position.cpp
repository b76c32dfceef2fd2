// position.cpp - building a position from its board alone: the block
// constructor's position half, the full rebuild of every derived field, the
// start position, the colour-reversed mirror and the block copy.
#include "board/position.h"

#include <cstring>

#include "board/attacks.h"
#include "eval/pcsq.h"

int new_position_flag;
int book_hply;

void init_search_block(SearchBlock* b) {
  b->board = b->board_storage + 36;
  for (int sq = 0; sq < 128; sq++) {
    b->sq_node[sq] = new PieceListNode{sq, nullptr, nullptr};
  }
  // Guard cells everywhere but the 64 playing squares, so that step and ray
  // scans stop on their own without a bounds test.
  for (int i = 0; i < 36; i++) b->board_storage[i] = BORDER;
  for (int i = 164; i < 192; i++) b->board_storage[i] = BORDER;
  for (int sq = 1; sq < 128; sq++)
    if (off_board(sq)) b->board[sq] = BORDER;
  b->hist_stack = b->hist_records + 1;
  b->cur_ply_rec = b->ply_stack;
  b->stopped = 0;
  b->parent = nullptr;
  platform_lock_init(&b->lock);
  b->in_use = false;
  b->worker_count = 0;
  for (int i = 0; i < MAX_THREADS; i++) b->workers[i] = nullptr;
  b->thread_index = 0;
  b->worker_host_count = 0;
  b->lost_host_moves = 0;
}

void destroy_search_block(SearchBlock* b) {
  for (int sq = 0; sq < 128; sq++) {
    delete b->sq_node[sq];
    b->sq_node[sq] = nullptr;
  }
  platform_lock_destroy(&b->lock);
}

void init_position_state(SearchBlock* b) {
  b->ply = 0;
  b->cur_ply_rec = b->ply_stack;
  b->piece_square_sum[0] = b->piece_square_sum[1] = 0;
  for (int s = 0; s < 2; s++) {
    b->piece_material[s] = 0;
    b->pawn_count[s] = 0;
    b->pieces_bb[s] = 0;
    b->pawns_bb[s] = 0;
  }
  for (int c = 0; c < 15; c++) b->piece_count[c] = 0;
  b->total_pieces = 0;
  b->occupied = 0;
  b->hash_key = 0;
  b->pawn_hash_key = 0;
  for (int c = 0; c < 15; c++) b->piece_list[c] = nullptr;

  // Ascending squares pushed at the head: every list runs from the highest
  // square to the lowest, the order the generators and evaluation rely on.
  for (int sq = 0; sq <= 0x77; sq++) {
    if (off_board(sq)) continue;
    PieceListNode* node = b->sq_node[sq];
    node->sq = sq;
    node->prev = node->next = nullptr;
    int c = b->board[sq];
    if (c == EMPTY) continue;
    int s = piece_side(c);
    u64 bit = sq_bit[sq];
    node->next = b->piece_list[c];
    if (node->next) node->next->prev = node;
    b->piece_list[c] = node;
    u64 key = piece_keys[c][sq64_of(sq)];
    b->hash_key ^= key;
    if (piece_kind[c] == PAWN) {
      b->pawn_hash_key ^= key;
      b->pawn_count[s]++;
      b->pawns_bb[s] |= bit;
    } else {
      b->piece_material[s] += piece_units[c];
      b->pieces_bb[s] |= bit;
    }
    b->occupied |= bit;
    b->piece_square_sum[s] = sp_add(b->piece_square_sum[s],
                                    make_score_pair(piece_square_value[c][sq], piece_square_value[c][sq + 8]));
    b->piece_count[c]++;
    b->total_pieces++;
  }
  if (b->ep_square) b->hash_key ^= ep_keys[b->ep_square & 7];
  new_position_flag = 1;
  b->hash_key ^= castle_keys[b->castle_rights];
  book_hply = b->hist_ply;
}

void set_start_position(SearchBlock* b) {
  set_fen(b, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
}

static int swap_colour(int c) {
  if (c == EMPTY) return EMPTY;
  return c > 6 ? c - 6 : c + 6;
}

void mirror_board(SearchBlock* b) {
  for (int sq = 0; sq < 0x38; sq++) {
    if (off_board(sq)) continue;
    int a = b->board[sq];
    b->board[sq] = swap_colour(b->board[sq ^ 0x70]);
    b->board[sq ^ 0x70] = swap_colour(a);
  }
  b->player ^= 1;
  b->opponent ^= 1;
  if (b->ep_square) b->ep_square = ((7 - rank_of(b->ep_square)) << 4) | file_of(b->ep_square);
  int r = b->castle_rights;
  b->castle_rights = ((r & CASTLE_K) ? CASTLE_k : 0) | ((r & CASTLE_Q) ? CASTLE_q : 0) |
                     ((r & CASTLE_k) ? CASTLE_K : 0) | ((r & CASTLE_q) ? CASTLE_Q : 0);
  init_position_state(b);
  // The mirrored position starts a game of its own: the earlier records
  // describe the other colours, and the game record starts from its FEN.
  b->game_first_ply = b->hist_ply;
  write_setup_record(b);
  get_fen(b, initial_fen);
}

void copy_block_state(SearchBlock* dst, const SearchBlock* src) {
  // Rebuild the lists square by square through the destination's own nodes,
  // so the copy visits the men in exactly the source's order.
  for (int sq = 0; sq <= 0x77; sq++) {
    if (off_board(sq)) continue;
    dst->board[sq] = src->board[sq];
    const PieceListNode* s = src->sq_node[sq];
    PieceListNode* d = dst->sq_node[sq];
    d->sq = sq;
    d->prev = s->prev ? dst->sq_node[s->prev->sq] : nullptr;
    d->next = s->next ? dst->sq_node[s->next->sq] : nullptr;
  }
  for (int c = 1; c <= 12; c++)
    dst->piece_list[c] = src->piece_list[c] ? dst->sq_node[src->piece_list[c]->sq] : nullptr;
  dst->piece_list[0] = dst->piece_list[13] = dst->piece_list[14] = nullptr;

  dst->player = src->player;
  dst->opponent = src->opponent;
  dst->castle_rights = src->castle_rights;
  dst->ep_square = src->ep_square;
  dst->fifty = src->fifty;
  dst->hist_ply = src->hist_ply;
  dst->game_first_ply = src->game_first_ply;
  dst->ply = src->ply;
  dst->cur_ply_rec = dst->ply_stack + src->ply;
  memcpy(dst->pawn_count, src->pawn_count, sizeof dst->pawn_count);
  memcpy(dst->piece_material, src->piece_material, sizeof dst->piece_material);
  memcpy(dst->piece_count, src->piece_count, sizeof dst->piece_count);
  dst->total_pieces = src->total_pieces;
  dst->occupied = src->occupied;
  memcpy(dst->pieces_bb, src->pieces_bb, sizeof dst->pieces_bb);
  memcpy(dst->pawns_bb, src->pawns_bb, sizeof dst->pawns_bb);
  dst->hash_key = src->hash_key;
  dst->pawn_hash_key = src->pawn_hash_key;
  memcpy(dst->piece_square_sum, src->piece_square_sum, sizeof dst->piece_square_sum);

  // The history from the set-up record below the game's first ply up to and
  // including the current record.
  int first = src->game_first_ply - 1;
  memcpy(dst->hist_stack + first, src->hist_stack + first,
         (src->hist_ply - first + 1) * sizeof(HistoryRecord));

  for (int p = 0; p < MAX_PLY; p++) {
    dst->ply_stack[p].killer1 = src->ply_stack[p].killer1;
    dst->ply_stack[p].killer2 = src->ply_stack[p].killer2;
  }
  for (int p = 0; p <= src->ply && p < MAX_PLY; p++) {
    PlyRecord* d = dst->ply_stack + p;
    const PlyRecord* s = src->ply_stack + p;
    d->move = s->move;
    d->move_count = s->move_count;
    d->best_score = s->best_score;
    d->best_move = s->best_move;
    d->hash_move = s->hash_move;
    d->hash_result = s->hash_result;
    d->hash_depth = s->hash_depth;
    d->hash_score = s->hash_score;
    d->extended = s->extended;
    d->reduction = s->reduction;
    d->mate_threat = s->mate_threat;
    d->singular = s->singular;
    d->alpha = s->alpha;
    d->beta = s->beta;
    d->depth = s->depth;
    d->saved_alpha = s->saved_alpha;
    d->saved_beta = s->saved_beta;
    d->saved_depth = s->saved_depth;
    d->node_type = s->node_type;
    d->child_node_type = s->child_node_type;
    d->bound = s->bound;
    d->search_state = s->search_state;
    d->static_eval = s->static_eval;
  }
}

int find_checkers(const int* board, u64 occupied, int by, int k, int* out) {
  int n = 0;
  for (int sq = 0; sq <= 0x77; sq++) {
    if (off_board(sq)) continue;
    int c = board[sq];
    if (c == EMPTY || piece_side(c) != by) continue;
    if (!(piece_mask[c] & attacker_kinds[k - sq])) continue;
    if ((piece_mask[c] & 14) && (between[sq64_of(sq)][sq64_of(k)] & occupied)) continue;
    if (n < 16) out[n] = sq;
    n++;
  }
  return n;
}

// Describes the check against the side to move in the record below the
// current ply, in the form the evasion generator reads: a direct checker on
// the to square of the record's move, a line checker on rev_check.
void write_setup_record(SearchBlock* b) {
  HistoryRecord* r = &b->hist_stack[b->hist_ply - 1];
  memset(r, 0, sizeof *r);
  r->castle_rights = b->castle_rights;
  r->cap_prev = r->promo_prev = -1;
  r->hash_key = ~b->hash_key;  // matches no position of the game
  int k = b->piece_list[king_code(b->player)]->sq;
  int checkers[16];
  int n = find_checkers(b->board, b->occupied, b->opponent, k, checkers);
  if (n > 16) n = 16;
  if (n == 0) return;
  // Put a slider (if any) on the line slot, the other checker on the direct
  // slot; a lone checker that is a slider is a discovered one.
  int direct = -1, line = -1;
  for (int i = 0; i < n; i++) {
    bool slider = (piece_mask[b->board[checkers[i]]] & 14) != 0;
    if (slider && line < 0)
      line = checkers[i];
    else if (direct < 0)
      direct = checkers[i];
    else
      line = checkers[i];
  }
  if (direct >= 0) r->move = make_move_word(direct, direct, b->board[direct]);
  r->rev_check = line >= 0 ? line : 0;
  r->checks = (direct >= 0 ? CHECK_DIRECT : 0) | (line >= 0 ? CHECK_DISCOVERED : 0);
}
