// bitbase_probe_test.cpp - the engine's side of the bitbases: the order of
// the men in the probe call, when the search asks, how answers become
// search scores, the "score" line, the loader's refusal of a library
// without both entry points, the root's filter by bitbase scores; then the
// project's own library on KQK and KRK.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "../program/harness.h"
#include "board/legality.h"
#include "board/notation.h"
#include "eval/bitbase.h"
#include "search/bitbase_probe.h"
#include "search/think.h"
#include "search_helpers.h"
#include "eval/hash_tables.h"
#include "test_blocks.h"

namespace {

// A stand-in probe that records its arguments and answers what it is told.
int recorded_args[9];
int probe_calls = 0;
int probe_answer = 500;

// Answers given in turn before probe_answer, when a test lists them.
std::vector<int> queued_answers;

int recording_probe(int a, int b, int c, int d, int e, int f, int g, int h, int i) {
  const int args[9] = {a, b, c, d, e, f, g, h, i};
  for (int k = 0; k < 9; ++k) recorded_args[k] = args[k];
  ++probe_calls;
  if (probe_calls <= (int)queued_answers.size()) return queued_answers[probe_calls - 1];
  return probe_answer;
}

// Installs the stand-in probe for one test and restores the settings after.
struct StandInProbe {
  VornProbeFn saved_fn = probe_vorn_fn;
  int saved_available = vorn_available.load();
  int saved_load_type = vorn_load_type;
  int saved_probe_ply = bitbase_probe_ply;
  StandInProbe() {
    probe_vorn_fn = recording_probe;
    vorn_available = 1;
    probe_calls = 0;
    probe_answer = 500;
    queued_answers.clear();
  }
  ~StandInProbe() {
    queued_answers.clear();
    probe_vorn_fn = saved_fn;
    vorn_available = saved_available;
    vorn_load_type = saved_load_type;
    bitbase_probe_ply = saved_probe_ply;
  }
};

// Puts b at ply with the move that led there in the parent's record.
void place_at_ply(SearchBlock* b, int ply, Move led_here) {
  b->ply = ply;
  b->cur_ply_rec = &b->ply_stack[ply];
  if (ply > 0) b->ply_stack[ply - 1].move = led_here;
  b->cur_ply_rec->best_score = -12345;
}

}  // namespace

TEST(BitbaseProbe, CallsWithPawnsFirstThenPiecesWhiteBeforeBlack) {
  StandInProbe stand_in;
  struct Case {
    const char* fen;
    int expected[9];
  };
  const std::vector<Case> cases = {
      // K+R+P v K: the pawn comes first whatever the squares.
      {"4k3/8/8/8/4P3/8/8/R3K3 w - - 0 1", {0, 4, 60, WPAWN, 28, WROOK, 0, 0, 0}},
      // Black to move; a black queen after the white knight.
      {"q3k3/8/8/8/8/8/8/4K1N1 b - - 0 1", {1, 4, 60, WKNIGHT, 6, BQUEEN, 56, 0, 0}},
      // Black pawn before black rook, white bishop before both.
      {"r3k3/p7/8/8/8/8/8/2B1K3 w - - 0 1", {0, 4, 60, WBISHOP, 2, BPAWN, 48, BROOK, 56}},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", {0, 4, 60, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    BlockPtr b = block_at(c.fen);
    int score = 0;
    EXPECT_TRUE(probe_bitbase(b.get(), &score)) << c.fen;
    EXPECT_EQ(score, 500);
    for (int k = 0; k < 9; ++k) EXPECT_EQ(recorded_args[k], c.expected[k]) << c.fen << " argument " << k;
  }
  probe_answer = 99999;
  BlockPtr b = block_at(cases[0].fen);
  int score = 0;
  EXPECT_FALSE(probe_bitbase(b.get(), &score));
}

TEST(BitbaseProbe, TheSearchAsksByPlyMoveAndLoadType) {
  StandInProbe stand_in;
  const char* four_men = "4k3/8/8/8/4P3/8/8/1N2K3 w - - 0 1";
  const char* five_men = "4k3/8/8/8/4P3/8/8/RN2K3 w - - 0 1";
  const char* six_men = "4k3/7p/8/8/4P3/8/8/RN2K3 w - - 0 1";
  const Move quiet_knight = make_move_word(C3, B1, WKNIGHT);
  const Move knight_takes = make_move_word(C3, B1, WKNIGHT, BROOK);
  const Move pawn_push = make_move_word(E3, E4, WPAWN);
  const Move promotion = make_move_word(B7, B8, WPAWN, 0, WQUEEN);
  struct Case {
    const char* name;
    const char* fen;
    int ply, probe_ply, load_type;
    Move led_here;
    bool probes;
  };
  const std::vector<Case> cases = {
      {"below: quiet knight move", four_men, 2, 4, 1, quiet_knight, false},
      {"below: capture", four_men, 2, 4, 1, knight_takes, true},
      {"below: pawn move", four_men, 2, 4, 1, pawn_push, true},
      {"below: promotion", four_men, 2, 4, 1, promotion, true},
      {"below: load type not asked", four_men, 2, 4, 0, knight_takes, true},
      {"at: quiet move", four_men, 4, 4, 0, quiet_knight, true},
      {"at: five men, load type 1", five_men, 4, 4, 1, quiet_knight, true},
      {"beyond: four men, type 1", four_men, 6, 4, 1, quiet_knight, true},
      {"beyond: five men, type 1", five_men, 6, 4, 1, quiet_knight, false},
      {"beyond: five men, type 2", five_men, 6, 4, 2, quiet_knight, false},
      {"beyond: five men, type 3", five_men, 6, 4, 3, quiet_knight, true},
      {"beyond: four men, type 3", four_men, 6, 4, 3, quiet_knight, true},
      {"beyond: four men, type 0", four_men, 6, 4, 0, quiet_knight, false},
      {"beyond: five men, type 0", five_men, 6, 4, 0, quiet_knight, false},
      {"six men never", six_men, 4, 4, 3, knight_takes, false},
      {"the root has no move behind it", four_men, 0, 4, 1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BlockPtr b = block_at(c.fen);
    place_at_ply(b.get(), c.ply, c.led_here);
    bitbase_probe_ply = c.probe_ply;
    vorn_load_type = c.load_type;
    probe_calls = 0;
    b->vorn_probe_count = 0;
    EXPECT_EQ(probe_bitbase_in_search(b.get()), c.probes);
    EXPECT_EQ(probe_calls, c.probes ? 1 : 0);
    EXPECT_EQ(b->vorn_probe_count, c.probes ? 1 : 0);
    if (!c.probes) {
      EXPECT_EQ(b->cur_ply_rec->best_score, -12345);
    }
  }
}

TEST(BitbaseProbe, AnswersBecomeScoresCountedFromTheRoot) {
  StandInProbe stand_in;
  struct Case {
    int answer, ply;
    bool hit;
    int score;
  };
  const std::vector<Case> cases = {
      {500, 3, true, 340},
      {-500, 3, true, -340},
      {0, 3, true, 0},
      // A mate in 1 ply seen at ply 3 is a mate 5 plies from the root.
      {20000 - 40, 3, true, 20000 - 40 * 5},
      {-20000, 2, true, -(20000 - 40 * 3)},
      {99999, 3, false, -12345},
  };
  for (const Case& c : cases) {
    BlockPtr b = block_at("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    place_at_ply(b.get(), c.ply, 0);
    bitbase_probe_ply = c.ply;
    probe_answer = c.answer;
    b->vorn_probe_count = 0;
    EXPECT_EQ(probe_bitbase_in_search(b.get()), c.hit) << c.answer;
    EXPECT_EQ(b->cur_ply_rec->best_score, c.score) << c.answer;
    EXPECT_EQ(b->vorn_probe_count, c.hit ? 1 : 0);
  }
}

TEST(BitbaseProbe, NothingIsAskedWhileTheLibraryIsNotLoaded) {
  StandInProbe stand_in;
  vorn_available = 0;
  BlockPtr b = block_at("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
  place_at_ply(b.get(), 3, 0);
  bitbase_probe_ply = 3;
  EXPECT_FALSE(probe_bitbase_if_loaded(b.get()));
  testing::internal::CaptureStdout();
  EXPECT_FALSE(print_bitbase_score(b.get()));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(probe_calls, 0);
  vorn_available = 1;
  EXPECT_TRUE(probe_bitbase_if_loaded(b.get()));
  EXPECT_EQ(probe_calls, 1);
}

TEST(BitbaseLoader, ALibraryWithoutItsProbeIsNotUsed) {
  probe_vorn_fn = nullptr;
  remove("vorn_partial_loaded.txt");
  testing::internal::CaptureStdout();
  int loaded = load_vorn(KELVARO_PARTIAL_VORN_DIR, 1 << 20);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(loaded, 0);
  EXPECT_EQ(out, "VornProbe not Loaded!\n");
  EXPECT_EQ(probe_vorn_fn, nullptr);
  // Its loader was not called either.
  EXPECT_FALSE(file_exists("vorn_partial_loaded.txt"));
}

TEST(BitbaseLoader, CacheSizesBecomeBytesWithinAnInt) {
  char saved_path[VORN_PATH_SIZE];
  memcpy(saved_path, vorn_path, sizeof saved_path);
  snprintf(vorn_path, sizeof vorn_path, "%s", "/nonexistent/vorn/");
  const std::vector<std::pair<int, int>> cases = {
      {0, 0}, {1, 1048576}, {2047, 2146435072}, {2048, 2147483647}, {1 << 30, 2147483647}, {-1, 0}};
  for (const auto& c : cases) {
    vorn_cache_size = c.first;
    testing::internal::CaptureStdout();
    vorn_loader_thread();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(vorn_cache_size, c.second) << c.first;
  }
  memcpy(vorn_path, saved_path, sizeof saved_path);
  vorn_cache_size = 4;
}

// The legal root moves of b with the bitbases out of play, as think keeps
// them in generation order.
std::vector<Move> legal_root_moves(SearchBlock* b) {
  root_bitbase_mode = 0;
  generate_root_moves(b, 0);
  const PlyRecord* r = b->ply_stack;
  return std::vector<Move>(r->moves, r->moves + r->move_count);
}

std::vector<Move> root_list(const SearchBlock* b) {
  const PlyRecord* r = b->ply_stack;
  return std::vector<Move>(r->moves, r->moves + r->move_count);
}

TEST(BitbaseRoot, MovesFarBelowTheRootAreDroppedAndAFailedProbeEndsTheFilter) {
  StandInProbe stand_in;
  // The root is worth 19000 to white. The child answers are the
  // opponent's, so a move keeps the negated answer as its score.
  BlockPtr b = block_at("8/8/8/3k4/2R5/8/8/4K3 w - - 0 1");
  const std::vector<Move> legal = legal_root_moves(b.get());
  ASSERT_GE(legal.size(), 7u);
  queued_answers = {-19040, 0, -17960, -18000, VORN_NO_VALUE};
  probe_calls = 0;
  root_bitbase_mode = 1;
  generate_root_moves(b.get(), 19000);
  // 0 and 17960 fall more than 1000 below; 18000 is exactly 1000 below and
  // stays. The fifth probe fails: that move and all later ones stay
  // unprobed with score 0.
  std::vector<Move> expected = {legal[0], legal[3], legal[4]};
  expected.insert(expected.end(), legal.begin() + 5, legal.end());
  EXPECT_EQ(root_list(b.get()), expected);
  const std::vector<int> scores(b->ply_stack[0].scores, b->ply_stack[0].scores + b->ply_stack[0].move_count);
  std::vector<int> expected_scores(expected.size(), 0);
  expected_scores[0] = 19040;
  expected_scores[1] = 18000;
  EXPECT_EQ(scores, expected_scores);
  EXPECT_EQ(probe_calls, 5);
  EXPECT_EQ(root_bitbase_mode, 0);
  EXPECT_EQ(fen_of(b.get()), "8/8/8/3k4/2R5/8/8/4K3 w - - 0 1");
}

// A folder holding the project's library and the named tables, made by its
// generator (a second or so for KQK and KRK).
bool make_library_dir(TestDir* dir, const char* tables) {
  if (!make_test_dir(dir, EngineOptions())) return false;
  std::string copy = "cp '" KELVARO_VORN_LIBRARY "' '" + dir->path + "/vornso.so'";
  std::string generate = "'" KELVARO_VORN_TOOL "' generate '" + dir->path + "' " + tables + " 2>/dev/null";
  return system(copy.c_str()) == 0 && system(generate.c_str()) == 0;
}

// Loads the library from dir for one test and puts the settings back after.
struct LoadedLibrary {
  VornProbeFn saved_fn = probe_vorn_fn;
  int saved_available = vorn_available.load();
  int saved_load_type = vorn_load_type;
  int saved_probe_ply = bitbase_probe_ply;
  bool loaded = false;
  explicit LoadedLibrary(const TestDir& dir) {
    vorn_load_type = 1;
    loaded = load_vorn(dir.path.c_str(), 4 << 20) == 1;
    vorn_available = loaded;
  }
  ~LoadedLibrary() {
    probe_vorn_fn = saved_fn;
    vorn_available = saved_available;
    vorn_load_type = saved_load_type;
    bitbase_probe_ply = saved_probe_ply;
  }
};

TEST(BitbaseRoot, TheRealTablesDropEveryMoveThatHangsTheRook) {
  TestDir dir;
  ASSERT_TRUE(make_library_dir(&dir, "KRK"));
  LoadedLibrary library(dir);
  ASSERT_TRUE(library.loaded);
  // The black king attacks the rook: a king move, or a rook move next to
  // the black king, gives the rook away and the win with it.
  const char* fen = "8/8/8/3k4/2R5/8/8/4K3 w - - 0 1";
  BlockPtr b = block_at(fen);
  const std::vector<Move> legal = legal_root_moves(b.get());
  int root_value = 0;
  ASSERT_TRUE(probe_bitbase(b.get(), &root_value));
  ASSERT_GT(root_value, 0);
  root_bitbase_mode = 1;
  generate_root_moves(b.get(), root_value);
  EXPECT_EQ(root_bitbase_mode, 1);
  const std::vector<Move> kept = root_list(b.get());
  std::vector<std::string> kept_text;
  for (Move m : kept) {
    char text[16];
    move_to_coord(m, text);
    kept_text.push_back(text);
  }
  for (const char* hangs : {"c4c5", "c4c6", "c4d4", "c4e4", "e1d1", "e1d2", "e1e2", "e1f1", "e1f2"}) {
    EXPECT_EQ(std::count(kept_text.begin(), kept_text.end(), hangs), 0) << hangs;
  }
  // Every other move keeps the win within the margin, in generation order,
  // with the negated answer for the position it leads to.
  std::vector<Move> expected;
  std::vector<int> expected_scores;
  for (Move m : legal) {
    make_move(b.get(), m);
    int s = 0;
    EXPECT_TRUE(probe_bitbase(b.get(), &s));
    unmake_move(b.get());
    if (-s - root_value < -1000) continue;
    expected.push_back(m);
    expected_scores.push_back(-s);
  }
  EXPECT_EQ(kept, expected);
  EXPECT_EQ(kept.size(), legal.size() - 9);
  EXPECT_EQ(std::vector<int>(b->ply_stack[0].scores, b->ply_stack[0].scores + kept.size()), expected_scores);
}

// The project's own library with KQK and KRK made by its generator in a
// folder of the test's own.
TEST(BitbaseLibrary, ScoreAndSearchProbesInKqkAndKrk) {
  TestDir dir;
  ASSERT_TRUE(make_test_dir(&dir, EngineOptions()));
  std::string copy = "cp '" KELVARO_VORN_LIBRARY "' '" + dir.path + "/vornso.so'";
  ASSERT_EQ(system(copy.c_str()), 0);
  std::string generate = "'" KELVARO_VORN_TOOL "' generate '" + dir.path + "' KQK KRK 2>/dev/null";
  ASSERT_EQ(system(generate.c_str()), 0);

  VornProbeFn saved_fn = probe_vorn_fn;
  int saved_available = vorn_available.load();
  int saved_probe_ply = bitbase_probe_ply;
  vorn_load_type = 1;
  ASSERT_EQ(load_vorn(dir.path.c_str(), 4 << 20), 1);
  vorn_available = 1;

  struct Case {
    const char* fen;
    const char* line;
  };
  const std::vector<Case> cases = {
      // Ra8 mates: a win in 1 ply.
      {"7k/8/6K1/8/8/8/8/R7 w - - 0 1", "bitbase_score = 19960\n"},
      {"R6k/8/6K1/8/8/8/8/8 b - - 0 1", "bitbase_score = -20000\n"},
      // Black takes the rook.
      {"6Rk/8/8/8/8/8/8/K7 b - - 0 1", "bitbase_score = 0\n"},
      // The colours the other way round.
      {"7K/8/6k1/8/8/8/8/r7 b - - 0 1", "bitbase_score = 19960\n"},
      {"r6K/8/6k1/8/8/8/8/8 w - - 0 1", "bitbase_score = -20000\n"},
      // KQK: the queen mates on g7 at once.
      {"7k/8/5K2/8/8/8/8/6Q1 w - - 0 1", "bitbase_score = 19960\n"},
      // Six men: the static evaluation answers.
      {"4k3/pp6/8/8/8/8/PP6/4K3 w - - 0 1", ""},
  };
  for (const Case& c : cases) {
    BlockPtr b = block_at(c.fen);
    testing::internal::CaptureStdout();
    bool printed = print_bitbase_score(b.get());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line) << c.fen;
    EXPECT_EQ(printed, c.line[0] != '\0') << c.fen;
  }
  // Every KRK position with white to move wins within 31 plies, and the
  // longest takes exactly that; a search at ply 2 sees it 3 plies later.
  BlockPtr b = block_at("8/8/8/8/8/8/8/R3K2k w - - 0 1");
  int longest = 0;
  for (int wk = 0; wk < 64; ++wk)
    for (int bk = 0; bk < 64; ++bk)
      for (int r = 0; r < 64; ++r) {
        if (wk == bk || wk == r || bk == r) continue;
        int s = probe_vorn_fn(0, wk, bk, WROOK, r, 0, 0, 0, 0);
        if (s == 99999) continue;  // black in check with white to move
        ASSERT_GT(s, 0);
        longest = std::max(longest, (20000 - s) / 40);
      }
  EXPECT_EQ(longest, 31);
  place_at_ply(b.get(), 2, 0);
  bitbase_probe_ply = 2;
  ASSERT_TRUE(probe_bitbase_in_search(b.get()));
  int s = 0;
  ASSERT_TRUE(probe_bitbase(b.get(), &s));
  EXPECT_EQ(b->cur_ply_rec->best_score, s - 40 * 3);

  probe_vorn_fn = saved_fn;
  vorn_available = saved_available;
  bitbase_probe_ply = saved_probe_ply;
}

// At the probe ply the node search answers from the tables and searches no
// further: each root move's child is probed, at most twice (the root's
// internal deepening may visit it first), never searched below (that takes
// hundreds of probes in the quiescence leaves), and the root sees the mate
// at its exact distance (mate in 9, 17 plies, from a 4-ply search).
TEST(BitbaseLibrary, TheNodeSearchTakesTheTablesValueAtTheProbePly) {
  TestDir dir;
  ASSERT_TRUE(make_library_dir(&dir, "KRK"));
  LoadedLibrary library(dir);
  ASSERT_TRUE(library.loaded);
  BlockPtr b = block_at("8/5k2/8/3K4/8/8/8/7R w - - 0 1");
  const size_t legal = legal_root_moves(b.get()).size();
  clear_hash_tables();
  prepare_search(b.get());
  bitbase_probe_ply = 1;
  b->vorn_probe_count = 0;
  EXPECT_EQ(search_once(b.get(), 4), MATE_SCORE - 40 * 18);
  EXPECT_GE(b->vorn_probe_count, (int)legal);
  EXPECT_LE(b->vorn_probe_count, 2 * (int)legal);
}

