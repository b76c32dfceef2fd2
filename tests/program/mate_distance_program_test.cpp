// Mates from the outside: the real program, given a position with a forced
// mate in 1 to 5 moves and a depth limit that suffices, prints the mate
// score 10000 - 2n in its last thinking line and plays the mating line.
#include <gtest/gtest.h>

#include <regex>

#include "harness.h"

namespace {

struct MateCase {
  const char* fen;
  int moves;
  const char* first;  // the move played
};

// Verified with stockfish ("go depth 20" shows "score mate N"); most are
// from the WAC suite.
const MateCase cases[] = {
    {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", 1, "d1d8"},
    {"k7/8/2K5/8/8/8/8/1R6 w - - 0 1", 2, "c6c7"},
    {"5k2/6pp/p1qN4/1p1p4/3P4/2PKP2Q/PP3r2/3R4 b - - 0 1", 2, nullptr},
    {"k4r2/1R4pb/1pQp1n1p/3P4/5p1P/3P2P1/r1q1R2K/8 w - - 0 1", 3, nullptr},
    {"r3r2k/2R3pp/pp1q1p2/8/3P3R/7P/PP3PP1/3Q2K1 w - - 0 1", 4, "h4h7"},
    {"3q1rk1/p4pp1/2pb3p/3p4/6Pr/1PNQ4/P1PB1PP1/4RRK1 b - - 0 1", 5, "d6h2"},
};

TEST(MateDistance, PrintedScoreIsTenThousandLessTwiceTheMoves) {
  const std::regex thinking(R"((\d+) (-?\d+) \d+ \d+  (\S.*))");
  for (const MateCase& c : cases) {
    EngineOptions options;
    options.ini = "# mates\n";
    options.input = std::string("new\nforce\nsetboard ") + c.fen + "\nsd " + std::to_string(2 * c.moves + 1) +
                    "\ngo\n";
    EngineResult run = run_engine_program(options);
    ASSERT_FALSE(run.timed_out) << c.fen;
    std::string last_score, last_move;
    for (const std::string& line : split_lines(run.output)) {
      std::smatch m;
      if (std::regex_match(line, m, thinking)) last_score = m[2];
      if (line.compare(0, 5, "move ") == 0) last_move = line.substr(5);
    }
    EXPECT_EQ(last_score, std::to_string(10000 - 2 * c.moves)) << c.fen << "\n" << run.output;
    if (c.first) {
      EXPECT_EQ(last_move, c.first) << c.fen;
    }
    // No thinking line ever claims a quicker mate than there is.
    for (const std::string& line : split_lines(run.output)) {
      std::smatch m;
      if (std::regex_match(line, m, thinking)) {
        EXPECT_LE(std::stoi(m[2]), 10000 - 2 * c.moves) << c.fen << ": " << line;
      }
    }
  }
}

}  // namespace
