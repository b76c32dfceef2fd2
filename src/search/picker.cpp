// picker.cpp - the staged move pickers.
//
//   select_best           pick the best remaining entry by selection
//   generate_stage        run one generator behind the moves handed out
//   score_*               ordering scores of captures, quiet moves, evasions
//   next_search_move      hash move, captures (losing ones deferred), killers,
//                         quiet moves, deferred captures; or the evasions
//   next_quiescence_move  captures that do not lose, quiet checks that do not
//                         lose; or the evasions
//
// The move list holds MAX_MOVES entries and every stage is appended behind
// the moves already handed out. A stage starts only when all queued moves are
// used, so when the next stage might not fit, the list starts afresh at 0:
// of the entries handed out only the last one is read again (by a split
// point, before the next call). Only set-up positions with absurd material
// come near that bound.
#include "search/picker.h"

#include "board/attacks.h"
#include "board/legality.h"
#include "board/movegen.h"
#include "eval/pcsq.h"
#include "search/see.h"

namespace {

// Exchanges the highest-scored entry from move_index on into move_index;
// among equal scores the entry nearest the front wins. The scan is the inner
// loop of the whole search, so the maximum is found first over four
// independent lanes, then its first place.
inline void select_best(PlyRecord* r) {
  int i = r->move_index, n = r->move_count;
  int* scores = r->scores;
  int m0 = scores[i], m1 = m0, m2 = m0, m3 = m0;
  int j = i + 1;
  for (; j + 4 <= n; j += 4) {
    m0 = scores[j] > m0 ? scores[j] : m0;
    m1 = scores[j + 1] > m1 ? scores[j + 1] : m1;
    m2 = scores[j + 2] > m2 ? scores[j + 2] : m2;
    m3 = scores[j + 3] > m3 ? scores[j + 3] : m3;
  }
  for (; j < n; j++) m0 = scores[j] > m0 ? scores[j] : m0;
  m0 = m0 > m1 ? m0 : m1;
  m2 = m2 > m3 ? m2 : m3;
  int best_score = m0 > m2 ? m0 : m2;
  int best = i;
  while (scores[best] != best_score) best++;
  if (best != i) {
    Move m = r->moves[best];
    r->moves[best] = r->moves[i];
    r->moves[i] = m;
    scores[best] = scores[i];
    scores[i] = best_score;
  }
}

// All queued moves are used: make sure `need` more entries fit.
inline void make_room(PlyRecord* r, int need) {
  if (r->move_count + need > MAX_MOVES) r->move_count = r->move_index = 0;
}

// Runs a generator behind the used moves and returns where its moves start.
// The generators drop what does not fit, so a stage that filled the list is
// generated again into an empty one.
inline int generate_stage(SearchBlock* b, PlyRecord* r, void (*gen)(SearchBlock*)) {
  int start = r->move_count;
  gen(b);
  if (r->move_count == MAX_MOVES && start > 0) {
    r->move_count = r->move_index = start = 0;
    gen(b);
  }
  return start;
}

// Most valuable victim first, least valuable attacker among equals; a queen
// promotion counts its new queen twice, so it precedes any plain capture.
inline int capture_score(Move m) {
  return (see_value[move_captured(m)] + 2 * see_value[move_promotion(m)]) * 16 - see_value[move_piece(m)];
}

void score_captures(PlyRecord* r, int start, Move hash_move) {
  for (int i = start; i < r->move_count; i++) {
    Move m = r->moves[i];
    r->scores[i] = m == hash_move ? SCORE_EXCLUDED : capture_score(m);
  }
}

// History first; the piece-square gain splits moves the history has not yet
// told apart. Castling goes before them all, and a move already handed out
// as hash move or killer sinks to the end, where the stage stops.
void score_quiet_moves(PlyRecord* r, int start) {
  Move hash_move = r->hash_move, k1 = r->killer1, k2 = r->killer2;
  for (int i = start; i < r->move_count; i++) {
    Move m = r->moves[i];
    int score;
    if (m == hash_move || m == k1 || m == k2) {
      score = SCORE_EXCLUDED;
    } else if (m & CASTLE_FLAG) {
      score = SCORE_CASTLING;
    } else {
      int p = move_piece(m), from = move_from(m), to = move_to(m);
      score = history_table[p][sq64_of(to)].load(std::memory_order_relaxed) +
              2 * (piece_square_value[p][to] - piece_square_value[p][from]) - SCORE_QUIET_BASE;
    }
    r->scores[i] = score;
  }
}

// Evasions in one list: the stored moves first, then captures and promotions
// that do not lose, then quiet replies by history, then losing captures. The
// quiescence picker passes no stored moves (0 matches no move).
void score_evasions(const SearchBlock* b, PlyRecord* r, Move hash_move, Move k1, Move k2) {
  for (int i = 0; i < r->move_count; i++) {
    Move m = r->moves[i];
    int score;
    if (m == hash_move) {
      score = SCORE_HASH_MOVE;
    } else if (m == k1) {
      score = SCORE_EVASION_KILLER1;
    } else if (m == k2) {
      score = SCORE_EVASION_KILLER2;
    } else if (m & 0x0FF00000u) {
      int s = static_exchange_eval(b, m);
      score = s >= 0 ? s : s - SCORE_EVASION_BASE;
    } else {
      score = history_table[move_piece(m)][sq64_of(move_to(m))].load(std::memory_order_relaxed) -
              SCORE_EVASION_BASE;
    }
    r->scores[i] = score;
  }
}

// A killer is queued only when it is a move of the quiet-move generator that
// was not handed out already: a killer slot holds only quiet moves, so this
// costs nothing, but a capture there would otherwise come twice.
inline bool killer_fits(const SearchBlock* b, Move k, Move hash_move, Move other) {
  return k != 0 && k != hash_move && k != other && move_captured(k) == EMPTY &&
         piece_kind[move_promotion(k)] != QUEEN && is_valid_move(b, k);
}

// In check both pickers hand out the evasions alone, best score first.
inline void start_evasions(SearchBlock* b, PlyRecord* r, Move hash_move, Move k1, Move k2) {
  gen_evasions(b);
  r->sort_kind = SORT_CAPTURES;
  score_evasions(b, r, hash_move, k1, k2);
  r->gen_phase = PHASE_EVASIONS;
}

inline void queue_move(PlyRecord* r, Move m, int score) {
  r->moves[r->move_count] = m;
  r->scores[r->move_count] = score;
  r->move_count++;
}

}  // namespace

Move next_search_move(SearchBlock* b) {
  PlyRecord* r = b->cur_ply_rec;
  if (r->gen_phase == PHASE_START) {
    r->move_count = 0;
    r->move_index = 0;
    r->bad_capture_count = 0;
    r->gen_phase = PHASE_HASH;
  }

  for (;;) {
    while (r->move_index < r->move_count) {
      int i = r->move_index;
      if (r->sort_kind != SORT_NONE && i + 1 < r->move_count) select_best(r);
      // Only moves handed out before remain in this stage.
      if (r->scores[i] == SCORE_EXCLUDED) {
        r->move_index = r->move_count;
        break;
      }
      Move m = r->moves[i];
      r->move_index = i + 1;
      // Evasions are legal as generated.
      if (r->gen_phase == PHASE_EVASIONS) {
        r->move = m;
        return m;
      }
      if (is_illegal_move(b, m)) continue;
      // A dear man taking a cheap one may lose material: such a capture
      // waits until the quiet moves are done. When the deferred list is
      // full, the capture is simply searched now.
      if (r->gen_phase == PHASE_CAPTURES && see_value[move_captured(m)] < see_value[move_piece(m)]) {
        int s = static_exchange_eval(b, m);
        r->scores[i] = s;
        if (s < 0 && r->bad_capture_count < MAX_BAD_CAPTURES) {
          r->bad_captures[r->bad_capture_count++] = m;
          continue;
        }
      }
      r->move = m;
      return m;
    }

    switch (r->gen_phase) {
      case PHASE_HASH:
        if (in_check(b)) {
          start_evasions(b, r, r->hash_move, r->killer1, r->killer2);
        } else {
          // The node search admits only a hash move that fits the position.
          r->sort_kind = SORT_NONE;
          if (r->hash_move != 0) queue_move(r, r->hash_move, SCORE_HASH_MOVE);
          r->gen_phase = PHASE_HASH_MOVE;
        }
        break;
      case PHASE_HASH_MOVE: {
        int start = generate_stage(b, r, gen_captures);
        r->sort_kind = SORT_CAPTURES;
        score_captures(r, start, r->hash_move);
        r->gen_phase = PHASE_CAPTURES;
        break;
      }
      case PHASE_CAPTURES: {
        r->sort_kind = SORT_NONE;
        make_room(r, 2);
        Move k1 = r->killer1, k2 = r->killer2, h = r->hash_move;
        if (killer_fits(b, k1, h, 0)) queue_move(r, k1, SCORE_KILLER1);
        if (killer_fits(b, k2, h, k1)) queue_move(r, k2, SCORE_KILLER2);
        r->gen_phase = PHASE_KILLERS;
        break;
      }
      case PHASE_KILLERS: {
        int start = generate_stage(b, r, gen_quiet_moves);
        r->sort_kind = SORT_QUIET;
        score_quiet_moves(r, start);
        r->gen_phase = PHASE_QUIET;
        break;
      }
      case PHASE_QUIET:
        r->sort_kind = SORT_NONE;
        make_room(r, r->bad_capture_count);
        for (int i = 0; i < r->bad_capture_count; i++) queue_move(r, r->bad_captures[i], 0);
        r->gen_phase = PHASE_BAD_CAPTURES;
        break;
      default:
        return 0;
    }
  }
}

Move next_quiescence_move(SearchBlock* b) {
  PlyRecord* r = b->cur_ply_rec;
  if (r->gen_phase == PHASE_START) {
    r->move_count = 0;
    r->move_index = 0;
    r->gen_phase = PHASE_HASH_MOVE;
  }

  for (;;) {
    while (r->move_index < r->move_count) {
      int i = r->move_index;
      if (r->sort_kind != SORT_NONE && i + 1 < r->move_count) select_best(r);
      Move m = r->moves[i];
      r->move_index = i + 1;
      if (r->gen_phase == PHASE_EVASIONS) {
        r->move = m;
        return m;
      }
      if (is_illegal_move(b, m)) continue;
      // Captures of an equal or dearer man cannot lose; everything else
      // must hold its own in the exchange or is dropped.
      if ((r->gen_phase == PHASE_CAPTURES && see_value[move_piece(m)] <= see_value[move_captured(m)]) ||
          static_exchange_eval(b, m) >= 0) {
        r->move = m;
        return m;
      }
    }

    switch (r->gen_phase) {
      case PHASE_HASH_MOVE:
        if (in_check(b)) {
          start_evasions(b, r, 0, 0, 0);
        } else {
          int start = generate_stage(b, r, gen_captures);
          r->sort_kind = SORT_CAPTURES;
          score_captures(r, start, 0);
          r->gen_phase = PHASE_CAPTURES;
        }
        break;
      case PHASE_CAPTURES:
        if (r->qcheck_depth >= 1) {
          generate_stage(b, r, gen_quiet_checks);
          r->sort_kind = SORT_NONE;
        }
        r->gen_phase = PHASE_KILLERS;
        break;
      default:
        return 0;
    }
  }
}
