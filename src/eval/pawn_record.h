// pawn_record.h - what the pawn evaluation leaves for the other terms: the
// passed and occupied files of each side and the king-shelter values.
#pragma once

#include <cstdint>

struct PawnRecord {
  uint8_t passer_files[2];
  uint8_t pawn_files[2];
  uint8_t king_square[2];
  uint8_t shelter_done[2];
  uint8_t attack_base[2];
  int8_t shelter_score[2];
};
static_assert(sizeof(PawnRecord) == 12, "a pawn record is 12 bytes");
