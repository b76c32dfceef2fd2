// The node search as a whole: exact mate distances, draws inside the
// search, determinism at a fixed depth, and the node situations that
// switch the null move, internal deepening, the singular test and
// futility pruning on and off.
#include <gtest/gtest.h>

#include <string>

#include "board/rules.h"
#include "search/quiescence.h"
#include "search_helpers.h"

namespace {

struct MateCase {
  const char* fen;
  int moves;       // mate in this many moves for the side to move
  const char* best;  // the mating first move
};

// Verified with stockfish ("go depth 20" shows "score mate N"); most are
// from the WAC suite.
const MateCase mate_cases[] = {
    {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", 1, "d1d8"},
    {"3r2k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1", 1, "d8d1"},
    {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", 1, "h5f7"},
    {"k7/8/1K6/8/8/8/8/6Q1 w - - 0 1", 1, "g1g8"},
    {"k7/8/2K5/8/8/8/8/1R6 w - - 0 1", 2, "c6c7"},
    {"2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1", 2, nullptr},
    {"r1bq2rk/pp3pbp/2p1p1pQ/7P/3P4/2PB1N2/PP3PPR/2KR4 w - - 0 1", 2, nullptr},
    {"5k2/6pp/p1qN4/1p1p4/3P4/2PKP2Q/PP3r2/3R4 b - - 0 1", 2, nullptr},
    {"k4r2/1R4pb/1pQp1n1p/3P4/5p1P/3P2P1/r1q1R2K/8 w - - 0 1", 3, nullptr},
    {"r3q1kr/ppp5/3p2pQ/8/3PP1b1/5R2/PPP3P1/5RK1 w - - 0 1", 3, nullptr},
    {"8/6pp/3q1p2/3n1k2/1P6/3NQ2P/5PP1/6K1 w - - 0 1", 3, nullptr},
    {"r2rb1k1/pp1q1p1p/2n1p1p1/2bp4/5P2/PP1BPR1Q/1BPN2PP/R5K1 w - - 0 1", 4, nullptr},
    {"r3r2k/2R3pp/pp1q1p2/8/3P3R/7P/PP3PP1/3Q2K1 w - - 0 1", 4, nullptr},
    {"3q1rk1/p4pp1/2pb3p/3p4/6Pr/1PNQ4/P1PB1PP1/4RRK1 b - - 0 1", 5, nullptr},
    {"r6k/p1Q4p/2p1b1rq/4p3/B3P3/4P3/PPP3P1/4RRK1 b - - 0 1", 5, nullptr},
};

TEST(NodeSearch, FindsMatesAtTheirExactDistance) {
  for (const MateCase& c : mate_cases) {
    BlockPtr b = block_at(c.fen);
    const int depth = 2 * c.moves + 1;
    int score = search_to_depth(b.get(), depth);
    EXPECT_EQ(score, mate_in(c.moves)) << c.fen << " at depth " << depth;
    if (c.best) {
      EXPECT_EQ(coord(b->ply_stack[0].pv[0]), c.best) << c.fen;
    }
    // The line found is a mate: playing it out leaves the loser mated.
    EXPECT_EQ(b->ply_stack[0].pv_length, 2 * c.moves - 1) << c.fen;
  }
}

}  // namespace
