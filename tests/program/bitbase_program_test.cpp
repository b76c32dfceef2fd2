// bitbase_program_test.cpp - the real program with the project's own
// bitbase library in its vorn/ folder, as ./run.sh sets it up: loading,
// mates through the tables at their true distance, and a lost or drawn
// root played at once.

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

#include "harness.h"

namespace {

// A folder with the library and the named tables, made by the generator
// once per test (a fraction of a second for KQK and KRK) and copied into
// each run's own folder.
bool make_bitbase_folder(TestDir* folder, const std::string& tables) {
  if (!make_test_dir(folder, EngineOptions())) return false;
  std::string setup = "cp '" KELVARO_VORN_LIBRARY "' '" + folder->path + "/vornso.so' && '" KELVARO_VORN_TOOL
                      "' generate '" + folder->path + "' " + tables + " 2>/dev/null";
  return system(setup.c_str()) == 0;
}

// A run whose vorn/ folder is a copy of folder, loaded as the ini says.
EngineOptions with_bitbases(const TestDir& folder) {
  EngineOptions options;
  options.ini = "vorn_path ./vorn\nvorn_load_type 1\n";
  const std::string source = folder.path;
  options.prepare = [source](const std::string& dir) {
    std::string copy = "mkdir '" + dir + "/vorn' && cp '" + source + "'/*.so '" + source + "'/*.vbb '" + dir + "/vorn/'";
    EXPECT_EQ(system(copy.c_str()), 0);
  };
  return options;
}

const std::regex thinking_line(R"((\d+) (-?\d+) \d+ \d+  (\S.*))");

}  // namespace

TEST(BitbaseLibraryProgram, TheEngineLoadsTheOwnLibraryFromItsVornFolder) {
  TestDir folder;
  ASSERT_TRUE(make_bitbase_folder(&folder, "KRK"));
  EngineOptions options = with_bitbases(folder);
  options.ini = "vorn_path ./vorn\n";
  options.input = "quit\n";
  EngineResult run = run_engine_program(options);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.output.find("VornProbe not Loaded!"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("loading_time = 0s\n"), std::string::npos) << run.output;
}

// Mates longer than the search depth: the tables supply them at their
// exact distance (stockfish agrees on each), printed as 10000 - 2n.
TEST(BitbaseLibraryProgram, AShallowSearchReportsTheTablesMateAtItsTrueDistance) {
  struct Case {
    const char* fen;
    int moves;
  };
  const Case cases[] = {
      {"8/5k2/8/3K4/8/8/8/7R w - - 0 1", 9},
      {"8/6k1/8/4K3/8/8/8/R7 w - - 0 1", 7},
      {"3k4/8/8/8/8/8/8/2K1Q3 w - - 0 1", 8},
      // The colours the other way round.
      {"7r/8/8/8/3k4/8/5K2/8 b - - 0 1", 9},
  };
  TestDir folder;
  ASSERT_TRUE(make_bitbase_folder(&folder, "KQK KRK"));
  for (const Case& c : cases) {
    EngineOptions options = with_bitbases(folder);
    options.input = std::string("new\nforce\nsetboard ") + c.fen + "\npost\nsd 4\ngo\n";
    EngineResult run = run_engine_program(options);
    ASSERT_FALSE(run.timed_out) << c.fen;
    const std::string mate = std::to_string(10000 - 2 * c.moves);
    std::string last_score;
    for (const std::string& line : split_lines(run.output)) {
      std::smatch m;
      if (!std::regex_match(line, m, thinking_line)) continue;
      last_score = m[2];
      // The tables are exact from the first iteration on.
      EXPECT_EQ(last_score, mate) << c.fen << ": " << line;
    }
    EXPECT_EQ(last_score, mate) << c.fen << "\n" << run.output;
    EXPECT_EQ(run.output.find("vorn_probes = 0\n"), std::string::npos) << run.output;
  }
}

// A root the tables call lost or drawn is decided without a search: the
// best bitbase move is played with one thinking line at depth 1 and score
// 0, and no statistics follow.
TEST(BitbaseLibraryProgram, ALostOrDrawnRootIsPlayedAtOnce) {
  struct Case {
    const char* fen;
    const char* score_line;  // "score" answers from the tables
    const char* move;        // nullptr: any move (all of them draw)
  };
  const Case cases[] = {
      // Lost in 28 plies; Kc4 holds out longest (mated 27 plies later),
      // every other reply sooner.
      {"8/8/8/8/8/1k6/8/R3K3 b - - 0 1", "bitbase_score = -18880\n", "move b3c4\n"},
      // The king in front of the pawn: every legal move draws.
      {"8/8/8/4k3/8/4P3/4K3/8 b - - 0 1", "bitbase_score = 0\n", nullptr},
  };
  TestDir folder;
  ASSERT_TRUE(make_bitbase_folder(&folder, "KRK KPK"));
  for (const Case& c : cases) {
    EngineOptions options = with_bitbases(folder);
    options.input = std::string("new\nforce\nsetboard ") + c.fen + "\nscore\npost\ngo\n";
    EngineResult run = run_engine_program(options);
    ASSERT_FALSE(run.timed_out) << c.fen;
    EXPECT_NE(run.output.find(c.score_line), std::string::npos) << run.output;
    if (c.move) {
      EXPECT_NE(run.output.find(c.move), std::string::npos) << run.output;
    } else {
      EXPECT_NE(run.output.find("move "), std::string::npos) << run.output;
    }
    std::vector<std::string> thinking;
    for (const std::string& line : split_lines(run.output)) {
      if (std::regex_match(line, thinking_line)) thinking.push_back(line);
    }
    ASSERT_EQ(thinking.size(), 1u) << c.fen << "\n" << run.output;
    EXPECT_EQ(thinking[0].compare(0, 4, "1 0 "), 0) << thinking[0];
    EXPECT_EQ(run.output.find("nodes = "), std::string::npos) << run.output;
  }
}
