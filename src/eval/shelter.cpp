// shelter.cpp - king shelter and pawn storm for one attacking side.
//   weights ................. king_file_weight, king_rank_weight,
//                             shelter_flag_weight
//   one attack .............. eval_attack_on_king (pawn hits, shield,
//                             storm, open files, attack base)
//   both .................... eval_king_shelter
#include "eval/shelter.h"

#include <cstdlib>

#include "board/attacks.h"

namespace {

const int king_file_weight[8] = {2, 1, 3, 4, 4, 2, 0, 1};
const int king_rank_weight[8] = {0, 1, 2, 3, 3, 3, 3, 3};
const int shelter_flag_weight[8] = {0, 1, 4, 6, 4, 6, 7, 7};

// Shield values by the defender's rank of its first pawn on the file (2nd,
// 3rd, 4th rank, none) for the inner, knight and rook files.
const int inner_file_shield[4] = {6, 5, 5, 4};
const int knight_file_shield[4] = {0, -2, -3, -4};
const int rook_file_shield[4] = {3, 2, 1, 0};

const u64 NOT_FILE_A = ~0x0101010101010101ULL;
const u64 NOT_FILE_H = ~0x8080808080808080ULL;

u64 pawn_attack_set(u64 pawns, int side) {
  if (side == WHITE) return ((pawns << 7) & NOT_FILE_H) | ((pawns << 9) & NOT_FILE_A);
  return ((pawns >> 7) & NOT_FILE_A) | ((pawns >> 9) & NOT_FILE_H);
}

// The defender's shield on one file: 0..3 for its first pawn on its 2nd,
// 3rd or 4th rank, 3 meaning none.
int shield_slot(const PawnRanks defender, int defender_side, int file) {
  for (int step = 0; step < 3; step++) {
    int rank = defender_side == WHITE ? 1 + step : 6 - step;
    if (defender[file] & (1 << rank)) return step;
  }
  return 3;
}

// The terms of `attacker`'s attack on the other side's king, written at
// index attacker of the shelter fields. Ranks are counted from the
// defender's side, so one code serves both colours.
void eval_attack_on_king(SearchBlock* b, int attacker, const PawnRanks attacker_ranks,
                         const PawnRanks defender_ranks) {
  PawnRecord* rec = &b->pawn_record;
  const int defender = attacker ^ 1;
  const int k = b->piece_list[king_code(defender)]->sq;
  const int kf = file_of(k);
  const int kr = defender == WHITE ? rank_of(k) : 7 - rank_of(k);
  const int other_kf = file_of(b->piece_list[king_code(attacker)]->sq);

  rec->shelter_done[attacker] = 1;

  const int hits = __builtin_popcountll(king_attacks[sq64_of(k)] & pawn_attack_set(b->pawns_bb[attacker], attacker));

  // The pawn shield counts only for a king on a wing.
  int shield = 0, flags = 0;
  if (kf <= 2 || kf >= 5) {
    const int inner = kf <= 2 ? 2 : 5, knight = kf <= 2 ? 1 : 6, rook = kf <= 2 ? 0 : 7;
    const int si = shield_slot(defender_ranks, defender, inner);
    const int sn = shield_slot(defender_ranks, defender, knight);
    const int sr = shield_slot(defender_ranks, defender, rook);
    const int t = inner_file_shield[si] + knight_file_shield[sn] + rook_file_shield[sr];
    if (si == 3) flags |= 1;
    if (sn == 3) flags |= 2;
    if (sr == 3) flags |= 4;
    if (sn == 0) {
      shield = -10 * t;
    } else if (si == 0) {
      shield = -10 * (t - 1);
    } else if (si == 1) {
      shield = -10 * (t - 3);
    } else {
      shield = -10 * (t - 4);
    }
  }

  // Pawns storm a king only on the other wing from their own king.
  int storm = 0;
  if (std::abs(kf - other_kf) >= 3) {
    for (int f = kf - 1; f <= kf + 1; f++) {
      if (f < 0 || f > 7 || attacker_ranks[f] == 0) continue;
      // The attacker's most advanced pawn: the one nearest the defender.
      int rank = attacker == WHITE ? last_bit_8[attacker_ranks[f]] : first_bit_8[attacker_ranks[f]];
      int from_defender = defender == WHITE ? rank : 7 - rank;
      if (from_defender >= kr + 2) storm += 8 * (7 - from_defender);
    }
  }

  // Open files beside the king let the heavy pieces in.
  const int all_files = rec->pawn_files[0] | rec->pawn_files[1];
  int open = (all_files & file_bit[kf]) ? 0 : 20;
  if (kf > 0 && !(all_files & file_bit[kf - 1])) open += 10;
  if (kf < 7 && !(all_files & file_bit[kf + 1])) open += 10;

  // The field is one signed byte: a large bonus must not turn into a
  // penalty, so it is held to the byte's range.
  int total = shield + storm + open;
  if (total > 127) total = 127;
  if (total < -128) total = -128;
  rec->shelter_score[attacker] = (int8_t)total;
  rec->attack_base[attacker] =
      (uint8_t)(hits + king_file_weight[kf] + king_rank_weight[kr] + shelter_flag_weight[flags]);
}

}  // namespace

void eval_king_shelter(SearchBlock* b, int white_attacks, int black_attacks, const PawnRanks white_ranks,
                       const PawnRanks black_ranks) {
  b->pawn_record.king_square[0] = (uint8_t)b->piece_list[WKING]->sq;
  b->pawn_record.king_square[1] = (uint8_t)b->piece_list[BKING]->sq;
  if (black_attacks) eval_attack_on_king(b, BLACK, black_ranks, white_ranks);
  if (white_attacks) eval_attack_on_king(b, WHITE, white_ranks, black_ranks);
}
