// tt.cpp - the transposition table: one logical table spread over the
// thread records by key, one array per side to move, buckets of four.
//   field access ........ relaxed atomic loads and stores, no lock
//   placement ........... find_bucket
//   scores .............. to_node_relative, to_root_relative
//   store ............... store_main_hash (update, or replace the weakest)
//   probe ............... probe_main_hash and its result codes, prefetch_main_hash

#include <atomic>

#include "board/position.h"
#include "eval/hash_tables.h"
#include "search/records.h"
#include "search/threads.h"

namespace {

// Every thread stores and probes every record's tables without a lock; each
// field is one atomic word, so a concurrent write can tear an entry (the
// probe trusts the key alone, the caller tests the move) but never makes a
// data race.
template <class T>
T load(const T* field) {
  return __atomic_load_n(field, __ATOMIC_RELAXED);
}
template <class T>
void put(T* field, T value) {
  __atomic_store_n(field, value, __ATOMIC_RELAXED);
}

// The record is key % T and the index the low 32 bits of key / T, so the
// records share the keys evenly and one key always lands in one place
// while the thread count stays. Where record 0 holds the whole table, T is
// 1 whatever the thread count. Null when the record has no table.
HashEntry* find_bucket(int side, u64 key, uint32_t* index) {
  int count = PLATFORM_TT_IN_RECORD_ZERO ? 1 : thread_count.load(std::memory_order_relaxed);
  // One record needs no division (key % 1 is 0, key / 1 the key), and a
  // 64-bit division is dear on the path of every probe.
  const ThreadRecord* r;
  if (count <= 1) {
    r = thread_records[0];
    *index = (uint32_t)key & (uint32_t)hash_mask;
  } else {
    r = thread_records[key % (u64)count];
    *index = (uint32_t)(key / (u64)count) & (uint32_t)hash_mask;
  }
  if (!r) return nullptr;
  return r->hash_tab[side & 1];
}

// A mate score seen at ply p is stored as the distance from the storing
// node, so it reads true when the same position is met at another ply.
int to_node_relative(int score, int ply) {
  if (score > HASH_MATE_BOUND) return score + 40 * (ply + 1);
  if (score < -HASH_MATE_BOUND) return score - 40 * (ply + 1);
  return score;
}

int to_root_relative(int score, int ply) {
  if (score > HASH_MATE_BOUND) return score - 40 * (ply + 1);
  if (score < -HASH_MATE_BOUND) return score + 40 * (ply + 1);
  return score;
}

// Exact results and deep searches are worth keeping; the age counts by its
// raw value, so entries of a higher age number outrank lower ones.
int replacement_priority(const HashEntry* e) {
  const int flags = load(&e->flags);
  return (flags & 0xf8) + (load(&e->depth) >> 2) + ((flags & 3) == 0 ? 32 : 0);
}

}  // namespace

void store_main_hash(int side, u64 key, int depth, int ply, int type, int score, Move move,
                     int mate_threat) {
  // Key 0 marks an empty entry: such a position cannot be told from none.
  if (key == 0) return;
  uint32_t index = 0;
  HashEntry* table = find_bucket(side, key, &index);
  if (!table) return;
  const int16_t stored = (int16_t)to_node_relative(score, ply);
  const uint8_t bound = (uint8_t)((type - HASH_EXACT) & 3);
  const uint8_t age = (uint8_t)((hash_age & 31) << 3);

  // The first empty entry or the key's own entry takes an update.
  for (uint32_t k = 0; k < HASH_BUCKET_SIZE; k++) {
    HashEntry* e = &table[index ^ k];
    const u64 entry_key = load(&e->key);
    if (entry_key != 0 && entry_key != key) continue;
    // Planting a line again must not wipe the scores already along it.
    if (type == HASH_MOVE_ONLY && load(&e->move) == move) return;
    // A result without a move keeps the move found before.
    if (move != 0) put(&e->move, move);
    put(&e->score, stored);
    put(&e->depth, (uint8_t)depth);
    const bool threat = mate_threat || (load(&e->flags) & 4);
    put(&e->flags, (uint8_t)(bound | age | (threat ? 4 : 0)));
    put(&e->key, key);
    return;
  }

  // A full bucket of other keys: the entry of least worth goes, the first
  // in scan order on a tie.
  HashEntry* victim = &table[index];
  int least = replacement_priority(victim);
  for (uint32_t k = 1; k < HASH_BUCKET_SIZE; k++) {
    HashEntry* e = &table[index ^ k];
    const int priority = replacement_priority(e);
    if (priority < least) {
      least = priority;
      victim = e;
    }
  }
  put(&victim->depth, (uint8_t)depth);
  put(&victim->move, move);
  put(&victim->score, stored);
  put(&victim->flags, (uint8_t)(bound | age | (mate_threat ? 4 : 0)));
  put(&victim->key, key);
}

int probe_main_hash(int side, u64 key, int depth, int ply, int* score, Move* move, int alpha,
                    int beta, int* mate_threat, int* hash_depth) {
  if (key == 0) return PROBE_MISS;
  uint32_t index = 0;
  const HashEntry* table = find_bucket(side, key, &index);
  if (!table) return PROBE_MISS;
  const HashEntry* e = nullptr;
  for (uint32_t k = 0; k < HASH_BUCKET_SIZE && !e; k++) {
    if (load(&table[index ^ k].key) == key) e = &table[index ^ k];
  }
  if (!e) return PROBE_MISS;

  const int flags = load(&e->flags);
  const int stored_depth = load(&e->depth);
  const int s = to_root_relative(load(&e->score), ply);
  *score = s;
  *move = load(&e->move);
  *hash_depth = stored_depth;
  if (flags & 4) *mate_threat |= 1;

  const int bound = (flags & 3) + HASH_EXACT;
  if (stored_depth >= depth) {
    switch (bound) {
      case HASH_EXACT:
        return HASH_EXACT;
      case HASH_LOWER:
        return s >= beta ? (int)HASH_LOWER : (int)PROBE_HIT;
      case HASH_UPPER:
        if (s <= alpha) return HASH_UPPER;
        return s < beta ? (int)PROBE_AVOID_NULL : (int)PROBE_HIT;
      default:
        return PROBE_HIT;
    }
  }
  // More than four plies short: only the move is of use.
  if (stored_depth < depth - 4 * UNITS_PER_PLY) return PROBE_HIT;
  switch (bound) {
    case HASH_UPPER:
      return s < beta ? (int)PROBE_AVOID_NULL : (int)PROBE_HIT;
    case HASH_EXACT:
      return s > alpha ? (int)PROBE_SHALLOW_CUT : (int)PROBE_HIT;
    case HASH_LOWER:
      return s >= beta ? (int)PROBE_SHALLOW_CUT : (int)PROBE_HIT;
    default:
      return PROBE_HIT;
  }
}

void prefetch_main_hash(int side, u64 key) {
  uint32_t index = 0;
  const HashEntry* table = find_bucket(side, key, &index);
  // A bucket is the aligned group of four around the index: one cache line.
  if (table) __builtin_prefetch(&table[index & ~(uint32_t)(HASH_BUCKET_SIZE - 1)]);
}

