// vorn_verify.cpp - checks table files against the engine's own move rules:
// every checked entry must equal the best of its children's values (a mate
// or stalemate when there is no move). Checked on all entries, this proves
// the distances exact; a stride checks every n-th entry. A bench tool, too
// slow for every test run on the four-men tables.
//
//   vorn_verify DIR [STRIDE [NAME...]]

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "board/attacks.h"
#include "board/movegen.h"
#include "board/position.h"
#include "eval/pcsq.h"
#include "vorn_engine_bridge.h"
#include "vorn_store.h"
#include "vorn_table.h"

using namespace vorn;

// Checks entries first, first + step, ... of one table; returns the errors.
static long check_part(const TableSet& set, int id, uint32_t first, uint32_t step, long* checked,
                       long* unreachable) {
  SearchBlock* b = new SearchBlock();
  init_search_block(b);
  long errors = 0;
  const Table& t = table(id);
  for (int stm = 0; stm < 2; ++stm)
    for (uint32_t index = first; index < t.size; index += step) {
      int stored = set.values[id][stm][index];
      Pos p;
      if (!decode(id, index, stm, &p) || stored == VALUE_BROKEN) continue;
      std::string fen = vorn_fen(p);
      // Positions no game reaches (a double check by two knights, say) are
      // in the tables but not in the engine's world.
      if (fen_error(fen.c_str()) || !set_fen(b, fen.c_str())) {
        ++*unreachable;
        continue;
      }
      // A child the set lacks gives -1: an error below.
      int expected = value_by_engine_moves(set, b);
      ++*checked;
      if (stored != expected) {
        if (++errors <= 5) printf("%s %s: stored %d, by its moves %d\n", t.name, fen.c_str(), stored, expected);
      }
    }
  for (int sq = 0; sq < 128; sq++) delete b->sq_node[sq];
  delete b;
  return errors;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: vorn_verify DIR [STRIDE [NAME...]]\n");
    return 2;
  }
  init_attack_tables();
  init_pcsq();
  uint32_t stride = argc > 2 ? (uint32_t)atol(argv[2]) : 1;
  if (stride == 0) stride = 1;
  TableSet* set = map_all_tables(argv[1], nullptr);
  long total_errors = 0;
  for (int id = 0; id < TABLE_COUNT; ++id) {
    bool wanted = argc <= 3;
    for (int k = 3; k < argc; ++k) wanted = wanted || table(id).name == std::string(argv[k]);
    if (!wanted || !set->values[id][0]) continue;
    // Three threads share the entries of a table.
    const unsigned threads = 3;
    std::vector<long> errors(threads, 0), checked(threads, 0), unreachable(threads, 0);
    std::vector<std::thread> workers;
    for (unsigned k = 0; k < threads; ++k)
      workers.emplace_back([&, k] {
        errors[k] = check_part(*set, id, k * stride, threads * stride, &checked[k], &unreachable[k]);
      });
    for (std::thread& w : workers) w.join();
    long e = 0, c = 0, u = 0;
    for (unsigned k = 0; k < threads; ++k) e += errors[k], c += checked[k], u += unreachable[k];
    printf("%-5s checked %10ld  unreachable %8ld  errors %ld\n", table(id).name, c, u, e);
    fflush(stdout);
    total_errors += e;
  }
  printf("errors %ld\n", total_errors);
  return total_errors ? 1 : 0;
}
