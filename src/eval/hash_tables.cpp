// hash_tables.cpp - the memory of the three per-thread hash tables.
//   table memory ........ map_table, unmap_table, zero_table
//   sizes ............... hash_entries_for_megabytes, the masks
//   one record .......... alloc_main_hash, alloc_pawn_hash, alloc_eval_hash,
//                         alloc_thread_tables, free_hash_tables
//   all records ......... resize_main_hash, resize_pawn_hash, resize_eval_hash
//   clearing ............ clear_hash_tables, clear_main_hash_entries,
//                         clear_pawn_and_eval_hashes
//
// Tables are the system's zeroed memory (platform_map_zeroed): they come from the system zeroed,
// page-aligned (so a four-entry bucket is one cache line), and a failed
// request is an answer rather than the end of the program. Pages are only
// backed once touched, so a large table costs memory as it fills.

#include "eval/hash_tables.h"

#include <atomic>
#include <cstring>

#include "platform/platform.h"

#include "search/records.h"
#include "search/threads.h"

int hash_mask = 255;
int pawn_hash_mask = 255;
int eval_hash_mask = 255;
int hash_age = 0;

// ---------------------------------------------------------------------------
// Table memory

static std::atomic<uint64_t> mapped_bytes{0};

static uint64_t page_bytes() { return (uint64_t)platform_page_bytes(); }

// The first page of a map holds its total length; the table starts on the
// second, so a table pointer alone is enough to unmap or zero it.
static void* map_table(uint64_t bytes) {
  const uint64_t page = page_bytes();
  const uint64_t data = (bytes + page - 1) / page * page;
  const uint64_t total = data + page;
  if (bytes == 0 || total < data || total > (uint64_t)SIZE_MAX) return nullptr;
  // The table itself (past the header page) may start on a large-page
  // boundary: probes land anywhere in it, and large pages spare most of the
  // address translations they would miss.
  char* base = (char*)platform_map_zeroed((size_t)total, (size_t)page);
  if (!base) return nullptr;
  *(uint64_t*)base = total;
  mapped_bytes += total;
  return base + page;
}

static void unmap_table(void* table) {
  if (!table) return;
  char* base = (char*)table - page_bytes();
  const uint64_t total = *(uint64_t*)base;
  platform_unmap(base, (size_t)total);
  mapped_bytes -= total;
}

static void zero_table(void* table) {
  if (!table) return;
  const uint64_t page = page_bytes();
  const uint64_t total = *(uint64_t*)((char*)table - page);
  platform_zero_mapped(table, (size_t)(total - page));
}

uint64_t hash_table_bytes() { return mapped_bytes; }

// ---------------------------------------------------------------------------
// Sizes

uint64_t hash_entries_for_megabytes(uint32_t megabytes, unsigned entry_bytes) {
  const uint64_t entries = ((uint64_t)megabytes << 20) / entry_bytes;
  uint64_t g = 1;
  while (2 * g <= entries) g *= 2;
  return g;
}

namespace {

enum TableKind { MAIN_TABLE = 0, PAWN_TABLE = 1, EVAL_TABLE = 2 };

int* mask_of(TableKind kind) {
  return kind == MAIN_TABLE ? &hash_mask : kind == PAWN_TABLE ? &pawn_hash_mask : &eval_hash_mask;
}

int arrays_of(TableKind kind) { return kind == MAIN_TABLE ? 2 : 1; }

// In the build whose transposition table is record 0's alone, the other
// records hold none (record 0 is the first one made).
bool holds_kind(const ThreadRecord* r, TableKind kind) {
  if (kind != MAIN_TABLE || !PLATFORM_TT_IN_RECORD_ZERO) return true;
  return thread_records[0] == nullptr || thread_records[0] == r;
}

// A transposition array holds at least one whole bucket, so that the scan
// of four entries never leaves it, whatever the mask.
uint64_t array_bytes(TableKind kind, uint64_t entries) {
  switch (kind) {
    case MAIN_TABLE:
      return (entries < HASH_BUCKET_SIZE ? (uint64_t)HASH_BUCKET_SIZE : entries) * sizeof(HashEntry);
    case PAWN_TABLE:
      return entries * sizeof(PawnHashEntry);
    case EVAL_TABLE:
      return entries * sizeof(EvalHashEntry);
  }
  return 0;
}

void* array_of(const ThreadRecord* r, TableKind kind, int i) {
  switch (kind) {
    case MAIN_TABLE:
      return r->hash_tab[i];
    case PAWN_TABLE:
      return r->pawn_hash_tab;
    case EVAL_TABLE:
      return r->eval_hash_tab;
  }
  return nullptr;
}

void set_array(ThreadRecord* r, TableKind kind, int i, void* table) {
  switch (kind) {
    case MAIN_TABLE:
      r->hash_tab[i] = (HashEntry*)table;
      break;
    case PAWN_TABLE:
      r->pawn_hash_tab = (PawnHashEntry*)table;
      break;
    case EVAL_TABLE:
      r->eval_hash_tab = (EvalHashEntry*)table;
      break;
  }
}

bool valid_entry_count(uint64_t entries) {
  return entries >= 1 && entries <= MAX_HASH_ENTRIES && (entries & (entries - 1)) == 0;
}

// New arrays for one record; on failure none is kept.
bool map_record_arrays(TableKind kind, uint64_t entries, void* fresh[2]) {
  fresh[0] = fresh[1] = nullptr;
  for (int i = 0; i < arrays_of(kind); i++) {
    fresh[i] = map_table(array_bytes(kind, entries));
    if (!fresh[i]) {
      unmap_table(fresh[0]);
      fresh[0] = nullptr;
      return false;
    }
  }
  return true;
}

void install_record_arrays(ThreadRecord* r, TableKind kind, void* fresh[2]) {
  for (int i = 0; i < arrays_of(kind); i++) {
    unmap_table(array_of(r, kind, i));
    set_array(r, kind, i, fresh[i]);
  }
}

bool alloc_kind(ThreadRecord* r, TableKind kind, uint64_t entries) {
  if (entries == 0) entries = (uint64_t)*mask_of(kind) + 1;
  if (!valid_entry_count(entries)) return false;
  if (!holds_kind(r, kind)) return true;
  void* fresh[2];
  if (!map_record_arrays(kind, entries, fresh)) return false;
  install_record_arrays(r, kind, fresh);
  *mask_of(kind) = (int)(entries - 1);
  return true;
}

// Every array of every record is had before any old one is let go, so a
// refused size leaves all records as they were and sharing one mask.
bool resize_kind(TableKind kind, uint64_t entries) {
  if (!valid_entry_count(entries)) return false;
  const int count = thread_count;
  void* fresh[MAX_THREADS][2] = {};
  for (int slot = 0; slot < count; slot++) {
    if (!thread_records[slot] || !holds_kind(thread_records[slot], kind)) continue;
    if (!map_record_arrays(kind, entries, fresh[slot])) {
      for (int s = 0; s < slot; s++) {
        unmap_table(fresh[s][0]);
        unmap_table(fresh[s][1]);
      }
      return false;
    }
  }
  for (int slot = 0; slot < count; slot++) {
    if (thread_records[slot] && holds_kind(thread_records[slot], kind)) {
      install_record_arrays(thread_records[slot], kind, fresh[slot]);
    }
  }
  *mask_of(kind) = (int)(entries - 1);
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// One record, all records

bool alloc_main_hash(ThreadRecord* record, uint64_t entries) {
  return alloc_kind(record, MAIN_TABLE, entries);
}
bool alloc_pawn_hash(ThreadRecord* record, uint64_t entries) {
  return alloc_kind(record, PAWN_TABLE, entries);
}
bool alloc_eval_hash(ThreadRecord* record, uint64_t entries) {
  return alloc_kind(record, EVAL_TABLE, entries);
}

bool alloc_thread_tables(ThreadRecord* record) {
  if (alloc_main_hash(record, 0) && alloc_pawn_hash(record, 0) && alloc_eval_hash(record, 0)) {
    return true;
  }
  free_hash_tables(record);
  return false;
}

void free_hash_tables(ThreadRecord* record) {
  for (int i = 0; i < 2; i++) {
    unmap_table(record->hash_tab[i]);
    record->hash_tab[i] = nullptr;
  }
  unmap_table(record->pawn_hash_tab);
  record->pawn_hash_tab = nullptr;
  unmap_table(record->eval_hash_tab);
  record->eval_hash_tab = nullptr;
}

bool resize_main_hash(uint64_t entries) { return resize_kind(MAIN_TABLE, entries); }
bool resize_pawn_hash(uint64_t entries) { return resize_kind(PAWN_TABLE, entries); }
bool resize_eval_hash(uint64_t entries) { return resize_kind(EVAL_TABLE, entries); }

// ---------------------------------------------------------------------------
// Clearing

void clear_pawn_and_eval_hashes() {
  const int count = thread_count;
  for (int slot = 0; slot < count; slot++) {
    ThreadRecord* r = thread_records[slot];
    if (!r) continue;
    zero_table(r->pawn_hash_tab);
    zero_table(r->eval_hash_tab);
  }
}

void clear_hash_tables() {
  const int count = thread_count;
  for (int slot = 0; slot < count; slot++) {
    ThreadRecord* r = thread_records[slot];
    if (!r) continue;
    zero_table(r->hash_tab[0]);
    zero_table(r->hash_tab[1]);
  }
  clear_pawn_and_eval_hashes();
}

void clear_main_hash_entries() {
  const int count = thread_count;
  const uint64_t entries = array_bytes(MAIN_TABLE, (uint64_t)hash_mask + 1) / sizeof(HashEntry);
  for (int slot = 0; slot < count; slot++) {
    ThreadRecord* r = thread_records[slot];
    if (!r) continue;
    for (int side = 0; side < 2; side++) {
      HashEntry* t = r->hash_tab[side];
      if (!t) continue;
      // The key first: a probe between these stores finds no entry rather
      // than an old entry with zeroed fields.
      for (uint64_t i = 0; i < entries; i++) {
        __atomic_store_n(&t[i].key, (uint64_t)0, __ATOMIC_RELAXED);
        __atomic_store_n(&t[i].move, (Move)0, __ATOMIC_RELAXED);
        __atomic_store_n(&t[i].score, (int16_t)0, __ATOMIC_RELAXED);
        __atomic_store_n(&t[i].depth, (uint8_t)0, __ATOMIC_RELAXED);
        __atomic_store_n(&t[i].flags, (uint8_t)0, __ATOMIC_RELAXED);
      }
    }
  }
}
