// pieces.cpp - the terms of the knights, bishops, rooks and queens, and the
// king attack they add up to.
//   tables .................. tropism by distance, seventh rank, open files,
//                             outposts
//   one piece ............... score_piece: mobility, tropism and attack
//                             zone, outposts, seventh rank, rook files
//   all pieces .............. eval_pieces (fixed kind and colour order)
//   king attack ............. eval_king_attack
#include "eval/eval_terms.h"

#include <cstdlib>

#include "board/attacks.h"
#include "board/lines.h"

const int seventh_rank_bonus[SEVENTH_RANK_ENTRIES] = {0,   0,   30,  20,  80,  100, 200, 200,
                                                      200, 200, 200, 200, 200, 200, 200, 200,
                                                      200, 200, 0,   0,   0,   0,   0,   0};
const int open_file_bonus[OPEN_FILE_ENTRIES] = {0,   10,  20,  30,  50,  60,  70, 90,
                                                100, 110, 130, 140, 150, 0,   0,  0};

namespace {

const int piece_tropism[8] = {0, 5, 15, 10, 5, 0, 0, 0};
const int queen_tropism[8] = {0, 0, 20, 20, 15, 5, 0, 0};
const int rook_file_tropism[8] = {25, 25, 10, 5, 0, 0, 0, 0};

// By sq64 from white's side; black reads sq64 ^ 56.
const int outpost_bonus[64] = {
    0, 0, 0,  0,  0,  0,  0, 0,  //
    0, 0, 0,  0,  0,  0,  0, 0,  //
    0, 0, 0,  0,  0,  0,  0, 0,  //
    0, 0, 8,  10, 10, 8,  0, 0,  //
    0, 0, 10, 16, 16, 10, 0, 0,  //
    0, 0, 8,  10, 10, 8,  0, 0,  //
    0, 0, 0,  0,  0,  0,  0, 0,  //
    0, 0, 0,  0,  0,  0,  0, 0,
};

const u64 RANK_2_BB = 0xFFULL << 8, RANK_7_BB = 0xFFULL << 48;

inline int popcount(u64 x) { return __builtin_popcountll(x); }

// Mobility = slope × reachable squares - offset, by kind.
int mobility(int kind, int n) {
  switch (kind) {
    case KNIGHT: return 3 * n - 12;
    case BISHOP: return 5 * n - 30;
    case ROOK: return 3 * n - 21;
    default: return n - 13;
  }
}

int zone_weight(int kind) {
  switch (kind) {
    case KNIGHT:
    case BISHOP: return 1;
    case ROOK: return 2;
    default: return 4;
  }
}

// A knight or bishop on a square no enemy pawn can ever chase it from,
// worth more with pawns guarding it.
int outpost(const SearchBlock* b, const EvalTerms* e, int side, int kind, int sq) {
  const int s64 = sq64_of(sq);
  int u = outpost_bonus[side == WHITE ? s64 : s64 ^ 56];
  if (kind == BISHOP) u = u * 12 / 16;
  if (u == 0) return 0;
  const PawnRanks& enemy = e->pawn_ranks[side ^ 1];
  const int f = file_of(sq);
  const uint8_t ahead = ranks_ahead(side, rank_of(sq));
  if ((f > 0 && (enemy[f - 1] & ahead)) || (f < 7 && (enemy[f + 1] & ahead))) return 0;
  const int mine = pawn_code(side);
  const int back = side == WHITE ? -16 : 16;
  const int defenders = (b->board[sq + back - 1] == mine) + (b->board[sq + back + 1] == mine);
  if (enemy[f] & ahead) return defenders ? 2 * u : u;
  return u + u * defenders;
}

void score_piece(const SearchBlock* b, EvalTerms* e, int side, int kind, int sq) {
  const int other = side ^ 1;
  const int s64 = sq64_of(sq);
  const u64 own = b->pieces_bb[side] | b->pawns_bb[side];
  u64 a;
  switch (kind) {
    case KNIGHT: a = knight_attacks[s64]; break;
    case BISHOP: a = bishop_attacks_of(s64, b->occupied); break;
    case ROOK: a = rook_attacks_of(s64, b->occupied); break;
    default: a = queen_attacks_of(s64, b->occupied); break;
  }

  add_both(e, side, mobility(kind, popcount(a & ~own)));

  const int ek = b->piece_list[king_code(other)]->sq;
  if (e->attack_flag[side]) {
    const int dist = chebyshev_distance(sq, ek);
    e->tropism[side] += kind == QUEEN ? queen_tropism[dist] : piece_tropism[dist];
    // The squares around the king and the row in front of them as seen
    // from the attacker.
    const u64 ka = king_attacks[sq64_of(ek)];
    const u64 zone = ka | (side == WHITE ? ka >> 8 : ka << 8);
    if (a & zone) {
      e->attackers[side]++;
      e->attack_weight[side] += popcount(a & zone) * zone_weight(kind);
    }
  }

  if (kind == KNIGHT || kind == BISHOP) {
    int x = outpost(b, e, side, kind, sq);
    add_mg(e, side, x);
    add_eg(e, side, x / 2);
    return;
  }

  // Heavy pieces on the seventh rank tie down the king or the pawns there.
  const int seventh = side == WHITE ? 6 : 1;
  if (rank_of(sq) == seventh) {
    const bool king_behind = side == WHITE ? rank_of(ek) == 7 : rank_of(ek) == 0;
    const bool pawns_there = (b->pawns_bb[other] & (side == WHITE ? RANK_7_BB : RANK_2_BB)) != 0;
    if (king_behind || pawns_there) e->seventh_count[side] += kind == ROOK ? 2 : 3;
  }

  if (kind != ROOK) return;
  const int f = file_of(sq);
  const PawnRecord& rec = b->pawn_record;
  const bool own_pawns = rec.pawn_files[side] & file_bit[f];
  const bool enemy_pawns = rec.pawn_files[other] & file_bit[f];
  const int file_tropism = rook_file_tropism[std::abs(f - file_of(ek))];
  if (!own_pawns) {
    e->open_file_count[side] += enemy_pawns ? 1 : 2;
    if (e->attack_flag[side]) e->tropism[side] += file_tropism;
  } else if (!enemy_pawns) {
    if (e->attack_flag[side]) e->tropism[side] += file_tropism / 2;
  }

  // A rook behind a passed pawn, its own or the enemy's, backs or stops it.
  const int r = rank_of(sq);
  if ((rec.passer_files[WHITE] & file_bit[f]) && r < last_bit_8[e->pawn_ranks[WHITE][f]]) {
    add_mg(e, side, 10);
    add_eg(e, side, 20);
  }
  if ((rec.passer_files[BLACK] & file_bit[f]) && r > first_bit_8[e->pawn_ranks[BLACK][f]]) {
    add_mg(e, side, 10);
    add_eg(e, side, 20);
  }
}

}  // namespace

void eval_pieces(const SearchBlock* b, EvalTerms* e) {
  static const int kinds[4] = {KNIGHT, BISHOP, ROOK, QUEEN};
  for (int kind : kinds) {
    for (int side = 0; side < 2; side++) {
      for (const PieceListNode* n = b->piece_list[side * 6 + kind]; n; n = n->next)
        score_piece(b, e, side, kind, n->sq);
    }
  }
}

void eval_king_attack(const SearchBlock* b, EvalTerms* e) {
  for (int side = BLACK; side >= WHITE; side--) {
    if (!e->attack_flag[side]) continue;
    const int n = e->attackers[side];
    if (n < 1) continue;
    const long long t = ((long long)(b->pawn_record.attack_base[side] + e->attack_weight[side]) * 18 +
                         e->tropism[side]) * 8;
    long long v;
    if (n == 1) {
      v = t / 64;
    } else {
      // More attackers bring the bonus closer to t / 16.
      const long long p = 1LL << (n - 1);
      v = (p - 1) * (t / 16) / p;
    }
    add_mg(e, side, (int)v);
  }
}
