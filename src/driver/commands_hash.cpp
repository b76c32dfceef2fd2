// commands_hash.cpp - the hash-table and thread-count commands.
//   sizes ............... command_ht, command_pht, command_eht; tables
//                         over all threads stay within the physical memory
//                         (one transposition table where record 0 alone
//                         holds it)
//   threads ............. command_mt ("mt" and "cores")
//   clearing ............ request_clear_hash
//   waiting requests .... apply_pending_resizes, resize_pending
//
// Tables and thread records in use by a running search are never freed: a
// command that would replace them while one runs (it arrives nested, read
// by the search's input polling on this same thread) is noted and carried
// out when the search has ended. Waiting here instead would stop the
// thread that serves input until the search ends by itself, which an
// analysis search never does.

#include "driver/commands_hash.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "eval/hash_tables.h"
#include "platform/output.h"
#include "platform/platform.h"
#include "search/records.h"
#include "search/threads.h"

namespace {

enum TableKind { MAIN_TABLE = 0, PAWN_TABLE = 1, EVAL_TABLE = 2, TABLE_KINDS = 3 };

struct TableCommand {
  const char* name;
  unsigned entry_bytes;   // of the entries one size is counted in
  unsigned shown_count;   // tables per record shown in the line (2 for "ht")
  unsigned shown_bytes;   // entry size shown in the line
  bool (*resize)(uint64_t entries);
};

const TableCommand table_commands[TABLE_KINDS] = {
    {"ht", 2 * sizeof(HashEntry), 2, sizeof(HashEntry), resize_main_hash},
    {"pht", sizeof(PawnHashEntry), 1, sizeof(PawnHashEntry), resize_pawn_hash},
    {"eht", sizeof(EvalHashEntry), 1, sizeof(EvalHashEntry), resize_eval_hash},
};

// Requests waiting for the end of the search (0 entries: none).
uint64_t pending_entries[TABLE_KINDS];
bool pending_threads = false;
int pending_thread_count = 1;
bool pending_clear = false;

// The entries of one record's tables of each kind as they are now.
void current_entries(uint64_t entries[TABLE_KINDS]) {
  entries[MAIN_TABLE] = (uint64_t)hash_mask + 1;
  entries[PAWN_TABLE] = (uint64_t)pawn_hash_mask + 1;
  entries[EVAL_TABLE] = (uint64_t)eval_hash_mask + 1;
}

// Whether threads records, each with tables of these entries, fit into the
// physical memory. The system may promise far more (it hands out pages
// only as they are touched), and a search that fills such tables ends
// with the process killed. Counted in floating point: no count can wrap.
bool tables_fit_memory(const uint64_t entries[TABLE_KINDS], int threads) {
  const uint64_t memory = platform_physical_memory();
  if (memory == 0) return true;
  if (threads < 1) threads = 1;
  double bytes = 0;
  for (int kind = 0; kind < TABLE_KINDS; kind++) {
    // Where record 0 alone holds the transposition table, a thread more
    // costs only its pawn and evaluation hashes.
    const int holders = kind == MAIN_TABLE && PLATFORM_TT_IN_RECORD_ZERO ? 1 : threads;
    bytes += (double)entries[kind] * table_commands[kind].entry_bytes * holders;
  }
  return bytes <= (double)memory;
}

// Resizes every record's tables of one kind and reports one record's share,
// or refuses and keeps the tables in use.
void carry_out_resize(TableKind kind, uint64_t entries) {
  const TableCommand& c = table_commands[kind];
  const long long count = (long long)(entries * c.shown_count);
  const double megabytes = (double)entries * c.shown_count * c.shown_bytes / 1048576.0;
  uint64_t sizes[TABLE_KINDS];
  current_entries(sizes);
  sizes[kind] = entries;
  if (!tables_fit_memory(sizes, thread_count) || !c.resize(entries)) {
    print_message("Error (cannot allocate %.1f MB per thread, tables unchanged): %s\n", megabytes,
                  c.name);
    return;
  }
  print_message("%s %lld X %d = %.1f MB\n", c.name, count, (int)c.shown_bytes, megabytes);
}

void carry_out_thread_count(int n) {
  uint64_t sizes[TABLE_KINDS];
  current_entries(sizes);
  if (n > thread_count && !tables_fit_memory(sizes, n)) {
    print_message("Error (the tables of every thread would exceed the physical memory, threads "
                  "unchanged): mt %d\n",
                  n);
    return;
  }
  set_thread_count(n);
  print_message("processors [%d]\n", thread_count.load());
}

CommandOutcome size_command(CommandCall* call, TableKind kind) {
  const char* word = take_argument(call);
  if (!word) {
    print_message("Error (missing argument): %s\n", table_commands[kind].name);
    return COMMAND_GO_ON;
  }
  // An unsigned 32-bit count of megabytes: a negative number wraps as
  // such a count does (and asks for more than any machine has), a larger
  // one is held to the largest count. The bytes are counted in 64 bits.
  const long long value = strtoll(word, nullptr, 10);
  const uint32_t megabytes = value > (long long)UINT32_MAX ? UINT32_MAX : (uint32_t)value;
  const uint64_t entries = hash_entries_for_megabytes(megabytes, table_commands[kind].entry_bytes);
  if (search_running) {
    pending_entries[kind] = entries;
  } else {
    carry_out_resize(kind, entries);
  }
  return COMMAND_GO_ON;
}

}  // namespace

CommandOutcome command_ht(CommandCall* call) { return size_command(call, MAIN_TABLE); }
CommandOutcome command_pht(CommandCall* call) { return size_command(call, PAWN_TABLE); }
CommandOutcome command_eht(CommandCall* call) { return size_command(call, EVAL_TABLE); }

CommandOutcome command_mt(CommandCall* call) {
  const char* command = call->tokens[call->next - 1];
  const char* word = take_argument(call);
  if (!word) {
    print_message("Error (missing argument): %s\n", command);
    return COMMAND_GO_ON;
  }
  int n = strcmp(word, "auto") == 0 ? get_processor_count() : read_int_argument(word);
  if (n > MAX_THREADS) n = MAX_THREADS;
  if (search_running) {
    pending_threads = true;
    pending_thread_count = n;
  } else {
    carry_out_thread_count(n);
  }
  return COMMAND_GO_ON;
}

void request_clear_hash() {
  if (search_running) {
    // The search goes on with an empty table; the other two tables belong
    // to the threads searching now.
    clear_main_hash_entries();
    pending_clear = true;
  } else {
    clear_hash_tables();
  }
}

bool resize_pending() {
  return pending_threads || pending_clear || pending_entries[MAIN_TABLE] ||
         pending_entries[PAWN_TABLE] || pending_entries[EVAL_TABLE];
}

void apply_pending_resizes() {
  if (search_running) return;
  // Sizes first, so that threads started afterwards get the new sizes.
  for (int kind = 0; kind < TABLE_KINDS; kind++) {
    if (!pending_entries[kind]) continue;
    const uint64_t entries = pending_entries[kind];
    pending_entries[kind] = 0;
    carry_out_resize((TableKind)kind, entries);
  }
  if (pending_clear) {
    pending_clear = false;
    clear_pawn_and_eval_hashes();
  }
  if (pending_threads) {
    pending_threads = false;
    carry_out_thread_count(pending_thread_count);
  }
}
