// picker.h - the staged move pickers of the node search and the quiescence
// search. Each keeps its whole state in the current ply record, hands out one
// move per call, best first, and generates each stage only when it is reached.
#pragma once

#include "board/position.h"

// Stages of PlyRecord::gen_phase. Other parts of the search read these
// numbers: PHASE_QUIET marks the history-ordered quiet moves of the main
// picker, and no split is made once the phase is past it.
enum {
  PHASE_START = 0,       // not started: a node sets this to begin
  PHASE_HASH = 1,        // main: queue the hash move next (or the evasions)
  PHASE_HASH_MOVE = 2,   // main: returning the hash move; quiescence: queue captures next
  PHASE_CAPTURES = 3,    // returning captures
  PHASE_KILLERS = 4,     // main: returning killers; quiescence: returning quiet checks
  PHASE_QUIET = 5,       // main: returning quiet moves
  PHASE_BAD_CAPTURES = 6,  // main: returning the deferred losing captures
  PHASE_EVASIONS = 7     // returning check evasions
};

// PlyRecord::sort_kind: list order, or highest score first.
enum { SORT_NONE = 0, SORT_CAPTURES = 1, SORT_QUIET = 2 };

// Ordering scores of the stages.
enum {
  SCORE_HASH_MOVE = 10000,
  SCORE_KILLER1 = 2000,
  SCORE_KILLER2 = 1000,
  SCORE_CASTLING = 1000,
  SCORE_EVASION_KILLER1 = 90,
  SCORE_EVASION_KILLER2 = 80,
  SCORE_QUIET_BASE = 0x800000 - 400,  // subtracted from a quiet move's score
  SCORE_EVASION_BASE = 0x800000,      // subtracted from quiet and losing evasions
  SCORE_EXCLUDED = -16777216          // a move already queued: never returned
};

// The next move for the node at the current ply (hash move, captures with the
// losing ones deferred, killers, quiet moves by history, the deferred
// captures; only evasions in check), or 0 once none is left. Sets the ply
// record's `move`. The caller sets gen_phase = 0 (and hash_move, killer1,
// killer2) before the first call; a hash move must have passed is_valid_move.
Move next_search_move(SearchBlock* b);

// The next move for a quiescence node: captures that do not lose material,
// then (when qcheck_depth >= 1) quiet checks that do not lose material; all
// evasions in check. 0 once none is left. Sets the ply record's `move`.
Move next_quiescence_move(SearchBlock* b);
