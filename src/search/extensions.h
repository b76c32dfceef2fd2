// extensions.h - how deep the reply to a move just made is searched:
// extensions of forcing moves, pruning of hopeless quiet moves near the
// leaves, and reductions of late quiet moves.
#pragma once

#include "board/position.h"

// Called right after the parent's move was made and the block moved to the
// child's ply, with the child's depth set to the parent's depth - 4. Sets
// the child's extended, reduction and final depth. True when the move is
// pruned (the caller unmakes it; it still counts as searched); a pruned
// move may become the parent's best move with minus its evaluation.
bool adjust_child_depth(SearchBlock* b);

// 0 when the move is not a pawn move, else is_passed_push(move, mode).
int check_pawn_push(const SearchBlock* b, Move move, int mode);
