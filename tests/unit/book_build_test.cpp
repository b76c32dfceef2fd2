// The book builder: the worked PGN fixture checked record by record (results
// per side, the half-move limit, the colour filter, annotation factors,
// comments across lines), promotions, long lines and long games, counters
// at their top, and every way a build can fail without writing a book or
// without touching the book and the games already there.

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>

#include "board/movegen.h"
#include "book/book_file.h"
#include "book/pgn_reader.h"
#include "book_helpers.h"

namespace {

// One expected book record: the position reached by `moves` from the start gives its key, and the
// four counters are compared field by field with the built book.
struct ExpectedRecord {
  const char* moves;  // from the start position, coordinate text
  int wins, losses, draws, learn;
};

// The keys come from replaying each move list on a fresh block. The table is then sorted by key,
// as a built book stores it, so a test can list its records in any order. The comparison is on
// uint64_t, so keys at or above 2^63 sort high.
std::vector<BookEntry> expected_table(const std::vector<ExpectedRecord>& records) {
  std::vector<BookEntry> table;
  for (const ExpectedRecord& r : records)
    table.push_back(book_entry(key_after(r.moves), r.wins, r.losses, r.draws, r.learn));
  std::sort(table.begin(), table.end(),
            [](const BookEntry& a, const BookEntry& b) { return a.key < b.key; });
  return table;
}

// The size is asserted first so that the loop never indexes past the shorter table. The trace
// names the side and the record index of any mismatch.
void expect_same_table(const std::vector<BookEntry>& actual, const std::vector<BookEntry>& expected,
                       const char* side) {
  ASSERT_EQ(actual.size(), expected.size()) << side;
  for (size_t i = 0; i < actual.size(); i++) {
    SCOPED_TRACE(std::string(side) + " record " + std::to_string(i));
    EXPECT_EQ(actual[i].key, expected[i].key);
    EXPECT_EQ(actual[i].wins, expected[i].wins);
    EXPECT_EQ(actual[i].losses, expected[i].losses);
    EXPECT_EQ(actual[i].draws, expected[i].draws);
    EXPECT_EQ(actual[i].learn, expected[i].learn);
  }
}

// One build's outcome: its return value, all it printed, the output file as read back byte by
// byte, and the position left on the block. If no file was written, `book` is empty and not sound.
struct BuildRun {
  bool ok;
  std::string output;
  RawBook book;
  std::string final_fen;
};

// The block starts at the standard position, and build_book plays each game on it. `final_fen`
// therefore shows where the last game left it. The book is read back even after a failed build, so
// tests can check that no file appeared.
BuildRun run_build(const std::string& pgn, const std::string& out, int size, int half_plies,
                   int colour) {
  BlockPtr b = new_block();
  set_start_position(b.get());
  BuildRun run;
  testing::internal::CaptureStdout();
  run.ok = build_book(b.get(), pgn.c_str(), out.c_str(), size, half_plies, colour);
  run.output = testing::internal::GetCapturedStdout();
  run.book = read_raw_book(out);
  run.final_fen = fen_of(b.get());
  return run;
}

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The fixture's games at 3 half-moves: the first two half-moves of each
// game with a result count; a '?' zeroes learn for good, each '!' of the
// first run multiplies it by 4, the unfinished game adds nothing, and the
// tag and move inside the comment are never read.
const std::vector<ExpectedRecord> FIXTURE_WHITE = {
    {"e2e4", 1, 0, 1, 400},
    {"d2d4", 1, 1, 0, 0},
};
// Black records are keyed by the position after Black's reply, and white records by the position
// after White's move.
const std::vector<ExpectedRecord> FIXTURE_BLACK = {
    {"e2e4 e7e5", 0, 1, 1, 100},
    {"d2d4 d7d5", 1, 0, 0, 1600},
    {"d2d4 g8f6", 0, 1, 0, 100},
};

TEST(BookBuild, FixtureRecordByRecord) {
  ScratchDir dir;
  BuildRun run =
      run_build(data_file("book_cases.pgn"), dir.file("cases.bin"), 100, 3, BOOK_KEEP_BOTH);
  ASSERT_TRUE(run.ok) << run.output;
  ASSERT_TRUE(run.book.sound);
  expect_same_table(run.book.white, expected_table(FIXTURE_WHITE), "white");
  expect_same_table(run.book.black, expected_table(FIXTURE_BLACK), "black");
  // The build prints one progress line per game read, including the unfinished fifth game, ending
  // in a tab and a carriage return so each overwrites the last. Then come the per-side position
  // counts, 2 and 3, which match the table sizes.
  EXPECT_EQ(run.output,
            "Game 1\t\rGame 2\t\rGame 3\t\rGame 4\t\rGame 5\t\r"
            "\nw_positions 2\nb_positions 3\nSorting...\nWriting...\nFinished\n");
}

TEST(BookBuild, HalfMoveLimitAndColourFilter) {
  struct Case {
    int half_plies;
    int colour;
    std::vector<ExpectedRecord> white, black;
  };
  // With 2 half-moves only White's first move is recorded (2 - 1 = 1), so the black table stays
  // empty. A colour filter empties the other side's table without changing the kept one.
  const Case cases[] = {
      // N half-moves record N - 1 of each game.
      {1, BOOK_KEEP_BOTH, {}, {}},
      {2, BOOK_KEEP_BOTH, FIXTURE_WHITE, {}},
      {3, BOOK_KEEP_WHITE, FIXTURE_WHITE, {}},
      {3, BOOK_KEEP_BLACK, {}, FIXTURE_BLACK},
      // Nf3 and c4 come in at four half-moves; the unfinished game still
      // adds nothing.
      {4,
       BOOK_KEEP_WHITE,
       {{"e2e4", 1, 0, 1, 400},
        {"d2d4", 1, 1, 0, 0},
        {"e2e4 e7e5 g1f3", 1, 0, 1, 100},
        {"d2d4 d7d5 c2c4", 0, 1, 0, 100},
        {"d2d4 g8f6 c2c4", 1, 0, 0, 100}},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("half_plies " + std::to_string(c.half_plies) + " colour " +
                 std::to_string(c.colour));
    // A fresh folder per case keeps each build from reading or replacing the previous case's book.
    ScratchDir dir;
    BuildRun run =
        run_build(data_file("book_cases.pgn"), dir.file("cases.bin"), 100, c.half_plies, c.colour);
    ASSERT_TRUE(run.ok) << run.output;
    expect_same_table(run.book.white, expected_table(c.white), "white");
    expect_same_table(run.book.black, expected_table(c.black), "black");
  }
}

TEST(BookBuild, PromotionIsOneMoveAndTheBlockKeepsTheLastPosition) {
  ScratchDir dir;
  BuildRun run =
      run_build(data_file("book_promotion.pgn"), dir.file("promo.bin"), 100, 100, BOOK_KEEP_BOTH);
  ASSERT_TRUE(run.ok) << run.output;
  // The pawn capture on g8 with promotion must count as a single half-move. After it, Black's h8g8
  // recaptures, and the game ends 0-1.
  const char* line = "e2e4 f7f5 e4f5 g7g6 f5g6 g8f6 g6h7 f6g8 h7g8q";
  uint64_t after_promotion = key_after(line);
  uint64_t after_reply = key_after(std::string(line) + " h8g8");
  // Looks for a record with this key that carries the one loss of this 0-1 game.
  auto holds = [](const std::vector<BookEntry>& table, uint64_t key) {
    for (const BookEntry& e : table)
      if (e.key == key && e.losses == 1) return true;
    return false;
  };
  EXPECT_TRUE(holds(run.book.white, after_promotion));
  for (const BookEntry& e : run.book.black) EXPECT_EQ(e.wins, 1);
  bool reply_found = false;
  for (const BookEntry& e : run.book.black) reply_found = reply_found || e.key == after_reply;
  EXPECT_TRUE(reply_found);
  // Five moves per side (e4, exf5, fxg6, gxh7, hxg8=Q against f5, g6, Nf6, Ng8, Rxg8) give five
  // records each. A promotion split into two moves would change these counts.
  EXPECT_EQ(run.book.white.size(), 5u);
  EXPECT_EQ(run.book.black.size(), 5u);
  // White is to move at move 6 with a half-move clock of 0 after the capture, and Black has lost
  // kingside castling after the rook move. This shows the block keeps the last position of the
  // last game.
  EXPECT_EQ(run.final_fen, "rnbqkbr1/ppppp3/8/8/8/8/PPPP1PPP/RNBQKBNR w KQq - 0 6");
}

// A game of knight moves there and back, on one line of `length` or more
// characters that starts with a comment of `pad` characters, so that the
// tokens fall differently on the edges of the read buffer.
std::string knight_game(int half_moves, int pad, const char* result) {
  // The header, the blank line and the padded comment come first. Each pad value moves every later
  // token one character further along the line.
  std::string text = std::string("[Result \"") + result + "\"]\n\n{" + std::string(pad, 'x') + "}";
  // The four moves bring both knights home, so the game stays legal for any length. White's moves
  // reach only two positions, after Nf3 and after Ng1.
  const char* cycle[4] = {"Nf3", "Nf6", "Ng1", "Ng8"};
  for (int i = 0; i < half_moves; i++) {
    // A move number precedes every White move: i = 0 gives "1." and i = 2 gives "2.".
    if (i % 2 == 0) text += " " + std::to_string(i / 2 + 1) + ".";
    text += std::string(" ") + cycle[i % 4];
  }
  return text + " " + result + "\n\n";
}

// Adds every result counted in both tables, which is one per recorded half-move of a finished
// game.
int counted(const RawBook& book) {
  int sum = 0;
  for (const std::vector<BookEntry>* t : {&book.white, &book.black})
    for (const BookEntry& e : *t) sum += e.wins + e.losses + e.draws;
  return sum;
}

TEST(BookBuild, TokensAcrossTheBufferEdgeStayWhole) {
  ScratchDir dir;
  // 400 half-moves make a line of about 3000 characters and 600 tokens.
  for (int pad = 0; pad < 12; pad++) {
    SCOPED_TRACE("pad " + std::to_string(pad));
    std::string pgn = dir.file("long.pgn");
    // The 5000-character tag line is longer than the read buffer on its own, before the long
    // movetext line even starts.
    write_text_file(pgn,
               "[Annotator \"" + std::string(5000, 'a') + "\"]\n" + knight_game(400, pad, "1-0"));
    BuildRun run = run_build(pgn, dir.file("long.bin"), 100, 1000, BOOK_KEEP_BOTH);
    ASSERT_TRUE(run.ok) << run.output.substr(0, 300);
    EXPECT_EQ(counted(run.book), 400);
    // The 200 White moves fall on just two positions, each scored as a win under 1-0. The 200
    // Black replies score losses.
    ASSERT_EQ(run.book.white.size(), 2u);
    EXPECT_EQ(run.book.white[0].wins + run.book.white[1].wins, 200);
    EXPECT_EQ(run.book.black[0].losses + run.book.black[1].losses, 200);
  }
}

TEST(BookBuild, RealLongLinesBuildAsTheirShortLineCopy) {
  // The fixture's last game has a line of over 2047 characters; the same
  // games wrapped at blanks must give the same book byte for byte.
  std::string text = read_text_file(data_file("book_site_a.pgn"));
  size_t longest = 0;
  std::string wrapped;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    longest = std::max(longest, line.size());
    // Tags and blank lines are copied unchanged; only the movetext is wrapped.
    if (line.empty() || line[0] == '[') {
      wrapped += line + "\n";
      continue;
    }
    std::string row;
    std::istringstream words(line);
    std::string word;
    while (words >> word) {
      // A word that would push the row past 70 characters starts a new row. A word longer than 70
      // characters gets a row of its own.
      if (!row.empty() && row.size() + word.size() > 70) {
        wrapped += row + "\n";
        row.clear();
      }
      row += (row.empty() ? "" : " ") + word;
    }
    wrapped += row + "\n";
  }
  // Without a line longer than the buffer, the byte comparison below would prove nothing about
  // long lines.
  ASSERT_GT(longest, (size_t)PGN_BUFFER_SIZE);
  ScratchDir dir;
  write_text_file(dir.file("wrapped.pgn"), wrapped);
  BuildRun real =
      run_build(data_file("book_site_a.pgn"), dir.file("real.bin"), 5000, 200, BOOK_KEEP_BOTH);
  BuildRun short_lines =
      run_build(dir.file("wrapped.pgn"), dir.file("wrapped.bin"), 5000, 200, BOOK_KEEP_BOTH);
  ASSERT_TRUE(real.ok) << real.output;
  ASSERT_TRUE(short_lines.ok) << short_lines.output;
  EXPECT_GT(real.book.white.size(), 100u);
  // The two files are compared as raw bytes, so even the record order must match.
  EXPECT_EQ(read_text_file(dir.file("real.bin")), read_text_file(dir.file("wrapped.bin")));
}

TEST(BookBuild, AGameLongerThanTheHistoryEndsItsRecordingCleanly) {
  ScratchDir dir;
  std::string pgn = dir.file("endless.pgn");
  // The second game follows the 1000-half-move one to show that reading resumes at the next game
  // once the long one is cut off.
  write_text_file(pgn, knight_game(1000, 0, "1-0") + "[Result \"0-1\"]\n\n1. e4 0-1\n");
  BuildRun run = run_build(pgn, dir.file("endless.bin"), 100, 5000, BOOK_KEEP_BOTH);
  ASSERT_TRUE(run.ok) << run.output.substr(0, 300);
  EXPECT_TRUE(has(run.output, "Game 1 longer than 896 half-moves: the rest of it is not read\n"));
  // 896 half-moves of the first game, then e4 of the second.
  EXPECT_EQ(counted(run.book), (int)MAX_GAME_PLY + 1);
  // An rfind at position 0 tests for a prefix. The block ends after e4 of the second game, so
  // nothing of the cut-off game remains on it.
  EXPECT_EQ(run.final_fen.rfind("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq", 0), 0u);
}

TEST(BookBuild, AStrayClosingBraceHidesNoLaterTag) {
  ScratchDir dir;
  write_text_file(dir.file("stray.pgn"),
             "[Result \"1-0\"]\n\n1. e4 } e5 1-0\n\n[Result \"0-1\"]\n\n1. d4 {a} 0-1\n");
  BuildRun run = run_build(dir.file("stray.pgn"), dir.file("stray.bin"), 10, 3, BOOK_KEEP_BOTH);
  ASSERT_TRUE(run.ok) << run.output;
  expect_same_table(run.book.white,
                    expected_table({{"e2e4", 1, 0, 0, 100}, {"d2d4", 0, 1, 0, 100}}), "white");
  expect_same_table(run.book.black, expected_table({{"e2e4 e7e5", 0, 1, 0, 100}}), "black");
}

TEST(BookBuild, CountersStopAtTheTop) {
  ScratchDir dir;
  std::string pgn = dir.file("many.pgn");
  std::string text;
  // 65540 wins for e4; learn 100 * 4^4 = 25600, then * 4 again, and one
  // more of eight '!' (4^8 is the cap of the factor).
  for (int i = 0; i < 65540; i++) text += "[Result \"1-0\"]\n1. e4 1-0\n";
  // Both d4 games are lost, so losses reach 2. Their learn value, 100 * 4^4 * 4 = 102400, is
  // clipped to 65535.
  text += "[Result \"0-1\"]\n1. d4!!!! 0-1\n[Result \"0-1\"]\n1. d4! 0-1\n";
  text += "[Result \"1-0\"]\n1. c4!!!!!!!!!!!! 1-0\n";
  write_text_file(pgn, text);
  // Two half-moves keep only White's first move, so the black table stays empty.
  BuildRun run = run_build(pgn, dir.file("many.bin"), 10, 2, BOOK_KEEP_BOTH);
  ASSERT_TRUE(run.ok);
  expect_same_table(
      run.book.white,
      expected_table(
          {{"e2e4", 65535, 0, 0, 100}, {"d2d4", 0, 2, 0, 65535}, {"c2c4", 1, 0, 0, 65535}}),
      "white");
}

TEST(BookBuild, FailuresWriteNoBook) {
  ScratchDir dir;
  write_text_file(dir.file("nag.pgn"), "[Result \"1-0\"]\n\n1. e4 $1 e5 1-0\n");
  write_text_file(dir.file("variation.pgn"), "[Result \"1-0\"]\n\n1. e4 (1. d4) e5 1-0\n");
  write_text_file(dir.file("illegal.pgn"), "[Event \"x\"]\n[Result \"1-0\"]\n\n1. e4 e5\n2. Ke3 1-0\n");
  // A 3000-character token is longer than the read buffer, so the error message shows it only in
  // shortened form.
  write_text_file(dir.file("clipped.pgn"), "[Result \"1-0\"]\n\n1. e4 " + std::string(3000, 'a') + "\n");
  // This file has no blank line after the tag. It has three half-moves, so a book sized for one
  // record overflows.
  write_text_file(dir.file("two.pgn"), "[Result \"1-0\"]\n1. e4 e5 2. d4 1-0\n");
  struct Case {
    std::string pgn, out;
    int size;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {dir.file("nag.pgn"), dir.file("o.bin"), 100, {"Incorrect move $1 at game 1 line 3\n"}},
      {dir.file("variation.pgn"),
       dir.file("o.bin"),
       100,
       {"Incorrect move d4) at game 1 line 3\n"}},
      {dir.file("illegal.pgn"), dir.file("o.bin"), 100, {"Incorrect move Ke3 at game 1 line 5\n"}},
      {dir.file("clipped.pgn"), dir.file("o.bin"), 100, {"... at game 1 line 3\n"}},
      // The set-up game is the second; its first move does not fit the
      // start position.
      {data_file("book_setup_game.pgn"), dir.file("o.bin"), 5000, {"at game 2 line "}},
      {dir.file("two.pgn"), dir.file("o.bin"), 1, {"Book buffer overflow\n"}},
      {dir.file("none.pgn"),
       dir.file("o.bin"),
       100,
       {"Error (cannot open PGN file, No such file or directory): "}},
      {dir.file("two.pgn"),
       dir.file("no/such/folder/o.bin"),
       100,
       {"Error (cannot write book file, No such file or directory): "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pgn + " -> " + c.out);
    BuildRun run = run_build(c.pgn, c.out, c.size, 10, BOOK_KEEP_BOTH);
    EXPECT_FALSE(run.ok);
    for (const std::string& message : c.messages)
      EXPECT_TRUE(has(run.output, message)) << run.output;
    EXPECT_FALSE(has(run.output, "Finished"));
    struct stat info;
    // A failing stat means no book file exists at the output path.
    EXPECT_NE(stat(c.out.c_str(), &info), 0);
    // Nothing is left behind beside the book's name either.
    EXPECT_EQ(list_dir(dir.path).size(), 5u);
  }
}

TEST(BookBuild, AnInputThatIsNoGamesKeepsTheEarlierBook) {
  ScratchDir dir;
  const std::string games = "[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 1-0\n";
  write_text_file(dir.file("games.pgn"), games);
  write_text_file(dir.file("nul.pgn"), games + "[Result \"1-0\"]\n\n1. e4 e5" +
                                           std::string(1, '\0') + " 2. Nf3 1-0\n");
  // A directory with a PGN name opens but fails on reading.
  mkdir(dir.file("folder.pgn").c_str(), 0755);
  // The link is relative, so it resolves inside the scratch folder.
  ASSERT_EQ(symlink("games.pgn", dir.file("link.pgn").c_str()), 0);
  write_raw_book(dir.file("book.bin"), {book_entry(5, 1, 2, 3, 100)}, {});
  const std::string book_before = read_text_file(dir.file("book.bin"));
  struct Case {
    std::string pgn, out, message;
  };
  // The last four cases name the input as the output by its plain path, with "./" inserted, and
  // through the symlink in both directions. The refusal therefore has to compare files, not path
  // strings.
  const Case cases[] = {
      {dir.file("folder.pgn"), dir.file("book.bin"),
       "Error (cannot read PGN file, Is a directory): " + dir.file("folder.pgn") + "\n"},
      {"/dev/zero", dir.file("book.bin"), "Error (not a text file, NUL byte in line 1): /dev/zero\n"},
      {dir.file("nul.pgn"), dir.file("book.bin"),
       "Error (not a text file, NUL byte in line 6): " + dir.file("nul.pgn") + "\n"},
      // The games themselves as the output, by every spelling.
      {dir.file("games.pgn"), dir.file("games.pgn"), "Error (build output is its PGN input): "},
      {dir.file("games.pgn"), dir.path + "/./games.pgn", "Error (build output is its PGN input): "},
      {dir.file("games.pgn"), dir.file("link.pgn"), "Error (build output is its PGN input): "},
      {dir.file("link.pgn"), dir.file("games.pgn"), "Error (build output is its PGN input): "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pgn + " -> " + c.out);
    BuildRun run = run_build(c.pgn, c.out, 100, 10, BOOK_KEEP_BOTH);
    EXPECT_FALSE(run.ok);
    EXPECT_TRUE(has(run.output, c.message)) << run.output;
    EXPECT_FALSE(has(run.output, "Finished"));
    EXPECT_EQ(read_text_file(dir.file("book.bin")), book_before);
    EXPECT_EQ(read_text_file(dir.file("games.pgn")), games);
    // The five entries are games.pgn, nul.pgn, folder.pgn, link.pgn and book.bin. No partial book
    // was left behind.
    EXPECT_EQ(list_dir(dir.path).size(), 5u);
  }
}

TEST(BookBuild, AFailedWriteLeavesTheEarlierBook) {
  ScratchDir dir;
  write_raw_book(dir.file("kept.bin"), {book_entry(5, 1, 2, 3, 100)}, {});
  std::string before = read_text_file(dir.file("kept.bin"));
  BookWriter w;
  // Opening a writer on the path of an existing book does not replace that book. The final check
  // shows it unchanged after the failure.
  ASSERT_TRUE(book_writer_open(&w, dir.file("kept.bin").c_str()));
  BookEntry e = book_entry(9, 9, 9, 9, 9);
  book_writer_put(&w, &e);
  // A failure on the way (as a full disk gives) drops the new book whole.
  w.error = ENOSPC;
  testing::internal::CaptureStdout();
  // The arguments are one white record and no black ones.
  EXPECT_FALSE(book_writer_finish(&w, 1, 0));
  std::string output = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(has(output, "Error (cannot write book file, No space left on device): "));
  EXPECT_EQ(read_text_file(dir.file("kept.bin")), before);
  // Only kept.bin remains, so the writer removed whatever it had written on the way.
  EXPECT_EQ(list_dir(dir.path).size(), 1u);
}

TEST(BookBuild, NoRoomForTheBookLeavesTheOpenOneInUse) {
  // A file-size limit stands for a full disk: the book of the site games
  // needs far more than 1 KiB.
  ScratchDir dir;
  std::string book = dir.file("book.bin");
  write_raw_book(book, {book_entry(key_after("e2e4"), 1, 0, 0, 100)}, {});
  std::string before = read_text_file(book);
  testing::internal::CaptureStdout();
  // Loads the one-record book for the engine. It must still answer probes after the failed
  // rebuild.
  ASSERT_TRUE(load_book_file(book.c_str()));
  rlimit old_limit;
  getrlimit(RLIMIT_FSIZE, &old_limit);
  rlimit limit = old_limit;
  limit.rlim_cur = 1024;
  // With SIGXFSZ ignored, writing past the limit fails with "File too large" instead of ending the
  // test process.
  void (*old_handler)(int) = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &limit);
  BlockPtr b = new_block();
  set_start_position(b.get());
  bool ok = build_book(b.get(), data_file("book_site_b.pgn").c_str(), book.c_str(), 1000, 40,
                       BOOK_KEEP_BOTH);
  // The limit and the handler are restored before any assertion, so a failure here cannot leave
  // later tests capped.
  setrlimit(RLIMIT_FSIZE, &old_limit);
  signal(SIGXFSZ, old_handler);
  std::string output = testing::internal::GetCapturedStdout();
  EXPECT_FALSE(ok);
  EXPECT_TRUE(has(output, "Error (cannot write book file, File too large): " + book + "\n"))
      << output;
  EXPECT_FALSE(has(output, "Finished"));
  EXPECT_EQ(read_text_file(book), before);
  EXPECT_EQ(list_dir(dir.path).size(), 1u);
  // The open book still reads as before.
  set_start_position(b.get());
  // probe_book reads the root's legal move list, so it is generated first.
  b->cur_ply_rec->move_count = gen_legal_moves(b.get(), b->cur_ply_rec->moves);
  testing::internal::CaptureStdout();
  EXPECT_NE(probe_book(b.get()), 0u);
  output = testing::internal::GetCapturedStdout();
  // The row shows e4 with its one game at 100%, taken from the old book, not from the site games.
  EXPECT_TRUE(has(output, " e2-e4        1  100.00%")) << output;
  load_book_file("");
}

TEST(BookBuild, CompareEntriesAsUnsigned) {
  // `high` has only the top bit set. Read as signed, it would sort below every positive key.
  BookEntry low = book_entry(1, 0, 0, 0, 0), high = book_entry(0x8000000000000000ull, 0, 0, 0, 0);
  BookEntry high_low_bits = book_entry(0x8000000000000001ull, 0, 0, 0, 0);
  EXPECT_EQ(compare_book_entries(&low, &high), -1);
  EXPECT_EQ(compare_book_entries(&high, &low), 1);
  // Keys differing only in the low bit must still order by value.
  EXPECT_EQ(compare_book_entries(&high, &high_low_bits), -1);
  EXPECT_EQ(compare_book_entries(&high, &high), 0);
}

}  // namespace
