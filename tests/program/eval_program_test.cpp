// eval_program_test.cpp - "score" and "runeval" in the real program: the
// evaluation runs on the tables the program sets up, and the EPD runner
// leaves the game at the start position for the commands after it.

#include <gtest/gtest.h>

#include <string>

#include "harness.h"

namespace {

TEST(EvalProgram, ScoreAndRunevalAnswerAndTheGameStartsAfresh) {
  EngineOptions options;
  options.input = std::string("score\nsetboard k7/8/8/4P3/8/8/8/4K3 w - -\nruneval ") + KELVARO_TEST_DATA +
                  "/eval_three.epd\nruneval missing.epd\nscore\nd\n";
  EngineResult run = run_engine_program(options);
  EXPECT_EQ(run.exit_status, 0);
  std::string out = answers(run.output);
  EXPECT_EQ(out.rfind("score = 0\n******************************************\n*1* 0\n*2* ", 0), 0u) << out;
  EXPECT_NE(out.find("\n*3* "), std::string::npos) << out;
  EXPECT_EQ(out.find("WRONG"), std::string::npos) << out;
  EXPECT_NE(out.find("epd file not found!\nscore = 0\n"), std::string::npos) << out;
  EXPECT_NE(out.find("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n"), std::string::npos) << out;
}

}  // namespace
