// commands_eval_test.cpp - "score" and "runeval" through the interpreter:
// the static and bitbase score lines, the EPD runner's header and result
// lines, its handling of missing files, empty, unterminated and over-long
// lines, the start position afterwards, and the colour-symmetry check over
// two whole EPD files.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "driver/commands.h"
#include "driver/startup.h"
#include "eval/bitbase.h"
#include "eval/evaluation.h"
#include "search/records.h"
#include "command_lines.h"
#include "test_blocks.h"

namespace {

const char START_FEN[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const std::string STARS = "******************************************\n";

int count_of_text(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// Lines of the form "*N* value".
int result_lines(const std::string& out) {
  int count = 0;
  size_t at = 0;
  while (at < out.size()) {
    size_t end = out.find('\n', at);
    if (end == std::string::npos) end = out.size();
    std::string line = out.substr(at, end - at);
    int n = 0, v = 0;
    char tail = 0;
    if (sscanf(line.c_str(), "*%d* %d%c", &n, &v, &tail) == 2) {
      ++count;
    } else if (line.find_first_not_of('*') != std::string::npos) {
      ADD_FAILURE() << "unexpected line: " << line;
    }
    at = end + 1;
  }
  return count;
}

// The evaluation of a FEN from the mover's view, in a block of its own.
int value_of(const char* fen) {
  BlockPtr b = block_at(fen);
  return evaluate_full(b.get());
}

class EvalCommands : public testing::Test {
 protected:
  void SetUp() override {
    new_block();  // builds the tables once
    ensure_main_record();
    set_start_position(&game_block);
    engine_side = NO_SIDE;
    analysis_mode = 0;
    game_result = 0;
    pv_style = 0;
  }
  // A file in the temporary directory with the given bytes.
  std::string temp_file(const std::string& bytes) {
    char name[] = "/tmp/kelvaro_epd_XXXXXX";
    int fd = mkstemp(name);
    EXPECT_GE(fd, 0);
    FILE* f = fdopen(fd, "w");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    files_.push_back(name);
    return name;
  }
  void TearDown() override {
    for (const std::string& f : files_) remove(f.c_str());
  }
  std::vector<std::string> files_;
};

TEST_F(EvalCommands, ScorePrintsTheStaticValueOfTheGamePosition) {
  EXPECT_EQ(output_of("score"), "score = 0\n");
  const char* fen = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 2 3";
  ASSERT_TRUE(set_fen(&game_block, fen));
  EXPECT_EQ(output_of("score"), "score = " + std::to_string(value_of(fen)) + "\n");
}

// Five men or fewer go to the bitbases only when a library answers.
TEST_F(EvalCommands, ScoreWithFewMenAndNoLibraryPrintsTheStaticValue) {
  vorn_available = 0;
  probe_vorn_fn = nullptr;
  const char* fen = "k7/8/8/4P3/8/8/8/4K3 w - - 0 1";
  ASSERT_TRUE(set_fen(&game_block, fen));
  EXPECT_EQ(output_of("score"), "score = " + std::to_string(value_of(fen)) + "\n");
}

#ifdef KELVARO_FAKE_VORN_DIR
TEST_F(EvalCommands, ScoreWithFewMenAndALibraryPrintsTheBitbaseAnswer) {
  testing::internal::CaptureStdout();
  int loaded = load_vorn(KELVARO_FAKE_VORN_DIR, 1 << 20);
  testing::internal::GetCapturedStdout();
  remove("vorn_loaded.txt");
  ASSERT_EQ(loaded, 1);
  vorn_available = 1;
  ASSERT_TRUE(set_fen(&game_block, "k7/8/8/4P3/8/8/8/4K3 w - - 0 1"));
  EXPECT_EQ(output_of("score"), "bitbase_score = 99999\n");
  // Six men are always evaluated.
  ASSERT_TRUE(set_fen(&game_block, "k7/p7/8/4P3/8/8/P7/4K1N1 w - - 0 1"));
  EXPECT_EQ(output_of("score").rfind("score = ", 0), 0u);
  vorn_available = 0;
  probe_vorn_fn = nullptr;
}
#endif

TEST_F(EvalCommands, RunevalPrintsOneResultPerLineAndResetsTheGame) {
  ASSERT_TRUE(set_fen(&game_block, "k7/8/8/4P3/8/8/8/4K3 w - - 0 1"));
  std::string out = output_of(std::string("runeval ") + KELVARO_TEST_DATA + "/eval_three.epd");
  std::string expected = STARS + "*1* 0\n" + "*2* " +
                         std::to_string(value_of("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -")) +
                         "\n" + "*3* " + std::to_string(value_of("k7/8/8/4P3/8/8/8/4K3 b - -")) + "\n";
  EXPECT_EQ(out, expected);
  EXPECT_EQ(fen_of(&game_block), START_FEN);
}

TEST_F(EvalCommands, RunevalHeaderInTheTableStyle) {
  pv_style = 1;
  std::string out = output_of(std::string("runeval ") + KELVARO_TEST_DATA + "/eval_three.epd");
  EXPECT_EQ(out.rfind("\n\t\tNodes     Time      NPS      splits     bad\n"
                      "\t\t=====     ====      ===      ======     ===\n*1* 0\n",
                      0),
            0u);
}

TEST_F(EvalCommands, AMissingFileIsReportedAndTheListGoesOn) {
  const char* fen = "k7/8/8/4P3/8/8/8/4K3 w - - 0 1";
  ASSERT_TRUE(set_fen(&game_block, fen));
  EXPECT_EQ(output_of("runeval /nonexistent/kelvaro.epd name you"), "epd file not found!\nHello you!\n");
  EXPECT_EQ(fen_of(&game_block), fen);
}

// An empty line is no position; a last line without a line end keeps its
// last character (here the en-passant square's rank); an over-long line is
// read as far as it fits and its rest is not a line of its own.
TEST_F(EvalCommands, RunevalLineEdges) {
  const std::string ep = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3";
  const std::string long_line = std::string(START_FEN) + " " + std::string(300, 'x');
  std::string name = temp_file("\n" + long_line + "\n\r\n" + ep);
  std::string out = output_of("runeval " + name);
  EXPECT_EQ(out, STARS + "*2* 0\n*4* " + std::to_string(value_of((ep + " 0 1").c_str())) + "\n");
  EXPECT_EQ(fen_of(&game_block), START_FEN);
}

// The evaluation's main invariant over two whole files: a position and
// its colour-reversed copy score the same for the side to move.
TEST_F(EvalCommands, RunevalFindsNoAsymmetryInTheTestSuites) {
  struct Suite {
    const char* file;
    int lines;
  } suites[] = {{"/wac.epd", 299}, {"/perft_standard.epd", 128}};
  for (const Suite& s : suites) {
    std::string out = output_of(std::string("runeval ") + KELVARO_TEST_DATA + s.file);
    EXPECT_EQ(count_of_text(out, "WRONG RESULT"), 0) << s.file;
    EXPECT_EQ(result_lines(out), s.lines) << s.file;
    EXPECT_NE(out.find("\n*" + std::to_string(s.lines) + "* "), std::string::npos) << s.file;
  }
  EXPECT_EQ(fen_of(&game_block), START_FEN);
}

}  // namespace
