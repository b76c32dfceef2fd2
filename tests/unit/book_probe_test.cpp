// Probing a book: lookups at the edges of each side's table, the draw
// filter, the printed table, the weighted choice with its noise, records of
// no games, damaged headers, and the book the fixture PGN builds.

#include <algorithm>
#include <regex>

#include "board/movegen.h"
#include "book_helpers.h"

namespace {

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

struct Probe {
  Move chosen;
  std::string output;
};

// Probes the legal moves of b's position in the book at path.
Probe probe_at(SearchBlock* b, const std::string& path) {
  Probe probe;
  testing::internal::CaptureStdout();
  bool loaded = load_book_file(path.c_str());
  PlyRecord* rec = b->cur_ply_rec;
  rec->move_count = gen_legal_moves(b, rec->moves);
  char before[256];
  get_fen(b, before);
  probe.chosen = loaded ? probe_book(b) : 0;
  probe.output = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(loaded) << probe.output;
  EXPECT_EQ(fen_of(b), std::string(before));
  load_book_file("");
  return probe;
}

std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// The moves a printed table names, in its order.
std::vector<std::string> table_moves(const std::string& output) {
  std::vector<std::string> moves;
  std::regex row("^ *(\\S+) +-?\\d+ +[0-9.]+% ");
  for (const std::string& line : split(output)) {
    std::smatch m;
    if (std::regex_search(line, m, row)) moves.push_back(m[1]);
  }
  return moves;
}

std::vector<uint64_t> start_move_keys() {
  BlockPtr b = new_block();
  set_start_position(b.get());
  Move moves[MAX_MOVES];
  int n = gen_legal_moves(b.get(), moves);
  std::vector<uint64_t> keys;
  for (int i = 0; i < n; i++) {
    make_move(b.get(), moves[i]);
    keys.push_back(b->hash_key);
    unmake_move(b.get());
  }
  std::sort(keys.begin(), keys.end());
  return keys;
}

std::string lan_after_start(uint64_t key) {
  BlockPtr b = new_block();
  set_start_position(b.get());
  Move moves[MAX_MOVES];
  int n = gen_legal_moves(b.get(), moves);
  for (int i = 0; i < n; i++) {
    make_move(b.get(), moves[i]);
    bool hit = b->hash_key == key;
    unmake_move(b.get());
    if (hit) {
      char text[LAN_TEXT_SIZE];
      move_to_lan(moves[i], text);
      return text;
    }
  }
  return "";
}

TEST(BookProbe, BisectionFindsTheEdgesOfEachTableAndNothingBeyond) {
  std::vector<uint64_t> k = start_move_keys();
  ASSERT_EQ(k.size(), 20u);
  ScratchDir dir;
  // White's three records: the smallest key, a middle one and the second
  // largest. Black's first record is the largest key of a white move: a
  // bisection that strays past white's table (to record 3) would find it.
  write_raw_book(dir.file("edges.bin"),
                 {book_entry(k[0], 1, 0, 0, 100), book_entry(k[9], 2, 0, 0, 100),
                  book_entry(k[18], 3, 0, 0, 100)},
                 {book_entry(k[19], 50, 0, 0, 100), book_entry(~0ull, 1, 0, 0, 100)});
  BlockPtr b = new_block();
  set_start_position(b.get());
  Probe probe = probe_at(b.get(), dir.file("edges.bin"));
  std::vector<std::string> expected = {lan_after_start(k[18]), lan_after_start(k[9]),
                                       lan_after_start(k[0])};
  EXPECT_EQ(table_moves(probe.output), expected) << probe.output;

  // Empty white table: black's records are never white's.
  write_raw_book(dir.file("black_only.bin"), {}, {book_entry(k[0], 1, 0, 0, 100)});
  probe = probe_at(b.get(), dir.file("black_only.bin"));
  EXPECT_EQ(probe.output, "");
  EXPECT_EQ(probe.chosen, 0u);

  // A one-record table for each side; black's lookups start behind white's.
  write_raw_book(dir.file("one_each.bin"), {book_entry(k[19], 1, 0, 0, 100)},
                 {book_entry(key_after("e2e4 e7e5"), 4, 0, 0, 100)});
  play_moves(b.get(), "e2e4");
  probe = probe_at(b.get(), dir.file("one_each.bin"));
  EXPECT_EQ(table_moves(probe.output), std::vector<std::string>{"e7-e5"});
}

TEST(BookProbe, DrawFilterPassesOverRepetitionsAndTheFiftyMoveRule) {
  ScratchDir dir;
  write_raw_book(dir.file("rep.bin"),
                 sorted({book_entry(key_after("g1f3"), 9, 0, 0, 100),
                         book_entry(key_after("e2e4"), 1, 0, 0, 100)}),
                 {});
  BlockPtr b = new_block();
  set_start_position(b.get());
  EXPECT_EQ(table_moves(probe_at(b.get(), dir.file("rep.bin")).output),
            (std::vector<std::string>{"Ng1-f3", "e2-e4"}));
  // After the knights went out and back, Nf3 would repeat the position
  // after the first Nf3.
  play_moves(b.get(), "g1f3 g8f6 f3g1 f6g8");
  Probe probe = probe_at(b.get(), dir.file("rep.bin"));
  EXPECT_EQ(table_moves(probe.output), std::vector<std::string>{"e2-e4"});

  // Fifty-move count 99: a quiet move reaches 100 and is passed over unless
  // it gives check.
  const char* fen = "4k3/8/8/8/8/8/8/R3K3 w - - 99 80";
  BlockPtr quiet = block_at(fen);
  play_moves(quiet.get(), "a1a2");
  BlockPtr check = block_at(fen);
  play_moves(check.get(), "a1a8");
  write_raw_book(dir.file("fifty.bin"),
                 sorted({book_entry(quiet->hash_key, 5, 0, 0, 100),
                         book_entry(check->hash_key, 1, 0, 0, 100)}),
                 {});
  BlockPtr f = block_at(fen);
  probe = probe_at(f.get(), dir.file("fifty.bin"));
  EXPECT_EQ(table_moves(probe.output), std::vector<std::string>{"Ra1-a8"});
  EXPECT_EQ(probe.chosen & 0xFFFF, (Move)(A1 | (A8 << 8)));
}

TEST(BookProbe, PrintedTableAndChoice) {
  ScratchDir dir;
  // e4: 3 wins, 1 loss (played 4, score 75); d4: 5 games with learn 0;
  // Nf3: a record of no games. Total 9: e4's sort value is
  // 100 * 0.01 * 4 * 75 / 9 = 33, plus noise of 0 to 15.
  write_raw_book(dir.file("table.bin"),
                 sorted({book_entry(key_after("e2e4"), 3, 1, 0, 100),
                         book_entry(key_after("d2d4"), 1, 1, 3, 0),
                         book_entry(key_after("g1f3"), 0, 0, 0, 100)}),
                 {});
  BlockPtr b = new_block();
  set_start_position(b.get());
  for (unsigned seed = 0; seed < 50; seed++) {
    srand(seed);
    Probe probe = probe_at(b.get(), dir.file("table.bin"));
    std::regex expected(
        "  Move   Played     \\+        -        =     Learn  Sortv\n"
        " d2-d4        5   20\\.00%   20\\.00%   60\\.00%      0      0\n"
        " e2-e4        4   75\\.00%   25\\.00%    0\\.00%    100     (\\d+)\n"
        "Ng1-f3        0    0\\.00%    0\\.00%    0\\.00%    100      0\n");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(probe.output, m, expected)) << probe.output;
    int sort_value = std::stoi(m[1]);
    EXPECT_GE(sort_value, 33);
    EXPECT_LE(sort_value, 48);
    char text[LAN_TEXT_SIZE];
    move_to_lan(probe.chosen, text);
    EXPECT_STREQ(text, "e2-e4");
  }
}

TEST(BookProbe, OneScoringMoveIsChosenWithNoiseOnTop) {
  // The worked case: one found move of 10 games, score 50, learn 100.
  ScratchDir dir;
  write_raw_book(dir.file("one.bin"), {book_entry(key_after("c2c4"), 4, 4, 2, 100)}, {});
  BlockPtr b = new_block();
  set_start_position(b.get());
  int low = 100, high = 0;
  for (unsigned seed = 1; seed <= 300; seed++) {
    srand(seed);
    Probe probe = probe_at(b.get(), dir.file("one.bin"));
    std::smatch m;
    ASSERT_TRUE(std::regex_search(probe.output, m, std::regex("c2-c4 +10 .* 100 +(\\d+)\n")))
        << probe.output;
    int value = std::stoi(m[1]);
    low = std::min(low, value);
    high = std::max(high, value);
    char text[LAN_TEXT_SIZE];
    move_to_lan(probe.chosen, text);
    EXPECT_STREQ(text, "c2-c4");
  }
  EXPECT_GE(low, 50);
  EXPECT_LE(high, 65);
  EXPECT_GT(high, low);  // the noise moves it
}

TEST(BookProbe, NothingChosenFromRecordsWithoutScore) {
  ScratchDir dir;
  struct Case {
    const char* name;
    BookEntry entry;
  };
  const Case cases[] = {
      {"no games", book_entry(key_after("e2e4"), 0, 0, 0, 100)},
      {"learn 0", book_entry(key_after("e2e4"), 9, 0, 0, 0)},
      {"all lost", book_entry(key_after("e2e4"), 0, 9, 0, 100)},
  };
  BlockPtr b = new_block();
  set_start_position(b.get());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_raw_book(dir.file("zero.bin"), {c.entry}, {});
    Probe probe = probe_at(b.get(), dir.file("zero.bin"));
    EXPECT_EQ(probe.chosen, 0u);
    EXPECT_TRUE(has(probe.output, " e2-e4 ")) << probe.output;
  }
}

TEST(BookProbe, ADamagedHeaderIsNotUsed) {
  ScratchDir dir;
  std::string sound = raw_book_bytes({book_entry(key_after("e2e4"), 1, 0, 0, 100)}, {});
  struct Case {
    const char* name;
    std::string bytes;
  };
  std::string too_many = sound;
  too_many[0] = 2;  // two white records announced, one present
  std::string huge = sound;
  huge[7] = (char)0xff;  // black count near 2^32
  const Case cases[] = {
      {"more records announced", too_many},
      {"a count past any file", huge},
      {"trailing bytes", sound + "x"},
      {"no header", "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_text_file(dir.file("bad.bin"), c.bytes);
    testing::internal::CaptureStdout();
    bool loaded = load_book_file(dir.file("bad.bin").c_str());
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(loaded);
    EXPECT_EQ(book_file, nullptr);
    EXPECT_TRUE(has(output, "damaged (")) << output;
    EXPECT_TRUE(has(output, "): not used\n")) << output;
    // With no file open a probe finds nothing and prints nothing.
    BlockPtr b = new_block();
    set_start_position(b.get());
    b->cur_ply_rec->move_count = gen_legal_moves(b.get(), b->cur_ply_rec->moves);
    testing::internal::CaptureStdout();
    EXPECT_EQ(probe_book(b.get()), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  }
}

TEST(BookProbe, TheFixtureBookPlaysItsOwnLines) {
  // The fixture's book at 3 half-moves: white has e4 (learn 400) and d4
  // (learn 0): e4 is always chosen; after e4 black's only scoring record
  // is e5 (1 loss, 1 draw).
  ScratchDir dir;
  BlockPtr builder = new_block();
  set_start_position(builder.get());
  testing::internal::CaptureStdout();
  ASSERT_TRUE(build_book(builder.get(), data_file("book_cases.pgn").c_str(),
                         dir.file("cases.bin").c_str(), 100, 3, BOOK_KEEP_BOTH));
  testing::internal::GetCapturedStdout();
  BlockPtr b = new_block();
  set_start_position(b.get());
  Probe white = probe_at(b.get(), dir.file("cases.bin"));
  EXPECT_EQ(table_moves(white.output), (std::vector<std::string>{"e2-e4", "d2-d4"}));
  char text[LAN_TEXT_SIZE];
  move_to_lan(white.chosen, text);
  EXPECT_STREQ(text, "e2-e4");
  make_move(b.get(), white.chosen);
  Probe black = probe_at(b.get(), dir.file("cases.bin"));
  EXPECT_TRUE(has(black.output, " e7-e5        2    0.00%   50.00%   50.00%    100     "))
      << black.output;
  move_to_lan(black.chosen, text);
  EXPECT_STREQ(text, "e7-e5");
}

TEST(BookProbe, RealGamesBookPlaysLegalBookMoves) {
  // Books of the games of both sites, merged, played from both sides until
  // the book has no move.
  ScratchDir dir;
  BlockPtr b = new_block();
  set_start_position(b.get());
  testing::internal::CaptureStdout();
  ASSERT_TRUE(build_book(b.get(), data_file("book_site_a.pgn").c_str(), dir.file("a.bin").c_str(),
                         1000, 30, BOOK_KEEP_BOTH));
  ASSERT_TRUE(build_book(b.get(), data_file("book_site_b.pgn").c_str(), dir.file("b.bin").c_str(),
                         1000, 30, BOOK_KEEP_BOTH));
  merge_books(dir.file("a.bin").c_str(), dir.file("b.bin").c_str(), dir.file("m.bin").c_str(), 1,
              1);
  testing::internal::GetCapturedStdout();
  for (unsigned seed = 1; seed <= 5; seed++) {
    set_start_position(b.get());
    srand(seed);
    int played = 0;
    for (; played < 30; played++) {
      Probe probe = probe_at(b.get(), dir.file("m.bin"));
      if (!probe.chosen) break;
      // The chosen move is a legal move of the position and a row of its
      // table.
      Move legal[MAX_MOVES];
      int n = gen_legal_moves(b.get(), legal);
      ASSERT_TRUE(std::find(legal, legal + n, probe.chosen) != legal + n);
      char text[LAN_TEXT_SIZE];
      move_to_lan(probe.chosen, text);
      std::vector<std::string> rows = table_moves(probe.output);
      ASSERT_TRUE(std::find(rows.begin(), rows.end(), text) != rows.end()) << probe.output;
      make_move(b.get(), probe.chosen);
    }
    EXPECT_GE(played, 2);
  }
}

}  // namespace
