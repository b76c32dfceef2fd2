// think_test.cpp - the pieces of the root search that can be checked on a
// block alone: the score a thinking line shows, and the root message that
// tells the other processes the position (how far it unwinds, and that it
// replays to the same position), the root's own table entry, and the time
// a move gets when one root move stands out.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/notation.h"
#include "eval/hash_tables.h"
#include "platform/output.h"
#include "search/think.h"
#include "search/time_control.h"
#include "test_blocks.h"

namespace {

void play(SearchBlock* b, const char* text) {
  Move m = 0;
  ASSERT_TRUE(coord_to_move(&m, text) && complete_user_move(b, &m)) << text;
  make_move(b, m);
}

// The position the message describes: its FEN with its moves made.
u64 replayed_key(const InitMessage& message) {
  BlockPtr b = block_at(message.fen);
  for (int i = 0; i < message.count; i++) {
    if (message.moves[i] == 0) {
      make_null_move(b.get());
    } else {
      make_move(b.get(), (Move)message.moves[i]);
    }
  }
  return b->hash_key;
}

TEST(PrintedScore, MatesShowAsPliesToMateFromTenThousand) {
  struct Case {
    int score, ply, printed;
  } cases[] = {
      {20000 - 80, 0, 9998},       // mate given at ply 1
      {-(20000 - 120), 0, -9997},  // mated at ply 2
      {20000 - 40, 0, 9999},       // mate given at the root's own move
      {20000 - 40 * 4, 2, 9988},   // seen from ply 2
      {17440, 0, 17440},           // the bound itself is no mate
      {-17440, 0, -17440},
      {17441, 0, 9937},
      {35, 0, 35},
      {-20000, 0, -10000},  // no score at all
  };
  for (const Case& c : cases) {
    EXPECT_EQ(printed_score(c.score, c.ply), c.printed) << c.score << " at ply " << c.ply;
  }
}

TEST(RootMessage, UnwindsTheHalfMovesSinceTheLastCaptureOrPawnMove) {
  BlockPtr b = block_at("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  for (const char* m : {"e2e4", "d7d5", "e4d5", "g8f6", "g1f3"}) play(b.get(), m);
  const std::string before = fen_of(b.get());
  const u64 key = b->hash_key;
  static InitMessage message;
  build_init_message(b.get(), &message);
  // fifty is 2 after the capture and two knight moves: the message starts
  // before the capture, the last position a repetition test can reach.
  EXPECT_EQ(message.count, 3);
  EXPECT_STREQ(message.fen, "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2");
  EXPECT_EQ(replayed_key(message), key);
  // The block is back in its own position, history included.
  EXPECT_EQ(fen_of(b.get()), before);
  EXPECT_EQ(b->hist_ply, 5);
}

TEST(RootMessage, NeverUnwindsBelowTheGamesFirstRecordedPly) {
  // A set-up position whose counters promise a long history that was
  // never recorded here.
  const char* fen = "4k3/8/8/8/8/8/8/4K2R b K - 90 50";
  BlockPtr b = block_at(fen);
  static InitMessage message;
  build_init_message(b.get(), &message);
  EXPECT_EQ(message.count, 0);
  EXPECT_STREQ(message.fen, fen);
  play(b.get(), "e8d7");
  play(b.get(), "h1h7");
  build_init_message(b.get(), &message);
  EXPECT_EQ(message.count, 2);
  EXPECT_STREQ(message.fen, fen);
  EXPECT_EQ(replayed_key(message), b->hash_key);
}

TEST(RootMessage, HoldsAtMostItsMovesAndStillReplaysToTheRoot) {
  BlockPtr b = block_at("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  const char* cycle[4] = {"g1f3", "g8f6", "f3g1", "f6g8"};
  for (int i = 0; i < 150; i++) play(b.get(), cycle[i % 4]);
  ASSERT_EQ(b->fifty, 150);
  static InitMessage message;
  memset(&message, 0x55, sizeof message);
  build_init_message(b.get(), &message);
  EXPECT_EQ(message.count, (int)INIT_MAX_MOVES);
  EXPECT_EQ(replayed_key(message), b->hash_key);
  EXPECT_EQ(b->hist_ply, 150);
}

TEST(RootMessage, NullMovesInTheHistoryTravelAsZero) {
  BlockPtr b = block_at("4k3/8/8/8/8/8/8/4K2R w K - 0 1");
  play(b.get(), "h1h2");
  make_null_move(b.get());
  play(b.get(), "h2h3");
  static InitMessage message;
  build_init_message(b.get(), &message);
  ASSERT_EQ(message.count, 3);
  EXPECT_EQ(message.moves[1], 0);
  EXPECT_EQ(replayed_key(message), b->hash_key);
}

TEST(RootStore, TheLastIterationsDepthIsHeldToWhatAnEntryHolds) {
  // A mate in one reaches iteration 64 (256 units) at once; the root's
  // entry keeps the deepest depth an entry can hold instead of wrapping.
  ensure_main_record();
  clear_hash_tables();
  ASSERT_TRUE(set_fen(main_block, "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1"));
  const TimeControl saved = time_control;
  const int saved_end = input_at_end;
  time_control.pondering = 0;
  time_control.ponder_move_search = 0;
  time_control.depth_limit = NO_DEPTH_LIMIT;
  time_control.fixed_time = 1000000;
  testing::internal::CaptureStdout();
  const Move m = think(main_block);
  const std::string out = testing::internal::GetCapturedStdout();
  time_control = saved;
  input_at_end = saved_end;
  ASSERT_EQ(coord(m), "d1d8") << out;
  ASSERT_EQ(iteration_depth, 64) << out;
  int score = 0, threat = 0, depth = -1;
  Move stored = 0;
  probe_main_hash(WHITE, main_block->hash_key, 0, 0, &score, &stored, -MATE_SCORE, MATE_SCORE, &threat,
                  &depth);
  EXPECT_EQ(depth, 255);
  EXPECT_EQ(stored, m);
}

// A search on the clock alone: sudden death, 60 s left, no increment, a
// move within a game (the first move after a new position gets double).
// The move's whole target is (60000 - 1500) / 40 = 1462 ms.
const int WHOLE_TARGET = 1462;

struct ClockSearch {
  int target_after;
  std::string output;
};

ClockSearch think_on_the_clock(const char* fen) {
  ensure_main_record();
  clear_hash_tables();
  EXPECT_TRUE(set_fen(main_block, fen)) << fen;
  const TimeControl saved = time_control;
  const int saved_end = input_at_end;
  init_time_control(&time_control);
  time_control.moves_per_control = 0;
  time_control.engine_time = 60000;
  new_position_flag = 0;
  testing::internal::CaptureStdout();
  ClockSearch result;
  think(main_block);
  result.output = testing::internal::GetCapturedStdout();
  result.target_after = time_control.target_time;
  time_control = saved;
  input_at_end = saved_end;
  return result;
}

TEST(EasyMove, OneMoveFarAheadGetsAQuarterOfTheTargetUntilTheSearchDisagrees) {
  struct Case {
    const char* what;
    const char* fen;
    int target_after;
  } cases[] = {
      // The pawn takes a queen: every iteration agrees, so the search
      // stops within a quarter of the target.
      {"a queen hangs to a pawn", "6k1/5ppp/8/8/3q4/2P5/5PPP/6K1 w - - 0 1", WHOLE_TARGET / 4},
      // Taking the queen looks best to quiescence but stalemates: the
      // first iteration gives the easy move up and the quarter back (the
      // millisecond the quarter cut off stays lost).
      {"taking the queen stalemates", "k7/2K4p/1P5P/8/4q3/2N5/8/8 w - - 0 1", WHOLE_TARGET / 4 * 4},
      {"no move stands out", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", WHOLE_TARGET},
  };
  for (const Case& c : cases) {
    ClockSearch s = think_on_the_clock(c.fen);
    const std::string tail = s.output.substr(s.output.size() > 400 ? s.output.size() - 400 : 0);
    EXPECT_EQ(s.output.find("[st = 1462ms, mt = 14625ms"), 0u) << c.what << "\n..." << tail;
    EXPECT_EQ(s.target_after, c.target_after) << c.what << "\n..." << tail;
  }
}

}  // namespace
