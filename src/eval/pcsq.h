// pcsq.h - material plus piece-square values by piece code and 0x88 cell:
// the middle-game value of a man on sq stands in cell sq, the end-game value
// in cell sq + 8.
#pragma once

extern const int piece_value[2][14];
extern int piece_square_value[14][128];

void init_pcsq();
