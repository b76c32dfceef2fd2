// material.h - the material balance: each side's running score started from
// its material and piece-square sum plus the balance terms, and the draw
// scaling factors (in eighths) of drawish endings.
#pragma once

#include "board/position.h"

// The scores are overwritten; the two scales (8 on entry) are only lowered.
void eval_material(const SearchBlock* b, ScorePair* white, ScorePair* black, int* white_scale,
                   int* black_scale);
