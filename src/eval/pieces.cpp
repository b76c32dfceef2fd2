// pieces.cpp - the terms of the knights, bishops, rooks and queens, and the
// king attack they add up to.
//   tables .................. tropism by distance, seventh rank, open files,
//                             outposts
//   one piece ............... score_piece: mobility, tropism and attack
//                             zone, outposts, seventh rank, rook files
//   all pieces .............. eval_pieces (a side's view made once)
//   king attack ............. eval_king_attack
#include "eval/eval_terms.h"

#include <cstdlib>

#include "board/attacks.h"
#include "board/bitcount.h"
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

// Mobility = slope × reachable squares - offset, by kind.
template <int KIND>
inline int mobility(int n) {
  return KIND == KNIGHT ? 3 * n - 12 : KIND == BISHOP ? 5 * n - 30 : KIND == ROOK ? 3 * n - 21 : n - 13;
}

template <int KIND>
inline int zone_weight() {
  return KIND == KNIGHT || KIND == BISHOP ? 1 : KIND == ROOK ? 2 : 4;
}

// What every piece of one side looks at: its own men, the enemy king and
// the zone around it, and the sums the pieces add to. The score sums are
// kept wide and folded into the 16-bit terms once: a 16-bit sum is the same
// whether it is cut after each addition or at the end.
struct SideView {
  u64 own;
  u64 zone;
  int ek;
  int attack;
  int mg, eg;
  int tropism, attackers, attack_weight, seventh_count, open_file_count;
};

// A knight or bishop on a square no enemy pawn can ever chase it from,
// worth more with pawns guarding it.
template <int SIDE, int KIND>
CLONE_INLINE int outpost(const SearchBlock* b, const EvalTerms* e, int sq) {
  const int s64 = sq64_of(sq);
  int u = outpost_bonus[SIDE == WHITE ? s64 : s64 ^ 56];
  if (KIND == BISHOP) u = u * 12 / 16;
  if (u == 0) return 0;
  const PawnRanks& enemy = e->pawn_ranks[SIDE ^ 1];
  const int f = file_of(sq);
  const uint8_t ahead = ranks_ahead(SIDE, rank_of(sq));
  if ((f > 0 && (enemy[f - 1] & ahead)) || (f < 7 && (enemy[f + 1] & ahead))) return 0;
  const int mine = pawn_code(SIDE);
  const int back = SIDE == WHITE ? -16 : 16;
  const int defenders = (b->board[sq + back - 1] == mine) + (b->board[sq + back + 1] == mine);
  if (enemy[f] & ahead) return defenders ? 2 * u : u;
  return u + u * defenders;
}

template <int SIDE, int KIND>
CLONE_INLINE void score_piece(const SearchBlock* b, const EvalTerms* e, SideView* v, int sq) {
  const int other = SIDE ^ 1;
  const int s64 = sq64_of(sq);
  u64 a;
  if (KIND == KNIGHT) a = knight_attacks[s64];
  else if (KIND == BISHOP) a = bishop_attacks_of(s64, b->occupied);
  else if (KIND == ROOK) a = rook_attacks_of(s64, b->occupied);
  else a = queen_attacks_of(s64, b->occupied);

  const int m = mobility<KIND>(__builtin_popcountll(a & ~v->own));
  v->mg += m;
  v->eg += m;

  const int ek = v->ek;
  if (v->attack) {
    const int dist = chebyshev_distance(sq, ek);
    v->tropism += KIND == QUEEN ? queen_tropism[dist] : piece_tropism[dist];
    if (a & v->zone) {
      v->attackers++;
      v->attack_weight += __builtin_popcountll(a & v->zone) * zone_weight<KIND>();
    }
  }

  if (KIND == KNIGHT || KIND == BISHOP) {
    const int x = outpost<SIDE, KIND>(b, e, sq);
    v->mg += x;
    v->eg += x / 2;
    return;
  }

  // Heavy pieces on the seventh rank tie down the king or the pawns there.
  const int seventh = SIDE == WHITE ? 6 : 1;
  if (rank_of(sq) == seventh) {
    const bool king_behind = SIDE == WHITE ? rank_of(ek) == 7 : rank_of(ek) == 0;
    const bool pawns_there = (b->pawns_bb[other] & (SIDE == WHITE ? RANK_7_BB : RANK_2_BB)) != 0;
    if (king_behind || pawns_there) v->seventh_count += KIND == ROOK ? 2 : 3;
  }

  if (KIND != ROOK) return;
  const int f = file_of(sq);
  const PawnRecord& rec = b->pawn_record;
  const bool own_pawns = rec.pawn_files[SIDE] & file_bit[f];
  const bool enemy_pawns = rec.pawn_files[other] & file_bit[f];
  const int file_tropism = rook_file_tropism[std::abs(f - file_of(ek))];
  if (!own_pawns) {
    v->open_file_count += enemy_pawns ? 1 : 2;
    if (v->attack) v->tropism += file_tropism;
  } else if (!enemy_pawns) {
    if (v->attack) v->tropism += file_tropism / 2;
  }

  // A rook behind a passed pawn, its own or the enemy's, backs or stops it.
  const int r = rank_of(sq);
  if ((rec.passer_files[WHITE] & file_bit[f]) && r < last_bit_8[e->pawn_ranks[WHITE][f]]) {
    v->mg += 10;
    v->eg += 20;
  }
  if ((rec.passer_files[BLACK] & file_bit[f]) && r > first_bit_8[e->pawn_ranks[BLACK][f]]) {
    v->mg += 10;
    v->eg += 20;
  }
}

template <int SIDE, int KIND>
CLONE_INLINE void score_pieces(const SearchBlock* b, const EvalTerms* e, SideView* v) {
  for (const PieceListNode* n = b->piece_list[SIDE * 6 + KIND]; n; n = n->next)
    score_piece<SIDE, KIND>(b, e, v, n->sq);
}

template <int SIDE>
CLONE_INLINE void score_side(const SearchBlock* b, EvalTerms* e) {
  SideView v = {};
  v.own = b->pieces_bb[SIDE] | b->pawns_bb[SIDE];
  v.ek = b->piece_list[king_code(SIDE ^ 1)]->sq;
  v.attack = e->attack_flag[SIDE];
  // The squares around the king and the row in front of them as seen from
  // the attacker.
  const u64 ka = king_attacks[sq64_of(v.ek)];
  v.zone = ka | (SIDE == WHITE ? ka >> 8 : ka << 8);
  score_pieces<SIDE, KNIGHT>(b, e, &v);
  score_pieces<SIDE, BISHOP>(b, e, &v);
  score_pieces<SIDE, ROOK>(b, e, &v);
  score_pieces<SIDE, QUEEN>(b, e, &v);
  add_mg(e, SIDE, v.mg);
  add_eg(e, SIDE, v.eg);
  e->tropism[SIDE] += v.tropism;
  e->attackers[SIDE] += v.attackers;
  e->attack_weight[SIDE] += v.attack_weight;
  e->seventh_count[SIDE] += v.seventh_count;
  e->open_file_count[SIDE] += v.open_file_count;
}

}  // namespace

POPCOUNT_CLONES void eval_pieces(const SearchBlock* b, EvalTerms* e) {
  score_side<WHITE>(b, e);
  score_side<BLACK>(b, e);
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
