// hash_tables.h - the three per-thread hash tables: the transposition table
// (one array per side to move, spread over the thread records by key), the
// pawn hash and the evaluation hash; their entries, sizes and the
// operations that allocate, clear, store and probe them.
#pragma once

#include <cstdint>

#include "board/types.h"
#include "eval/pawn_record.h"

struct ThreadRecord;

// The transposition-table entry, 16 bytes. flags: bits 0-1 bound type - 4,
// bit 2 mate threat, bits 3-7 the age of the search that wrote it.
struct HashEntry {
  uint64_t key;
  Move move;
  int16_t score;
  uint8_t depth;
  uint8_t flags;
};
static_assert(sizeof(HashEntry) == 16, "a hash entry is 16 bytes");

// The pawn hash entry, 24 bytes: the pawn structure of one pawn key.
struct PawnHashEntry {
  uint64_t key;
  ScorePair score;
  PawnRecord record;
};
static_assert(sizeof(PawnHashEntry) == 24, "a pawn hash entry is 24 bytes");

// The evaluation hash entry, 8 bytes: the high half of the key (the check
// word) and the score from white's view.
struct EvalHashEntry {
  uint32_t check;
  int16_t score;
  int16_t unused;
};
static_assert(sizeof(EvalHashEntry) == 8, "an evaluation hash entry is 8 bytes");

// Results of probe_main_hash.
enum HashProbeResult {
  PROBE_MISS = 0,
  PROBE_AVOID_NULL = 1,
  PROBE_HIT = 2,
  PROBE_SHALLOW_CUT = 3
  // 4, 5, 6: a cut-off with HASH_EXACT, HASH_UPPER, HASH_LOWER
};

// Entry counts minus one, shared by every thread record.
extern int hash_mask;
extern int pawn_hash_mask;
extern int eval_hash_mask;
// Age of the running search (0..31), written into every stored entry.
extern int hash_age;

void store_main_hash(int side, u64 key, int depth, int ply, int type, int score, Move move,
                     int mate_threat);
int probe_main_hash(int side, u64 key, int depth, int ply, int* score, Move* move, int alpha,
                    int beta, int* mate_threat, int* hash_depth);
