// The speed of the node search at one thread (run by bench/search_bench.sh;
// disabled in the ordinary test run, and it asserts nothing about time).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "search_helpers.h"

namespace {

struct BenchPosition {
  const char* name;
  const char* fen;
};

const BenchPosition bench_positions[] = {
    {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
    {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"},
    {"middlegame", "r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQ1RK1 w - - 0 1"},
    {"wac002", "8/7p/5k2/5p2/p1p2P2/Pr1pPK2/1P1R3P/8 b - - 0 1"},
    {"wac003", "5rk1/1ppb3p/p1pb4/6q1/3P1p1r/2P1R2P/PP1BQ1P1/5RKN w - - 0 1"},
    {"endgame", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"},
};

// The DISABLED_ prefix keeps gtest from running this test unless disabled tests are asked for. It
// prints a table and checks nothing.
TEST(SearchBench, DISABLED_NodesPerSecond) {
  const char* depth_text = getenv("KELVARO_BENCH_DEPTH");
  // The depth comes from KELVARO_BENCH_DEPTH and defaults to 8. atoi gives 0 on text that is not a
  // number, and then no iteration runs and the score is 0.
  const int depth = depth_text ? atoi(depth_text) : 8;
  unsigned long long total_nodes = 0;
  double total_seconds = 0;
  printf("%-12s %5s %12s %10s %10s %7s\n", "position", "depth", "nodes", "ms", "nps", "score");
  for (const BenchPosition& p : bench_positions) {
    BlockPtr b = block_at(p.fen);
    const auto start = std::chrono::steady_clock::now();
    // search_to_depth resets the block's counters first, so b->nodes holds this position's count
    // alone.
    const int score = search_to_depth(b.get(), depth);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    total_nodes += b->nodes;
    total_seconds += seconds;
    printf("%-12s %5d %12llu %10.0f %10.0f %7d\n", p.name, depth, (unsigned long long)b->nodes, seconds * 1000,
           b->nodes / (seconds > 0 ? seconds : 1e-9), score);
  }
  printf("%-12s %5s %12llu %10.0f %10.0f\n", "total", "", total_nodes, total_seconds * 1000,
         total_nodes / (total_seconds > 0 ? total_seconds : 1e-9));
}

}  // namespace
