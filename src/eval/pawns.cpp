// pawns.cpp - pawn structure and the pawn hash.
//   weights ................. doubled .. backward penalties
//   pawn hash ............... probe_pawn_hash, store_pawn_hash, prefetch_pawn_hash
//   one pawn ................ score_pawn (either colour, by its side's view)
//   the structure ........... eval_pawns
#include "eval/pawns.h"

#include "eval/shelter.h"
#include "search/records.h"

const int16_t doubled_pawn_penalty[2] = {8, 10};
const int16_t pawn_duo_bonus[2] = {2, 4};
const int16_t isolated_open_penalty[2] = {15, 20};
const int16_t isolated_penalty[2] = {10, 10};
const int16_t backward_open_penalty[2] = {12, 8};
const int16_t backward_penalty[2] = {6, 6};

namespace {

PawnHashEntry* pawn_entry(const SearchBlock* b, u64 key) {
  PawnHashEntry* table = thread_records[b->thread_index] ? thread_records[b->thread_index]->pawn_hash_tab
                                                          : nullptr;
  if (!table) return nullptr;
  return table + ((uint32_t)key & (uint32_t)pawn_hash_mask);
}

// The terms of one pawn, from its own side's view (the caller adds white's
// and subtracts black's). Offsets are written for white and turned for
// black by fwd: a step of one rank toward the pawn's promotion.
struct PawnTerms {
  int mg;
  int eg;
};

inline int count_at(const int* board, int sq, int code) { return board[sq] == code; }

inline bool is_pawn(int code) { return code == WPAWN || code == BPAWN; }

PawnTerms score_pawn(SearchBlock* b, int side, int sq, const PawnRanks own, const PawnRanks enemy) {
  const int* board = b->board;
  const int fwd = side == WHITE ? 16 : -16;
  const int mine = pawn_code(side), theirs = pawn_code(side ^ 1);
  const int f = file_of(sq);
  const int r = side == WHITE ? rank_of(sq) : 7 - rank_of(sq);
  const uint8_t ahead = ranks_ahead(side, rank_of(sq));
  const uint8_t left_own = f > 0 ? own[f - 1] : 0, right_own = f < 7 ? own[f + 1] : 0;
  const uint8_t left_enemy = f > 0 ? enemy[f - 1] : 0, right_enemy = f < 7 ? enemy[f + 1] : 0;
  const bool file_open_ahead = ((own[f] | enemy[f]) & ahead) == 0;
  PawnTerms t = {0, 0};

  b->pawn_record.pawn_files[side] |= file_bit[f];

  if (own[f] & other_ranks[rank_of(sq)]) {
    t.mg -= doubled_pawn_penalty[0];
    t.eg -= doubled_pawn_penalty[1];
  }

  if (board[sq - 1] == mine || board[sq + 1] == mine) {
    t.mg += pawn_duo_bonus[0];
    t.eg += pawn_duo_bonus[1];
  } else if (left_own == 0 && right_own == 0) {
    const int16_t* p = file_open_ahead ? isolated_open_penalty : isolated_penalty;
    t.mg -= p[0];
    t.eg -= p[1];
  } else {
    const int defenders = count_at(board, sq - fwd - 1, mine) + count_at(board, sq - fwd + 1, mine);
    const int attackers = count_at(board, sq + fwd - 1, theirs) + count_at(board, sq + fwd + 1, theirs);
    bool backward = true;
    if (defenders > attackers) {
      backward = false;
    } else if (r >= 3 && board[sq - 2 * fwd - 1] == mine && !is_pawn(board[sq - fwd - 1]) &&
               count_at(board, sq - 2, theirs) + count_at(board, sq, theirs) <=
                   count_at(board, sq - 2 * fwd - 2, mine) + count_at(board, sq - 2 * fwd, mine)) {
      // A pawn behind on the left can come up beside it.
      backward = false;
    } else if (r >= 3 && board[sq - 2 * fwd + 1] == mine && !is_pawn(board[sq - fwd + 1]) &&
               count_at(board, sq, theirs) + count_at(board, sq + 2, theirs) <=
                   count_at(board, sq - 2 * fwd, mine) + count_at(board, sq - 2 * fwd + 2, mine)) {
      backward = false;
    } else if (!is_pawn(board[sq + fwd]) && board[sq + 2 * fwd - 1] != theirs &&
               board[sq + 2 * fwd + 1] != theirs && attackers > defenders) {
      // It may still step forward out of its weakness.
      backward = false;
    }
    if (backward) {
      const int16_t* p = file_open_ahead ? backward_open_penalty : backward_penalty;
      t.mg -= p[0];
      t.eg -= p[1];
    }
  }

  const bool passed = ((left_enemy | enemy[f] | right_enemy) & ahead) == 0;
  if (passed) {
    b->pawn_record.passer_files[side] |= file_bit[f];
  } else if (file_open_ahead) {
    // A candidate: every square on its way is covered at least as often by
    // its own pawns as by the enemy's.
    bool candidate = true;
    for (int s = sq + fwd; rank_of(s) >= 1 && rank_of(s) <= 6; s += fwd) {
      if (count_at(board, s - fwd - 1, mine) + count_at(board, s - fwd + 1, mine) <
          count_at(board, s + fwd - 1, theirs) + count_at(board, s + fwd + 1, theirs)) {
        candidate = false;
        break;
      }
    }
    if (candidate) {
      t.mg += passed_pawn_bonus[r] / 3;
      t.eg += passed_pawn_bonus[r] / 2;
    }
  }
  return t;
}

}  // namespace

bool probe_pawn_hash(const SearchBlock* b, u64 key, ScorePair* score, PawnRecord* record) {
  const PawnHashEntry* e = pawn_entry(b, key);
  if (!e || e->key != key) return false;
  *score = e->score;
  *record = e->record;
  return true;
}

void prefetch_pawn_hash(const SearchBlock* b, u64 key) {
  const PawnHashEntry* e = pawn_entry(b, key);
  if (e) __builtin_prefetch(e);
}

void store_pawn_hash(const SearchBlock* b, u64 key, ScorePair score, const PawnRecord& record) {
  PawnHashEntry* e = pawn_entry(b, key);
  if (!e) return;
  e->key = key;
  e->score = score;
  e->record = record;
}

void eval_pawns(ScorePair* score, SearchBlock* b, int white_attacks, int black_attacks,
                const PawnRanks white_ranks, const PawnRanks black_ranks) {
  PawnRecord* rec = &b->pawn_record;
  rec->shelter_done[0] = rec->shelter_done[1] = 0;

  // The structure depends on the pawns alone; only the shelter part also
  // depends on the kings, and is redone when they moved or it is missing.
  if (probe_pawn_hash(b, b->pawn_hash_key, score, rec)) {
    if (white_attacks || black_attacks) {
      if (rec->king_square[0] != b->piece_list[WKING]->sq || rec->king_square[1] != b->piece_list[BKING]->sq ||
          rec->shelter_done[0] < white_attacks || rec->shelter_done[1] < black_attacks) {
        eval_king_shelter(b, white_attacks, black_attacks, white_ranks, black_ranks);
      }
    }
    return;
  }

  ScorePair s = 0;
  rec->passer_files[0] = rec->passer_files[1] = 0;
  rec->pawn_files[0] = rec->pawn_files[1] = 0;
  for (PieceListNode* n = b->piece_list[WPAWN]; n; n = n->next) {
    PawnTerms t = score_pawn(b, WHITE, n->sq, white_ranks, black_ranks);
    s = sp_add(s, make_score_pair(t.mg, t.eg));
  }
  for (PieceListNode* n = b->piece_list[BPAWN]; n; n = n->next) {
    PawnTerms t = score_pawn(b, BLACK, n->sq, black_ranks, white_ranks);
    s = sp_sub(s, make_score_pair(t.mg, t.eg));
  }

  if (white_attacks || black_attacks) eval_king_shelter(b, white_attacks, black_attacks, white_ranks, black_ranks);

  // The structure weighs less while pieces are on the board.
  s = make_score_pair(sp_mg(s) * 12 / 16, sp_eg(s));
  store_pawn_hash(b, b->pawn_hash_key, s, *rec);
  *score = s;
}
