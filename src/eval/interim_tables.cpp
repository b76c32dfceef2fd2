// interim_tables.cpp - TEMPORARY stand-ins for the hash-table sizes and the
// allocation of the pawn and evaluation hashes, until the hash-table code
// (sizes, allocation, clearing, the transposition table) is merged. Delete
// this file and interim_tables.h then, and the single call marked
// "INTERIM TABLES" at each user.
#include "eval/interim_tables.h"

#include <cstdlib>

#include "eval/hash_tables.h"
#include "search/records.h"

int hash_mask = 255, pawn_hash_mask = 255, eval_hash_mask = 255, hash_age = 0;

void interim_alloc_tables() {
  if (!thread_records[0]) create_main_thread_record();
  ThreadRecord* t = thread_records[0];
  if (!t->pawn_hash_tab)
    t->pawn_hash_tab = static_cast<PawnHashEntry*>(calloc((size_t)pawn_hash_mask + 1, sizeof(PawnHashEntry)));
  if (!t->eval_hash_tab)
    t->eval_hash_tab = static_cast<EvalHashEntry*>(calloc((size_t)eval_hash_mask + 1, sizeof(EvalHashEntry)));
}
