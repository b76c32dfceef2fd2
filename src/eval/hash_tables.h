// hash_tables.h - the three per-thread hash tables: the transposition table
// (one array per side to move, spread over the thread records by key), the
// pawn hash and the evaluation hash.
//   entries and probe codes ... HashEntry, PawnHashEntry, EvalHashEntry
//   sizes ..................... the masks, entry limits, size_from_megabytes
//   transposition table ....... store_main_hash, probe_main_hash, prefetch_main_hash (tt.cpp)
//   memory .................... alloc_*, resize_*, clear_*, free_hash_tables
#pragma once

#include <cstdint>

#include "board/types.h"
#include "eval/pawn_record.h"

struct ThreadRecord;
struct SearchBlock;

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

// Scores beyond this are mate-like and stored relative to the storing node.
enum { HASH_MATE_BOUND = 3000 };
// A probe reads four entries from the key's index, so a transposition
// array always holds at least this many, whatever its mask.
enum { HASH_BUCKET_SIZE = 4 };
// The index of an entry is a 32-bit word held in an int mask: no table of
// any kind holds more entries than this.
const uint64_t MAX_HASH_ENTRIES = (uint64_t)1 << 31;

// Entry counts of a table of entry_bytes bytes per entry (32 for the
// transposition pair) in megabytes: the largest power of two whose entries
// fit, 1 when not even two do. Formed in 64 bits.
uint64_t hash_entries_for_megabytes(uint32_t megabytes, unsigned entry_bytes);

// Writes a search result for the position with key and side to move. A
// move-only store of the move the entry already holds changes nothing; a
// store without a move keeps the entry's move; the mate-threat bit of a key
// survives its later stores. Relaxed atomic accesses, no lock.
void store_main_hash(int side, u64 key, int depth, int ply, int type, int score, Move move,
                     int mate_threat);
// Looks the key up in its bucket; PROBE_MISS writes nothing, any other code
// writes the root-relative score, the move, the stored depth and ORs the
// entry's mate-threat bit into *mate_threat. The move may belong to another
// position with the same key: the caller tests it before it plays it.
int probe_main_hash(int side, u64 key, int depth, int ply, int* score, Move* move, int alpha,
                    int beta, int* mate_threat, int* hash_depth);
// Starts loading the key's bucket into the cache, so that a probe a little
// later does not wait for memory. Changes nothing.
void prefetch_main_hash(int side, u64 key);

// Allocates the record's table(s) of one kind with entries entries (0: the
// current size), zeroed. On success the old arrays are freed and the mask
// of the kind becomes entries - 1; on failure (no memory, or entries not a
// power of two up to MAX_HASH_ENTRIES) the record keeps its tables and the
// result is false. Meant for a new record at the current size: with other
// records in use, a size change goes through resize_*.
bool alloc_main_hash(ThreadRecord* record, uint64_t entries);
bool alloc_pawn_hash(ThreadRecord* record, uint64_t entries);
bool alloc_eval_hash(ThreadRecord* record, uint64_t entries);
// All four tables of a new record at the current sizes; false (and nothing
// left allocated) when any of them cannot be had.
bool alloc_thread_tables(ThreadRecord* record);
// Gives every record in slots 0 .. thread_count - 1 tables of the new size,
// all or nothing: when any array cannot be allocated, every record keeps
// the tables it had and the result is false. No search may run.
bool resize_main_hash(uint64_t entries);
bool resize_pawn_hash(uint64_t entries);
bool resize_eval_hash(uint64_t entries);

// Zeroes every entry of every table of the records in use. No search may
// run (the pages are handed back to the system and come back zeroed).
void clear_hash_tables();
// Zeroes the transposition tables entry by entry with relaxed atomic
// stores, safe while a search stores and probes them.
void clear_main_hash_entries();
// Zeroes the pawn and evaluation hashes only. No search may run.
void clear_pawn_and_eval_hashes();
// Frees the record's four arrays and nulls their pointers.
void free_hash_tables(ThreadRecord* record);
// Bytes of table memory held right now by all records together.
uint64_t hash_table_bytes();
