// Game rules: the search's draw test, the game result lines, and perft
// against the published move-tree counts.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/notation.h"
#include "board/position.h"
#include "board/rules.h"
#include "eval/pcsq.h"
#include "test_blocks.h"

namespace {

// Plays space-separated coordinate moves in order. Each word is completed against the position as
// it stands before it is made, so the text must follow the game move by move. The first word that
// does not complete to a legal move stops the helper and names the word; the gtest ASSERT only
// returns from this function, so the calling test goes on.
void play(SearchBlock* b, const char* moves) {
  std::istringstream in(moves);
  std::string word;
  while (in >> word) {
    Move m;
    coord_to_move(&m, word.c_str());
    ASSERT_TRUE(complete_user_move(b, &m)) << word;
    make_move(b, m);
  }
}

// Returns whatever check_game_result printed with printing switched on, and passes the result code
// back through code; an empty string means nothing was written.
std::string result_line(SearchBlock* b, int* code) {
  // Capture has to start before the call, or the line it prints would reach the real stdout and be
  // lost to the test.
  testing::internal::CaptureStdout();
  *code = check_game_result(b, true);
  return testing::internal::GetCapturedStdout();
}

}  // namespace

// Each case is checked twice: with printing on, for the exact line and its code, and then
// silently, where the same code must come back with no output.
TEST(GameResult, LinesAndCodes) {
  struct Case { const char* fen; int code; const char* line; } cases[] = {
      {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", RESULT_BLACK_WINS, "0-1 {Black mates}\n"},
      {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", RESULT_WHITE_WINS, "1-0 {White mates}\n"},
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", RESULT_DRAW, "1/2-1/2 {Stalemate}\n"},
      // The missing move decides before the fifty-move rule.
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 120 80", RESULT_DRAW, "1/2-1/2 {Stalemate}\n"},
      {"7k/8/6K1/8/8/8/8/R7 b - - 100 80", RESULT_DRAW, "1/2-1/2 {Draw by fifty move rule}\n"},
      // Mate on the hundredth half-move is mate.
      {"7k/6Q1/6K1/8/8/8/8/8 b - - 100 80", RESULT_WHITE_WINS, "1-0 {White mates}\n"},
      {"7k/8/6K1/8/8/8/8/8 w - - 0 1", RESULT_DRAW, "1/2-1/2 {Draw by insufficent material}\n"},
      {"7k/8/6K1/8/8/8/8/6B1 w - - 0 1", RESULT_DRAW, "1/2-1/2 {Draw by insufficent material}\n"},
      {"7k/8/6K1/8/8/8/8/6N1 b - - 0 1", RESULT_DRAW, "1/2-1/2 {Draw by insufficent material}\n"},
      {"7k/8/6K1/8/8/8/8/5NN1 w - - 0 1", RESULT_NONE, ""},
      {"7k/8/6K1/8/8/8/8/5nB1 w - - 0 1", RESULT_NONE, ""},
      {"7k/8/6K1/8/8/8/P7/8 w - - 0 1", RESULT_NONE, ""},
  };
  // One block serves every case; set_fen replaces its position each time, so no state from an
  // earlier case is expected to carry over.
  BlockPtr block = new_block();
  SearchBlock* b = block.get();
  for (const auto& c : cases) {
    ASSERT_TRUE(set_fen(b, c.fen)) << c.fen;
    int code;
    EXPECT_EQ(result_line(b, &code), c.line) << c.fen;
    EXPECT_EQ(code, c.code) << c.fen;
    testing::internal::CaptureStdout();
    EXPECT_EQ(check_game_result(b, false), c.code);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  }
}

// The start position seen a second time already counts as a draw for is_draw, the search's test.
// check_game_result stays silent and returns RESULT_NONE until the third occurrence.
TEST(GameResult, RepetitionCountsForBothRules) {
  BlockPtr block = new_block();
  SearchBlock* b = block.get();
  set_start_position(b);
  play(b, "g1f3 g8f6 f3g1 f6g8");  // start position, second time
  EXPECT_TRUE(is_draw(b));
  int code;
  EXPECT_EQ(result_line(b, &code), "");
  EXPECT_EQ(code, RESULT_NONE);
  play(b, "g1f3 g8f6 f3g1 f6g8");  // third time
  EXPECT_EQ(result_line(b, &code), "1/2-1/2 {Draw by repetition}\n");
  EXPECT_EQ(code, RESULT_DRAW);

  // A pawn move resets the window: nothing before it counts.
  play(b, "e2e3");
  // After a pawn move the position is new, so nothing played before it can repeat.
  EXPECT_FALSE(is_draw(b));
  // These four knight moves bring back the position after e2e3, with Black to move. That second
  // occurrence is enough for is_draw.
  play(b, "g8f6 g1f3 f6g8 f3g1");
  EXPECT_TRUE(is_draw(b));
}

TEST(GameResult, RepetitionAndFiftyTogetherGiveTheRepetitionLine) {
  BlockPtr block = new_block();
  SearchBlock* b = block.get();
  // The eight quiet moves take the counter from 96 to 104, past the fifty-move limit, and the
  // starting position occurs for the third time. The repetition line is the one printed.
  ASSERT_TRUE(set_fen(b, "7k/8/6K1/8/8/8/8/R7 w - - 96 80"));
  play(b, "a1a2 h8g8 a2a1 g8h8 a1a2 h8g8 a2a1 g8h8");
  int code;
  EXPECT_EQ(result_line(b, &code), "1/2-1/2 {Draw by repetition}\n");
}

TEST(GameResult, SetUpHistoryIsNeverScanned) {
  BlockPtr block = new_block();
  SearchBlock* b = block.get();
  // Stale records below a set-up position must not count as repetitions,
  // even with a large fifty-move counter.
  set_start_position(b);
  // These eight plies stay in the record stack below the position that set_fen puts next. A
  // counter of 60 would reach back over them if they were scanned.
  play(b, "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8");
  ASSERT_TRUE(set_fen(b, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 60 5"));
  EXPECT_FALSE(is_draw(b));
  int code;
  EXPECT_EQ(result_line(b, &code), "");
  // The same check with a move number of 1 still finds no draw.
  ASSERT_TRUE(set_fen(b, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 60 1"));
  EXPECT_FALSE(is_draw(b));
}

TEST(IsDraw, FiftyMovesWaitForANonCheckingMove) {
  BlockPtr block = new_block();
  SearchBlock* b = block.get();
  ASSERT_TRUE(set_fen(b, "7k/8/6K1/8/8/8/8/R7 w - - 99 80"));
  // This move gives check on the hundredth half-move. The counter reaches 100, yet is_draw reports
  // no draw after it.
  play(b, "a1a8");  // check on the hundredth half-move
  EXPECT_EQ(b->fifty, 100);
  EXPECT_FALSE(is_draw(b));
  ASSERT_TRUE(set_fen(b, "7k/8/6K1/8/8/8/8/R7 w - - 99 80"));
  // The same counter after a move that does not give check is a draw.
  play(b, "a1a2");
  EXPECT_TRUE(is_draw(b));
}

TEST(Perft, DotsAndSmallDepths) {
  BlockPtr block = new_block();
  SearchBlock* b = block.get();
  set_start_position(b);
  testing::internal::CaptureStdout();
  // Depths 1 and 0 both count the 20 moves of the start position, and both print nothing.
  EXPECT_EQ(perft(b, 1), 20u);
  EXPECT_EQ(perft(b, 0), 20u);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  testing::internal::CaptureStdout();
  EXPECT_EQ(perft(b, 2), 400u);
  // At depth 2 one dot is printed for each of the 20 root moves, which give 400 leaves, and the
  // block is left back at ply 0.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(20, '.'));
  EXPECT_EQ(b->ply, 0);
  EXPECT_EQ(b->cur_ply_rec, b->ply_stack);
  // Mate and stalemate have no leaves.
  ASSERT_TRUE(set_fen(b, "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"));
  // In this stalemate the side to move has no move, so the count is 0 at any depth.
  EXPECT_EQ(perft(b, 3), 0u);
}

// Every position of the reference file to the deepest depth whose count
// stays small enough for a quick run.
TEST(Perft, PublishedCounts) {
  std::ifstream in(std::string(KELVARO_TEST_DATA) + "/perft_standard.epd");
  ASSERT_TRUE(in) << "missing perft data";
  BlockPtr block = new_block();
  SearchBlock* b = block.get();
  std::string line;
  int positions = 0;
#if defined(__SANITIZE_ADDRESS__)
  // Under AddressSanitizer the budget is ten times smaller.
  const unsigned long long budget = 300000;
#else
  const unsigned long long budget = 3000000;
#endif
  // Stdout is captured only to keep perft's progress dots out of the log; the text is thrown away
  // at the end.
  testing::internal::CaptureStdout();
  while (std::getline(in, line)) {
    size_t semi = line.find(';');
    // Lines without a ';' hold no counts and are skipped.
    if (semi == std::string::npos) continue;
    std::string fen = line.substr(0, semi);
    ASSERT_TRUE(set_fen(b, fen.c_str())) << fen;
    positions++;
    std::istringstream ops(line.substr(semi));
    std::string tag;
    unsigned long long expected;
    while (ops >> tag >> expected) {
      // The operations text starts at the ';', so each tag keeps two leading characters. For
      // example, a tag ";D3" gives depth 3.
      int depth = atoi(tag.c_str() + 2);
      // The first count above the budget ends this position's line; its deeper depths are not
      // searched.
      if (expected > budget) break;
      EXPECT_EQ(perft(b, depth), expected) << fen << " depth " << depth;
    }
  }
  testing::internal::GetCapturedStdout();
  // More than 100 positions must have been read, so an empty or cut-short data file fails here.
  EXPECT_GT(positions, 100);
}
