// vorn_board.cpp - attacks (step tables for kings and knights, rays for the
// sliders), legal move generation with promotions, the moves taken back,
// and a position as FEN text.

#include "vorn_board.h"

#include <cstdio>
#include <mutex>

namespace vorn {

// Squares a king, or a knight, on sq reaches in one step, as bits. init_board_tables fills both
// once.
static u64 king_steps[64];
static u64 knight_steps[64];
// Squares strictly between two squares on one line; all ones when the two
// are not on a line.
static u64 between[64][64];
static unsigned char line_kind[64][64];  // 0 none, 1 rank or file, 2 diagonal

// Eight steps, as file and rank changes, turning from east to north to west to south: even indices
// are ranks and files, odd ones are diagonals. Slider code picks its directions by that parity.
static const int KING_DF[8] = {1, 1, 0, -1, -1, -1, 0, 1};
static const int KING_DR[8] = {0, 1, 1, 1, 0, -1, -1, -1};
static const int KNIGHT_DF[8] = {1, 2, 2, 1, -1, -2, -2, -1};
static const int KNIGHT_DR[8] = {2, 1, -1, -2, -2, -1, 1, 2};

static inline bool on_board(int f, int r) { return f >= 0 && f < 8 && r >= 0 && r < 8; }
static inline u64 bit(int sq) { return 1ULL << sq; }

// A square is rank * 8 + file. For a1 (0), the king steps set bits 1, 8 and 9 (b1, a2, b2).
static void build_tables() {
  for (int sq = 0; sq < 64; ++sq) {
    int f = sq & 7, r = sq >> 3;
    for (int d = 0; d < 8; ++d) {
      if (on_board(f + KING_DF[d], r + KING_DR[d])) king_steps[sq] |= bit((r + KING_DR[d]) * 8 + f + KING_DF[d]);
      if (on_board(f + KNIGHT_DF[d], r + KNIGHT_DR[d]))
        knight_steps[sq] |= bit((r + KNIGHT_DR[d]) * 8 + f + KNIGHT_DF[d]);
    }
    // Pairs that share no line keep all ones, and so does each square paired with itself.
    // line_kind stays 0 for them, so man_attacks never reads those entries.
    for (int to = 0; to < 64; ++to) between[sq][to] = ~0ULL;
    // Walk each ray; every square reached is on a line with sq.
    for (int d = 0; d < 8; ++d) {
      u64 passed = 0;
      int tf = f + KING_DF[d], tr = r + KING_DR[d];
      while (on_board(tf, tr)) {
        int to = tr * 8 + tf;
        // passed holds the squares walked so far, so between[a1][d1] is b1 | c1.
        between[sq][to] = passed;
        line_kind[sq][to] = (KING_DF[d] == 0 || KING_DR[d] == 0) ? 1 : 2;
        passed |= bit(to);
        tf += KING_DF[d];
        tr += KING_DR[d];
      }
    }
  }
}

// call_once builds the tables a single time even when loads run on several threads; later callers
// wait until the build is done. Every attack and move function reads these tables, so this must
// run first.
void init_board_tables() {
  static std::once_flag once;
  std::call_once(once, build_tables);
}

u64 occupied_of(const Pos& p) {
  u64 occ = 0;
  for (int i = 0; i < p.count; ++i) occ |= bit(p.men[i].sq);
  return occ;
}

// kind_of folds black codes onto white ones, so one switch serves both sides. A slider attacks sq
// when sq is on a line of its kind and nothing stands strictly between; a man on sq itself does
// not block. A pawn attacks the two squares diagonally one rank forward, and the file checks stop
// wrapping from the h-file to the a-file.
static bool man_attacks(int code, int from, int sq, u64 occ) {
  switch (kind_of(code)) {
    case W_KING: return (king_steps[from] & bit(sq)) != 0;
    case W_KNIGHT: return (knight_steps[from] & bit(sq)) != 0;
    case W_PAWN: {
      int f = from & 7, r = from >> 3, dr = side_of(code) ? -1 : 1;
      return (sq >> 3) == r + dr && ((sq & 7) == f - 1 || (sq & 7) == f + 1);
    }
    case W_ROOK: return line_kind[from][sq] == 1 && (between[from][sq] & occ) == 0;
    case W_BISHOP: return line_kind[from][sq] == 2 && (between[from][sq] & occ) == 0;
    case W_QUEEN: return line_kind[from][sq] != 0 && (between[from][sq] & occ) == 0;
  }
  return false;
}

bool square_attacked(const Pos& p, int by, int sq) {
  u64 occ = occupied_of(p);
  for (int i = 0; i < p.count; ++i)
    if (side_of(p.men[i].code) == by && man_attacks(p.men[i].code, p.men[i].sq, sq, occ)) return true;
  return false;
}

// men[0] and men[1] are the kings, so men[stm ^ 1] is the king of the side not to move.
bool side_not_to_move_in_check(const Pos& p) {
  return square_attacked(p, p.stm, p.men[p.stm ^ 1].sq);
}

bool side_to_move_in_check(const Pos& p) {
  return square_attacked(p, p.stm ^ 1, p.men[p.stm].sq);
}

// Index of the man on sq, or -1 when it is empty.
static int man_at(const Pos& p, int sq) {
  for (int i = 0; i < p.count; ++i)
    if (p.men[i].sq == sq) return i;
  return -1;
}

// The mover is placed and promoted before the shift, because m.man indexes the old array. Removing
// the captured man moves the later men down in order. Kings are never taken, so they stay at 0 and
// 1: in [K, k, Q, r] the queen taking the rook leaves 3 men.
Pos apply_move(const Pos& p, const Move& m) {
  Pos c = p;
  c.men[m.man].sq = m.to;
  if (m.promotion) c.men[m.man].code = m.promotion;
  if (m.captured >= 0) {
    for (int i = m.captured; i + 1 < c.count; ++i) c.men[i] = c.men[i + 1];
    --c.count;
  }
  c.stm ^= 1;
  return c;
}

// Every target square of the man, pseudo-legal: own men block, enemy men
// are taken (never a king: the positions handled are legal).
static void add_target(const Pos& p, int man, int to, Move* out, int& n) {
  int other = man_at(p, to);
  // Own men block the square, and indices 0 and 1, the kings, are never taken.
  if (other >= 0 && (side_of(p.men[other].code) == p.stm || other < 2)) return;
  int code = p.men[man].code;
  int rank = to >> 3;
  // Promotion codes run 2 to 5 for white; 6 * stm shifts them to 8 to 11 for black.
  if (kind_of(code) == W_PAWN && (rank == 7 || rank == 0)) {
    // Four promotions, queen first.
    for (int k = W_QUEEN; k <= W_KNIGHT; ++k) out[n++] = Move{man, to, other, k + 6 * p.stm};
  } else {
    out[n++] = Move{man, to, other, 0};
  }
}

static void pseudo_moves(const Pos& p, Move* out, int& n) {
  u64 occ = occupied_of(p);
  for (int i = 0; i < p.count; ++i) {
    int code = p.men[i].code;
    if (side_of(code) != p.stm) continue;
    int from = p.men[i].sq, f = from & 7, r = from >> 3;
    int kind = kind_of(code);
    if (kind == W_KING || kind == W_KNIGHT) {
      u64 targets = kind == W_KING ? king_steps[from] : knight_steps[from];
      while (targets) {
        // Takes the lowest set bit, then clears it.
        int to = __builtin_ctzll(targets);
        targets &= targets - 1;
        add_target(p, i, to, out, n);
      }
    } else if (kind == W_PAWN) {
      int dr = p.stm ? -1 : 1;
      int one = from + 8 * dr;
      // A double step needs both squares empty, as for e2 (12) to e3 (20) and e4 (28). There is no
      // en passant.
      if (!(occ & bit(one))) {
        add_target(p, i, one, out, n);
        int start_rank = p.stm ? 6 : 1;
        if (r == start_rank && !(occ & bit(one + 8 * dr))) add_target(p, i, one + 8 * dr, out, n);
      }
      // Pawn captures go only onto enemy men.
      for (int df = -1; df <= 1; df += 2) {
        if (f + df < 0 || f + df > 7) continue;
        int to = one + df;
        int other = man_at(p, to);
        if (other >= 0 && side_of(p.men[other].code) != p.stm) add_target(p, i, to, out, n);
      }
    } else {
      // Bishops take the odd directions, rooks the even ones, queens all eight.
      int first = kind == W_BISHOP ? 1 : 0, step = kind == W_QUEEN ? 1 : 2;
      for (int d = first; d < 8; d += step) {
        int tf = f + KING_DF[d], tr = r + KING_DR[d];
        while (on_board(tf, tr)) {
          int to = tr * 8 + tf;
          add_target(p, i, to, out, n);
          // The ray ends after the first occupied square, which add_target has already taken as a
          // capture or refused.
          if (occ & bit(to)) break;
          tf += KING_DF[d];
          tr += KING_DR[d];
        }
      }
    }
  }
}

int legal_moves(const Pos& p, Move* out) {
  Move pseudo[MAX_POS_MOVES];
  int count = 0, n = 0;
  pseudo_moves(p, pseudo, count);
  for (int i = 0; i < count; ++i) {
    Pos c = apply_move(p, pseudo[i]);
    // The mover's king may not stand attacked afterwards.
    if (!side_not_to_move_in_check(c)) out[n++] = pseudo[i];
  }
  return n;
}

// For each man of the side that just moved, every empty square it could have come from is tried.
// The side to move goes back to that mover.
int unmoves(const Pos& p, Pos* out) {
  int n = 0;
  int mover = p.stm ^ 1;
  u64 occ = occupied_of(p);
  for (int i = 0; i < p.count; ++i) {
    int code = p.men[i].code;
    if (side_of(code) != mover) continue;
    int at = p.men[i].sq, f = at & 7, r = at >> 3;
    int kind = kind_of(code);
    int froms[32];
    int nf = 0;
    if (kind == W_KING || kind == W_KNIGHT) {
      // Only empty squares are sources: taking back a move never restores a captured man.
      u64 sources = (kind == W_KING ? king_steps[at] : knight_steps[at]) & ~occ;
      while (sources) {
        froms[nf++] = __builtin_ctzll(sources);
        sources &= sources - 1;
      }
    } else if (kind == W_PAWN) {
      // A pawn came from one square behind, or two from its first rank.
      int dr = mover ? -1 : 1;
      int back = at - 8 * dr;
      int start_rank = mover ? 6 : 1;
      int back_rank = back >> 3;
      // A pawn never stood on the first or last rank. For a white pawn on e4 (28), back is 20;
      // rank 2 minus 1 is the start rank, so e2 (12) is tried as well when both squares are empty.
      if (back_rank != 0 && back_rank != 7 && !(occ & bit(back))) {
        froms[nf++] = back;
        int back2 = back - 8 * dr;
        if (back_rank - dr == start_rank && !(occ & bit(back2))) froms[nf++] = back2;
      }
    } else {
      int first = kind == W_BISHOP ? 1 : 0, step = kind == W_QUEEN ? 1 : 2;
      for (int d = first; d < 8; d += step) {
        int tf = f + KING_DF[d], tr = r + KING_DR[d];
        // The ray back ends at the first occupied square.
        while (on_board(tf, tr) && !(occ & bit(tr * 8 + tf))) {
          froms[nf++] = tr * 8 + tf;
          tf += KING_DF[d];
          tr += KING_DR[d];
        }
      }
    }
    for (int k = 0; k < nf; ++k) {
      Pos q = p;
      q.men[i].sq = froms[k];
      q.stm = mover;
      // Before the move the side then not to move was not in check.
      if (!side_not_to_move_in_check(q)) out[n++] = q;
    }
  }
  return n;
}

// LETTERS is indexed by piece code, and index 0 is unused. Ranks run from 8 down to 1, runs of
// empty squares become digits, and '/' comes between ranks.
void pos_to_fen(const Pos& p, char* out) {
  char board[64] = {0};
  static const char LETTERS[] = "_KQRBNPkqrbnp";
  for (int i = 0; i < p.count; ++i) board[p.men[i].sq] = LETTERS[p.men[i].code];
  int n = 0;
  for (int r = 7; r >= 0; --r) {
    int empty = 0;
    for (int f = 0; f < 8; ++f) {
      char c = board[r * 8 + f];
      if (!c) {
        ++empty;
        continue;
      }
      if (empty) out[n++] = (char)('0' + empty);
      empty = 0;
      out[n++] = c;
    }
    if (empty) out[n++] = (char)('0' + empty);
    if (r) out[n++] = '/';
  }
  // Bounded by the room left in the POS_FEN_SIZE buffer.
  snprintf(out + n, POS_FEN_SIZE - n, " %c - - 0 1", p.stm ? 'b' : 'w');
}

}  // namespace vorn
