// commands_test.cpp - the interpreter's commands as settings change under
// them: the clock commands and the time control, the search options, the
// bitbase settings and the loader's file name, take-backs, the game's length
// limit, the game record and the diagnostic printers.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/diagnostics.h"
#include "board/position.h"
#include "board/types.h"
#include "driver/commands.h"
#include "driver/startup.h"
#include "eval/bitbase.h"
#include "platform/output.h"
#include "search/records.h"
#include "search/time_control.h"
#include "command_lines.h"
#include "test_blocks.h"

namespace {

// The standard start position; tests compare fen_of against it to show that the game was left at,
// or brought back to, the start.
const char START_FEN[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// The game block at the start position with the tables ready and the
// driver's flags as at start-up.
void fresh_game() {
  new_block();  // builds the attack tables once
  // Each test rebuilds the game from here, so moves, set-ups and mirrors from an earlier case
  // never carry into the next.
  set_start_position(&game_block);
  engine_side = NO_SIDE;  // no game loop may wait for a search
  // Cleared so that a finished game or analysis mode left by an earlier test does not change how
  // the next command list runs; the result and setboard tests set game_result to 2 on purpose.
  analysis_mode = 0;
  game_result = 0;
}

// ---------------------------------------------------------------------------
// Time control and search options

TEST(TimeControl, InitWritesTheStartValuesAndKeepsTheMoveTimes) {
  // Every word that init_time_control should write is first filled with a pattern. A check then
  // passes only if the call stored its start value, and not because the object happened to hold
  // zero.
  TimeControl tc;
  for (Relaxed<int32_t>* word : {&tc.moves_per_control, &tc.increment, &tc.engine_time, &tc.opponent_time,
                                 &tc.fixed_time, &tc.depth_limit, &tc.pondering, &tc.ponder_move_search})
    *word = 0x55555555;
  // Distinct values that are checked afterwards, to show that the init leaves the per-move times
  // alone.
  tc.target_time = 123;
  tc.max_time = 456;
  init_time_control(&tc);
  EXPECT_EQ(tc.moves_per_control, 10);
  EXPECT_EQ(tc.increment, 0);
  EXPECT_EQ(tc.engine_time, 60000);
  EXPECT_EQ(tc.opponent_time, 60000);
  EXPECT_EQ(tc.fixed_time, 16777216);
  EXPECT_EQ(tc.depth_limit, 64);
  EXPECT_EQ(tc.pondering, 0);
  EXPECT_EQ(tc.ponder_move_search, 0);
  EXPECT_EQ(tc.target_time, 123);
  EXPECT_EQ(tc.max_time, 456);
  // The clock test below compares whole TimeControl objects with memcmp, so their byte size is
  // pinned here.
  EXPECT_EQ(sizeof(TimeControl), 40u);
}

// A command line and the time control it must leave behind when it starts from base.
struct ClockCase {
  const char* line;
  TimeControl expected;  // target_time, max_time, pondering fields unused
};

TEST(ClockCommands, SetTheTimeControlFields) {
  // moves, increment, engine, opponent, fixed, depth
  const TimeControl base = {10, 0, 60000, 60000, NO_FIXED_TIME, 64, 0, 0, 0, 0};
  // Worked cases: "level 40 5 0" gives five minutes, 300000 ms on both clocks; "2:30" gives
  // 150000; an increment of 12 s gives 12000 ms; "time 12345" is in centiseconds, so 123450 ms. A
  // later "level" or "st" puts depth back to 64 and the fixed time back to none, as "sd 9 st 3"
  // and "st 7 level 30 1 2" show.
  const std::vector<ClockCase> cases = {
      {"level 40 5 0", {40, 0, 300000, 300000, NO_FIXED_TIME, 64, 0, 0, 0, 0}},
      {"level 0 2:30 12", {0, 12000, 150000, 150000, NO_FIXED_TIME, 64, 0, 0, 0, 0}},
      {"level 0 0:45 1", {0, 1000, 45000, 45000, NO_FIXED_TIME, 64, 0, 0, 0, 0}},
      // Interfaces send increments in fractions of a second.
      {"level 0 0:10 0.1", {0, 100, 10000, 10000, NO_FIXED_TIME, 64, 0, 0, 0, 0}},
      {"level 0 1 1.5", {0, 1500, 60000, 60000, NO_FIXED_TIME, 64, 0, 0, 0, 0}},
      {"level 0 1 0.25", {0, 250, 60000, 60000, NO_FIXED_TIME, 64, 0, 0, 0, 0}},
      {"level 0 1 1e99", {0, INT_MAX, 60000, 60000, NO_FIXED_TIME, 64, 0, 0, 0, 0}},
      {"level 0 1 x", {0, 0, 60000, 60000, NO_FIXED_TIME, 64, 0, 0, 0, 0}},
      {"st 7 level 30 1 2", {30, 2000, 60000, 60000, NO_FIXED_TIME, 64, 0, 0, 0, 0}},
      {"st 5", {10, 0, 60000, 60000, 5000, 64, 0, 0, 0, 0}},
      {"st abc", {10, 0, 60000, 60000, 0, 64, 0, 0, 0, 0}},
      {"sd 9", {10, 0, 60000, 60000, NO_FIXED_TIME, 9, 0, 0, 0, 0}},
      {"sd 9 st 3", {10, 0, 60000, 60000, 3000, 64, 0, 0, 0, 0}},
      {"time 12345 otim 678", {10, 0, 123450, 6780, NO_FIXED_TIME, 64, 0, 0, 0, 0}},
      // Outside numbers are held to int rather than overflowing.
      {"time 99999999999", {10, 0, INT_MAX, 60000, NO_FIXED_TIME, 64, 0, 0, 0, 0}},
      {"st -9999999999", {10, 0, 60000, 60000, INT_MIN, 64, 0, 0, 0, 0}},
      // Missing arguments change nothing.
      {"level", base},
      {"level 40", base},
      {"level 40 5", base},
      {"st", base},
      {"sd", base},
      {"time", base},
      {"otim", base},
  };
  for (const ClockCase& c : cases) {
    SCOPED_TRACE(c.line);
    // Each case starts from base, so no earlier case leaks into the next one.
    time_control = base;
    std::string out = output_of(c.line);
    EXPECT_EQ(time_control.moves_per_control, c.expected.moves_per_control);
    EXPECT_EQ(time_control.increment, c.expected.increment);
    EXPECT_EQ(time_control.engine_time, c.expected.engine_time);
    EXPECT_EQ(time_control.opponent_time, c.expected.opponent_time);
    EXPECT_EQ(time_control.fixed_time, c.expected.fixed_time);
    EXPECT_EQ(time_control.depth_limit, c.expected.depth_limit);
    // Only the missing-argument cases expect exactly base, and they must print the error. "st abc"
    // stores 0, so it differs from base and is expected to print nothing.
    if (memcmp(&c.expected, &base, sizeof base) == 0) {
      EXPECT_EQ(out.rfind("Error (missing argument): ", 0), 0u) << out;
    } else {
      EXPECT_EQ(out, "");
    }
  }
  // Puts the global time control back for the tests that follow.
  init_time_control(&time_control);
}

// One call of parse_search_option: the option word and the words that follow it, whether it is
// known, and the variable and index it must leave.
struct OptionCase {
  std::vector<const char*> words;  // the word, then what follows it
  bool recognised;
  Relaxed<int>* option;
  int value;       // expected afterwards
  int next_index;  // expected index afterwards (starting at 1)
};

TEST(SearchOptions, ParseSearchOptionReadsTheNextWord) {
  // Values are read as leading numbers: "6x" gives 6, " +500" gives 500 and "abc" gives 0. Names
  // must match exactly and in case. An unknown name or a list that ends leaves the index at 1.
  const std::vector<OptionCase> cases = {
      {{"use_iid", "0"}, true, &use_iid, 0, 2},
      {{"futility_margin", "250"}, true, &futility_margin, 250, 2},
      {{"use_singular", "1"}, true, &use_singular, 1, 2},
      {{"singular_margin", "-7"}, true, &singular_margin, -7, 2},
      {{"smp_depth", "6x"}, true, &smp_depth, 6, 2},
      {{"cluster_depth", "12"}, true, &cluster_depth, 12, 2},
      {{"message_poll_nodes", " +500"}, true, &message_poll_nodes, 500, 2},
      {{"futility_margin", "abc"}, true, &futility_margin, 0, 2},
      // The list ends: recognised, nothing stored, nothing taken.
      {{"smp_depth"}, true, &smp_depth, 4, 1},
      {{"SMP_DEPTH", "9"}, false, &smp_depth, 4, 1},
      {{"smp", "9"}, false, &smp_depth, 4, 1},
  };
  for (const OptionCase& c : cases) {
    SCOPED_TRACE(c.words[0]);
    // Defaults are reset before each case, so the expected value of an untouched option, such as
    // smp_depth 4, is known.
    use_iid = 1, futility_margin = 125, use_singular = 0, singular_margin = 30;
    smp_depth = 4, cluster_depth = 8, message_poll_nodes = 200;
    std::vector<char*> words;
    for (const char* w : c.words) words.push_back(const_cast<char*>(w));
    // The word list ends in null, with a spare null after it, so a lone option word finds no
    // value.
    words.push_back(nullptr);
    words.push_back(nullptr);
    int index = 1;
    // Index 1 points at the value word. The call advances it past a value it took.
    EXPECT_EQ(parse_search_option(words.data(), c.words[0], &index), c.recognised);
    EXPECT_EQ(*c.option, c.value);
    EXPECT_EQ(index, c.next_index);
  }
  use_iid = 1, futility_margin = 125, use_singular = 0, singular_margin = 30;
  smp_depth = 4, cluster_depth = 8, message_poll_nodes = 200;
}

TEST(SearchOptions, CommandsSetThemAndAMissingValueIsReported) {
  // Both the "name=value" and "name value" forms set an option within one line.
  EXPECT_EQ(output_of("option smp_depth=7 cluster_depth 3"), "");
  EXPECT_EQ(smp_depth, 7);
  EXPECT_EQ(cluster_depth, 3);
  // A missing value is reported and keeps the earlier setting of 7.
  EXPECT_EQ(output_of("smp_depth"), "Error (missing argument): smp_depth\n");
  EXPECT_EQ(smp_depth, 7);
  smp_depth = 4, cluster_depth = 8;
}

// ---------------------------------------------------------------------------
// Bitbase settings and the loader

struct JoinCase {
  std::string path;
  // An empty expected string means the join must be refused.
  std::string expected;  // empty: does not fit
};

TEST(VornLibraryPath, AddsOneSeparatorByTheRuleAndRefusesWhatDoesNotFit) {
  // A backslash anywhere in the path picks the backslash separator, or else a slash is used. None
  // is added after a trailing separator, and an empty path gives the bare name. 245 characters
  // plus the ten of "/vornso.so" is the longest that fits; one more is refused.
  const std::vector<JoinCase> cases = {
      {"./vorn/", "./vorn/vornso.so"},
      {"./vorn", "./vorn/vornso.so"},
      {"C:\\egtb", "C:\\egtb\\vornso.so"},
      {"C:\\egtb\\", "C:\\egtb\\vornso.so"},
      {"a\\b/c", "a\\b/c\\vornso.so"},  // a backslash anywhere decides
      {"d/", "d/vornso.so"},
      {"", "vornso.so"},
      {std::string(245, 'p'), std::string(245, 'p') + "/vornso.so"},
      {std::string(246, 'p'), ""},
      {std::string(245, 'p') + "/", std::string(245, 'p') + "/vornso.so"},
      {std::string(247, 'p') + "/", ""},
      {std::string(5000, 'p'), ""},
  };
  for (const JoinCase& c : cases) {
    SCOPED_TRACE(c.path.substr(0, 20) + " length " + std::to_string(c.path.size()));
    // The buffer is eight bytes longer than the size passed and filled with 'Z', so any write past
    // VORN_PATH_SIZE shows up.
    char out[VORN_PATH_SIZE + 8];
    memset(out, 'Z', sizeof out);
    bool fits = join_vorn_library_path(c.path.c_str(), out, VORN_PATH_SIZE);
    EXPECT_EQ(fits, !c.expected.empty());
    // On refusal the output still reads as an empty string, so the function terminates it even
    // when it does not fit.
    EXPECT_EQ(std::string(out), c.expected);
    // Nothing is written past the buffer.
    for (size_t i = VORN_PATH_SIZE; i < sizeof out; ++i) EXPECT_EQ(out[i], 'Z');
  }
}

TEST(VornSettings, CommandsSetThemWithinWhatTheLibraryCanTake) {
  // The globals are saved and put back at the end, because the commands below change them.
  char saved_path[VORN_PATH_SIZE];
  memcpy(saved_path, vorn_path, sizeof saved_path);
  int saved_cache = vorn_cache_size, saved_type = vorn_load_type;

  EXPECT_EQ(output_of("vorn_path /data/vorn vorn_cache_size 16 vorn_load_type 3"), "");
  EXPECT_STREQ(vorn_path, "/data/vorn");
  EXPECT_EQ(vorn_cache_size, 16);
  EXPECT_EQ(vorn_load_type, 3);
  // "egtpath vorn" sets the same path as "vorn_path".
  EXPECT_EQ(output_of("egtpath vorn /other/"), "");
  EXPECT_STREQ(vorn_path, "/other/");

  std::string long_path(300, 'x');
  // A 300-character path is refused with a message that names the command used, and the earlier
  // path stays.
  EXPECT_EQ(output_of("vorn_path " + long_path),
            "Error (path too long for the library's file name): vorn_path\n");
  EXPECT_EQ(output_of("egtpath vorn " + long_path),
            "Error (path too long for the library's file name): egtpath\n");
  EXPECT_STREQ(vorn_path, "/other/");
  // The cache size must lie from 0 to 2047 megabytes. Both ends are checked just outside the
  // range, and the old 16 survives.
  EXPECT_EQ(output_of("vorn_cache_size 2048"),
            "Error (cache size out of range 0 to 2047 megabytes): 2048\n");
  EXPECT_EQ(output_of("vorn_cache_size -1"),
            "Error (cache size out of range 0 to 2047 megabytes): -1\n");
  EXPECT_EQ(vorn_cache_size, 16);
  EXPECT_EQ(output_of("egtpath vorn"), "Error (missing argument): egtpath\n");
  EXPECT_EQ(output_of("vorn_path"), "Error (missing argument): vorn_path\n");

  memcpy(vorn_path, saved_path, sizeof saved_path);
  vorn_cache_size = saved_cache;
  vorn_load_type = saved_type;
}

TEST(VornLoader, WithoutTheLibraryLoadingStillEndsAndCountsBytes) {
  char saved_path[VORN_PATH_SIZE];
  memcpy(saved_path, vorn_path, sizeof saved_path);
  // A directory that does not exist, so the library cannot load.
  snprintf(vorn_path, sizeof vorn_path, "%s", "/nonexistent/vorn/");
  vorn_cache_size = 4;
  vorn_loading_done = 0;
  vorn_available = 1;
  testing::internal::CaptureStdout();
  vorn_loader_thread();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "VornProbe not Loaded!\nloading_time = 0s\n");
  // The loader turned 4 megabytes into bytes, 4 × 1024 × 1024 = 4194304, even though loading
  // failed.
  EXPECT_EQ(vorn_cache_size, 4194304);
  // A failed load clears availability, but still marks loading as done and started, so nothing
  // waits on it.
  EXPECT_EQ(vorn_available.load(), 0);
  EXPECT_EQ(vorn_loading_done.load(), 1);
  EXPECT_EQ(vorn_loader_started.load(), 1);
  memcpy(vorn_path, saved_path, sizeof saved_path);
  // Put back in megabytes, since the loader converted it.
  vorn_cache_size = 4;
}

#ifdef KELVARO_FAKE_VORN_DIR
TEST(VornLoader, LoadsALibraryAndResolvesItsProbe) {
  probe_vorn_fn = nullptr;
  testing::internal::CaptureStdout();
  int loaded = load_vorn(KELVARO_FAKE_VORN_DIR, 1 << 20);
  std::string out = testing::internal::GetCapturedStdout();
  remove("vorn_loaded.txt");  // the stand-in library's record of the call
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(out, "");
  ASSERT_NE(probe_vorn_fn, nullptr);
  // The probe resolved from the test library answers 99999, the same value the score command
  // prints as bitbase_score.
  EXPECT_EQ(probe_vorn_fn(0, 4, 60, 0, 0, 0, 0, 0, 0), 99999);
  probe_vorn_fn = nullptr;
}
#endif

// ---------------------------------------------------------------------------
// Take-backs and the length of a game

struct TakeBackCase {
  const char* name;
  const char* setup;  // FEN, or null for the start position
  const char* line;
  // The FEN after the line has run.
  const char* expected_fen;
};

TEST(TakeBacks, NeverGoBelowTheGamesFirstPly) {
  const char* black_at_12 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 12";
  // "undo" takes back one half-move and "remove" two. A set-up FEN at black's 12th move starts the
  // game at ply (12 − 1) × 2 + 1 = 23, and no take-back goes below it, even when "remove" asks for
  // more than was played.
  const std::vector<TakeBackCase> cases = {
      {"undo at the start", nullptr, "undo", START_FEN},
      {"remove at the start", nullptr, "remove", START_FEN},
      {"undo one of two", nullptr, "e2e4 e7e5 undo",
       "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"},
      {"remove after one", nullptr, "e2e4 remove", START_FEN},
      {"undo after setboard", black_at_12, "undo undo", black_at_12},
      {"remove after setboard", black_at_12, "remove", black_at_12},
      {"remove two of three after setboard", black_at_12, "e7e5 g1f3 b8c6 remove",
       "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 13"},
      {"remove more than was played", black_at_12, "e7e5 g1f3 remove remove", black_at_12},
  };
  for (const TakeBackCase& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_game();
    if (c.setup) {
      ASSERT_TRUE(set_fen(&game_block, c.setup));
    }
    EXPECT_EQ(output_of(c.line), "");
    EXPECT_EQ(fen_of(&game_block), c.expected_fen);
    // The invariant that every case must keep.
    EXPECT_GE(game_block.hist_ply, game_block.game_first_ply);
  }
}

TEST(UserMoves, AGameThatFillsItsHistoryTakesNoFurtherMove) {
  fresh_game();
  // Starting at move 300 leaves few plies before the history limit. The knight shuffle repeats the
  // same positions and still adds plies.
  ASSERT_TRUE(set_fen(&game_block, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 300"));
  const char* shuffle[4] = {"g1f3", "g8f6", "f3g1", "f6g8"};
  int played = 0;
  while (game_block.hist_ply < MAX_GAME_PLY) {
    ASSERT_EQ(output_of(shuffle[played % 4]), "");
    ++played;
  }
  EXPECT_EQ(game_block.hist_ply, (int)MAX_GAME_PLY);
  std::string before = fen_of(&game_block);
  // At the limit the move is refused with a message naming the limit, and the position is
  // unchanged.
  EXPECT_EQ(output_of(shuffle[played % 4]),
            "Error (game too long, " + std::to_string(MAX_GAME_PLY) + " half-moves): " +
                shuffle[played % 4] + "\n");
  EXPECT_EQ(fen_of(&game_block), before);
  // A word that is no move still gets the usual answer.
  EXPECT_EQ(output_of("e2e5"), "Error (unknown command): e2e5\n");
  // Taking one back makes room again.
  run_line("undo");
  // The move just taken back is played again, and the history fills once more.
  EXPECT_EQ(output_of(shuffle[(played - 1) % 4]), "");
  EXPECT_EQ(game_block.hist_ply, (int)MAX_GAME_PLY);
}

// ---------------------------------------------------------------------------
// Setboard and the position test

TEST(Setboard, JoinsTheFieldsAndLeavesNonNumbersToRun) {
  fresh_game();
  // The trailing "d" is its own command and prints the board once the six fields are joined.
  EXPECT_EQ(output_of("setboard 4k3/8/8/8/8/8/4P3/4K3 b - - 3 40 d"),
            "\n\t____k___\n\t________\n\t________\n\t________\n\t________\n\t________\n"
            "\t____P___\n\t____K___\n4k3/8/8/8/8/8/4P3/4K3 b - - 3 40\n");
  // Black to move at move 40 gives (40 − 1) × 2 + 1 = 79, and the game starts there.
  EXPECT_EQ(game_block.hist_ply, 79);
  EXPECT_EQ(game_block.game_first_ply, 79);
  // Four fields only: "result" is not a counter and runs.
  fresh_game();
  game_result = 0;
  // With only four fields, the counters default to 0 1 and "result 1-0" runs as a command, setting
  // game_result to 1.
  output_of("setboard 4k3/8/8/8/8/8/4P3/4K3 w - - result 1-0");
  EXPECT_EQ(fen_of(&game_block), "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
  EXPECT_EQ(game_result, 1);
}

struct RefusedFenCase {
  const char* name;
  std::string line;
  std::string message_start;
};

TEST(Setboard, ARefusedTextLeavesThePosition) {
  const std::vector<RefusedFenCase> cases = {
      // A FEN that is there but no position is refused as a bad position,
      // also when it is cut short; only a FEN that is not there is missing.
      {"missing fields", "setboard 8/8/8/8/8/8/8/8 w",
       "Error (illegal position: missing or bad castling field): 8/8/8/8/8/8/8/8 w \n"},
      {"one word", "setboard hello", "Error (illegal position: bad character in board): hello \n"},
      {"a board alone", "setboard 4k3/8/8/8/8/8/4P3/4K3",
       "Error (illegal position: missing or bad side to move): 4k3/8/8/8/8/8/4P3/4K3 \n"},
      {"no fields", "setboard", "Error (missing argument): setboard\n"},
      {"does not parse", "setboard %s%n %x %d %p", "Error (illegal position: "},
      {"kings touch", "setboard 8/8/8/8/8/8/k7/K7 w - -", "Error (illegal position: "},
      {"joined text longer than the buffer",
       "setboard " + std::string(200, '1') + " w - - 1 2",
       "Error (illegal position: text too long, over 127 characters): setboard\n"},
      {"fields that together are too long",
       "setboard " + std::string(60, '8') + " " + std::string(60, 'w') + " - - 1 2",
       "Error (illegal position: text too long, over 127 characters): setboard\n"},
  };
  // Each case first plays e2e4 and sets game_result to 2, to show that a refused text keeps both
  // the position and the result.
  for (const RefusedFenCase& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_game();
    run_line("e2e4");
    game_result = 2;
    std::string before = fen_of(&game_block);
    std::string out = output_of(c.line);
    EXPECT_EQ(out.rfind(c.message_start, 0), 0u) << out;
    EXPECT_EQ(fen_of(&game_block), before);
    EXPECT_EQ(game_result, 2);
  }
  game_result = 0;
}

TEST(PositionTest, AtTheTopLevelAPositionChangeInAnalysisModeDoesNotEndTheList) {
  fresh_game();
  // A finished game: "analyze" starts no search.
  EXPECT_TRUE(run_line("result 1-0"));
  EXPECT_TRUE(run_line("analyze"));
  EXPECT_EQ(analysis_mode, 1);
  EXPECT_TRUE(run_line("e2e4 e7e5"));
  EXPECT_TRUE(run_line("undo mirror"));
  // In one list, a position change before "analyze" does not end it.
  EXPECT_TRUE(run_line("d2d4 analyze d7d5"));
  EXPECT_EQ(game_block.hist_ply - game_block.game_first_ply, 2);
  // "exit" at the top level, where no search runs, goes on.
  EXPECT_TRUE(run_line("exit"));
  // "exit" leaves analysis mode, and the line still reports that the loop goes on.
  EXPECT_EQ(analysis_mode, 0);
  game_result = 0;
}

// ---------------------------------------------------------------------------
// The game record and the printers

// Captures what the log receives while the game record is written.
std::string pgn_of_game() {
  FILE* saved_file = log_file;
  unsigned char saved_on = log_on;
  // The log is pointed at a temporary file while the record is written. The saved log is put back
  // before the file is read.
  FILE* capture = tmpfile();
  log_file = capture;
  log_on = 1;
  print_pgn(&game_block);
  log_file = saved_file;
  log_on = saved_on;
  std::string text;
  rewind(capture);
  char chunk[512];
  size_t got;
  while ((got = fread(chunk, 1, sizeof chunk, capture)) > 0) text.append(chunk, got);
  fclose(capture);
  return text;
}

struct PgnCase {
  const char* name;
  const char* setup;  // FEN, or null for the start position
  std::string moves;
  std::string expected;
};

TEST(PrintPgn, WritesTheGameFromItsFirstPositionWithNumbers) {
  const char* black_at_12 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 12";
  const std::string shuffle8 = "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8 ";
  // Move numbers restart a line after eight full moves ("\n9."). A record that starts with black
  // uses "12...", and a promotion piece is printed in capitals.
  const std::vector<PgnCase> cases = {
      {"no move", nullptr, "", "\n[FEN \"" + std::string(START_FEN) + "\"]\n\n\n"},
      {"three half-moves", nullptr, "e2e4 e7e5 g1f3",
       "\n[FEN \"" + std::string(START_FEN) + "\"]\n\n1.e2e4 e7e5 2.g1f3 \n\n"},
      {"seventeen half-moves", nullptr, shuffle8 + shuffle8 + "e2e4",
       "\n[FEN \"" + std::string(START_FEN) +
           "\"]\n\n1.g1f3 g8f6 2.f3g1 f6g8 3.g1f3 g8f6 4.f3g1 f6g8 5.g1f3 g8f6 6.f3g1 f6g8 "
           "7.g1f3 g8f6 8.f3g1 f6g8 \n9.e2e4 \n\n"},
      {"black moves first", black_at_12, "e7e5 g1f3 b8c6",
       "\n[FEN \"" + std::string(black_at_12) + "\"]\n\n12... e7e5 13.g1f3 b8c6 \n\n"},
      {"a promotion", "8/P6k/8/8/8/8/8/K7 w - - 0 1", "a7a8q",
       "\n[FEN \"8/P6k/8/8/8/8/8/K7 w - - 0 1\"]\n\n1.a7a8Q \n\n"},
  };
  for (const PgnCase& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_game();
    if (c.setup) {
      ASSERT_TRUE(set_fen(&game_block, c.setup));
    }
    ASSERT_EQ(output_of(c.moves), "");
    std::string before = fen_of(&game_block);
    int hist_ply = game_block.hist_ply;
    EXPECT_EQ(pgn_of_game(), c.expected);
    // Writing the record leaves the game as it was.
    EXPECT_EQ(fen_of(&game_block), before);
    EXPECT_EQ(game_block.hist_ply, hist_ply);
  }
}

TEST(PrintPgn, AMirroredBoardStartsTheRecordAndNoLogMeansNoWrite) {
  fresh_game();
  // After "mirror" the record's FEN is the mirrored board, not the start, and only later moves are
  // listed.
  run_line("e2e4 mirror");
  std::string mirrored = fen_of(&game_block);
  run_line("d2d4");
  EXPECT_EQ(pgn_of_game(), "\n[FEN \"" + mirrored + "\"]\n\n1.d2d4 \n\n");

  FILE* saved_file = log_file;
  // With logging on but no log file, print_pgn writes nothing to standard output.
  log_file = nullptr;
  log_on = 1;
  testing::internal::CaptureStdout();
  print_pgn(&game_block);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  log_on = 0;
  log_file = saved_file;
}

TEST(ResultCommand, SetsTheResultSkipsTheCommentAndWritesTheRecord) {
  // The result words map to codes: 1-0 is 1, 0-1 is 2, a draw is 3 and "*" is 0. In every case
  // nothing after the result prints or plays.
  const std::vector<std::pair<std::string, int>> cases = {
      {"result 1-0 {White mates} d quit", 1},
      {"result 0-1", 2},
      {"result 1/2-1/2 {Draw by repetition}", 3},
      {"result * {Game aborted} e2e4", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    fresh_game();
    game_result = 2;
    abort_search = 0;
    EXPECT_EQ(output_of("e2e4 " + c.first), "");
    EXPECT_EQ(game_result, c.second);
    // Setting a result also raises abort_search.
    EXPECT_EQ(abort_search.load(), 1);
    // The comment's e2e4 was not played either.
    EXPECT_EQ(game_block.hist_ply, 1);
  }
  fresh_game();
  game_result = 2;
  EXPECT_EQ(output_of("result"), "Error (missing argument): result\n");
  EXPECT_EQ(game_result, 2);
  game_result = 0;
  abort_search = 0;
}

TEST(PrintHistory, ListsThisGamesRecordsByIndex) {
  fresh_game();
  EXPECT_EQ(output_of("history"), "");
  // Each record holds the state before its move, so record 0 carries the start key, all castling
  // rights as cst=15, and ep=a1 when there is no en-passant square.
  u64 start_key = game_block.hash_key;
  run_line("e2e4 e7e5");
  char expected[256];
  snprintf(expected, sizeof expected,
           "0. e2-e4 cst=15 ep=a1 fif=0 chk=0 hkey 0x%016llx\n", (unsigned long long)start_key);
  std::string out = output_of("history");
  std::vector<std::string> lines;
  for (size_t at = 0, end; (end = out.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(out.substr(at, end - at + 1));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], expected);
  // The second record shows e3, the square that e2e4 made.
  EXPECT_EQ(lines[1].rfind("1. e7-e5 cst=15 ep=e3 fif=0 chk=0 hkey 0x", 0), 0u) << lines[1];

  // After a set-up position only this game's moves are listed.
  fresh_game();
  ASSERT_TRUE(set_fen(&game_block, "4k3/8/8/8/8/8/4P3/4K3 b - - 0 12"));
  EXPECT_EQ(output_of("history"), "");
  run_line("e8d8");
  out = output_of("history");
  // After a set-up position the index starts at the game's first ply, 23 here, and piece moves
  // carry their letter.
  EXPECT_EQ(out.rfind("23. Ke8-d8 cst=0 ep=a1 fif=0 chk=0 hkey 0x", 0), 0u) << out;
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1);
}

TEST(Printers, BitboardSquarePieceAndMoveFields) {
  testing::internal::CaptureStdout();
  print_bitboard(0);
  // Bit 0 is a1, printed in the first column of the last row, since rows run from rank 8 down.
  print_bitboard(1);  // a1
  print_square(E4);
  print_piece(BQUEEN);
  print_piece(EMPTY);
  print_move(make_move_word(G1, F3, WKNIGHT));
  print_message("|");
  print_move_fields(make_move_word(E5, D6, WPAWN, BPAWN) | EP_FLAG);
  print_message("|");
  print_move_fields(CASTLE_WK);
  std::string out = testing::internal::GetCapturedStdout();
  std::string zero_row = "0 0 0 0 0 0 0 0 \n";
  std::string zeros;
  for (int i = 0; i < 8; i++) zeros += zero_row;
  std::string a1 = zeros.substr(0, 7 * zero_row.size()) + "1 0 0 0 0 0 0 0 \n";
  // An empty square prints as "_", and the move flags print as raw decimal words.
  EXPECT_EQ(out, zeros + "\n" + a1 + "\n" + "e4q_Ng1-f3|e5 d6 P p _ ep = 268435456 cst=0|" +
                     "e1 g1 K _ _ ep = 0 cst=536870912");
}

// A message is formatted once for standard output and the log: every
// length, about the printer's own buffer and far beyond it, arrives whole
// and the same in both.
TEST(Printers, MessagesOfAnyLengthReachOutputAndLogWhole) {
  for (size_t length : {0, 1, 2046, 2047, 2048, 2049, 4095, 20000}) {
    std::string text(length, 'x');
    // A newline every 97 characters makes the text cross many lines as well as the buffer sizes.
    for (size_t i = 0; i < length; i += 97) text[i] = '\n';
    FILE* saved_file = log_file;
    unsigned char saved_on = log_on;
    FILE* capture = tmpfile();
    ASSERT_NE(capture, nullptr);
    log_file = capture;
    log_on = 1;
    testing::internal::CaptureStdout();
    print_message("%s|%d", text.c_str(), 7);
    std::string out = testing::internal::GetCapturedStdout();
    log_file = saved_file;
    log_on = saved_on;
    // The read buffer is 16 bytes longer than the expected text, so any extra bytes in the log
    // would show.
    std::string logged(length + 16, '\0');
    rewind(capture);
    logged.resize(fread(&logged[0], 1, logged.size(), capture));
    fclose(capture);
    EXPECT_EQ(out, text + "|7") << "length " << length;
    EXPECT_EQ(logged, text + "|7") << "length " << length;
  }
}

TEST(Perft, CountsAndRefusesDepthsBeyondTheStack) {
  fresh_game();
  std::string out = output_of("perft 3");
  // 8902 is the known perft count at depth 3 from the start position.
  EXPECT_EQ(out.rfind(std::string(20, '.') + "\nnodes 8902\ntime ", 0), 0u) << out;
  // Depths below 1, zero or negative, count as depth 1: 20 moves from the start.
  EXPECT_EQ(output_of("perft 0").rfind("\nnodes 20\n", 0), 0u);
  EXPECT_EQ(output_of("perft -3").rfind("\nnodes 20\n", 0), 0u);
  EXPECT_EQ(output_of("perft 63"), "Error (perft depth over 62): 63\n");
  // A number too big for int is refused with the same message and does not wrap into range.
  EXPECT_EQ(output_of("perft 99999999999"), "Error (perft depth over 62): 99999999999\n");
  EXPECT_EQ(output_of("perft"), "Error (missing argument): perft\n");
  // Perft leaves the game position as it found it.
  EXPECT_EQ(fen_of(&game_block), START_FEN);
}

}  // namespace
