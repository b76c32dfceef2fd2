// eval_bench.cpp - evaluation speed: every position of an EPD file is set
// up and evaluated many times with the full evaluation (the evaluation
// hash is not asked, as after clearing it; the pawn hash works as in a
// search), and a perft of the start position runs in the same process, so
// the two speeds can be read side by side.
//
// usage: eval_bench EPD_FILE [ROUNDS] [PERFT_DEPTH]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/position.h"
#include "board/rules.h"
#include "eval/evaluation.h"
#include "search/records.h"
#include "eval/pcsq.h"
#include "search/records.h"

namespace {

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The first four words of each line.
std::vector<std::string> read_fens(const char* path) {
  std::vector<std::string> fens;
  FILE* f = fopen(path, "r");
  if (!f) return fens;
  char line[1024];
  while (fgets(line, sizeof line, f)) {
    std::string fen;
    int words = 0;
    for (char* w = strtok(line, " \t\r\n"); w && words < 4; w = strtok(nullptr, " \t\r\n"), words++) {
      fen += w;
      fen += ' ';
    }
    if (words == 4) fens.push_back(fen);
  }
  fclose(f);
  return fens;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s EPD_FILE [ROUNDS] [PERFT_DEPTH]\n", argv[0]);
    return 2;
  }
  const int rounds = argc > 2 ? atoi(argv[2]) : 5000;
  const int depth = argc > 3 ? atoi(argv[3]) : 5;
  init_attack_tables();
  init_pcsq();
  create_main_thread_record();

  std::vector<std::string> fens = read_fens(argv[1]);
  if (fens.empty()) {
    fprintf(stderr, "no positions in %s\n", argv[1]);
    return 1;
  }
  SearchBlock* b = &thread_records[0]->blocks[0];
  std::vector<SearchBlock*> blocks;
  for (const std::string& fen : fens) {
    SearchBlock* p = new SearchBlock();
    init_search_block(p);
    if (set_fen(p, fen.c_str())) blocks.push_back(p);
  }

  long long evaluations = 0, checksum = 0;
  auto t0 = std::chrono::steady_clock::now();
  for (int r = 0; r < rounds; r++) {
    for (SearchBlock* p : blocks) {
      checksum += evaluate_full(p);
      evaluations++;
    }
  }
  double eval_seconds = seconds_since(t0);

  set_start_position(b);
  t0 = std::chrono::steady_clock::now();
  u64 nodes = perft(b, depth);
  double perft_seconds = seconds_since(t0);
  printf("\n");  // after perft's dots, one per root move

  printf("positions %zu, rounds %d (checksum %lld)\n", blocks.size(), rounds, checksum);
  printf("evaluate_full: %lld evaluations in %.2f s = %.0f evaluations/s\n", evaluations, eval_seconds,
         evaluations / eval_seconds);
  printf("perft %d of the start position: %llu nodes in %.2f s = %.0f nodes/s\n", depth,
         (unsigned long long)nodes, perft_seconds, nodes / perft_seconds);
  printf("evaluations per perft node time: %.2f\n", (evaluations / eval_seconds) / (nodes / perft_seconds));
  return 0;
}
