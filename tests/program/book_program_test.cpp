// The opening book from the outside: book.dat opened at start-up (sound,
// missing, damaged), the "book" command, "build" and "merge" into the book
// the engine reads, missing arguments and files, and the book ./run.sh
// makes from the shipped games.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>

#include "../unit/book_helpers.h"
#include "harness.h"

namespace {

const char TABLE_HEADER[] = "  Move   Played     +        -        =     Learn  Sortv\n";

// A book.dat of two white moves (e4 played 4 times, d4 once) and one black
// reply to e4 (c5).
std::string small_book() {
  return raw_book_bytes(sorted({book_entry(key_after("e2e4"), 3, 1, 0, 100),
                                book_entry(key_after("d2d4"), 1, 0, 0, 100)}),
                        {book_entry(key_after("e2e4 c7c5"), 2, 0, 0, 100)});
}

EngineResult run_with_book(const std::string& input, const std::string& book_bytes) {
  EngineOptions options;
  options.input = input;
  options.prepare = [&](const std::string& dir) {
    if (!book_bytes.empty()) write_text_file(dir + "/book.dat", book_bytes);
    write_text_file(dir + "/cases.pgn", read_text_file(data_file("book_cases.pgn")));
    write_text_file(dir + "/site_b.pgn", read_text_file(data_file("book_site_b.pgn")));
  };
  return run_cleanly(options);
}

TEST(BookProgram, StartUpOpensTheBookAndTheBookCommandShowsIt) {
  EngineResult run =
      run_with_book("book\nbook off\nbook\nbook on\ne2e4\nbook new\nbook\nquit\n", small_book());
  // "book" before "off", then after e4 (the word after "book" is taken).
  EXPECT_EQ(count_of(run.output, TABLE_HEADER), 2) << run.output;
  EXPECT_TRUE(has(run.output, " e2-e4        4   75.00%   25.00%    0.00%    100 "));
  EXPECT_TRUE(has(run.output, " d2-d4        1  100.00%    0.00%    0.00%    100 "));
  EXPECT_TRUE(has(run.output, " c7-c5        2  100.00%    0.00%    0.00%    100 "))
      << run.output;
  EXPECT_FALSE(has(run.output, "Error"));
}

TEST(BookProgram, NoBookOrADamagedOne) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* startup_message;
  };
  std::string damaged = small_book();
  // One byte short of its last record.
  damaged.resize(damaged.size() - 1);
  const Case cases[] = {
      {"none", "", nullptr},
      {"damaged", damaged,
       "Book book.dat damaged (header counts 2 and 1 need 56 bytes, the file has 55): not used\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineResult run = run_with_book("book\nbook on\nbook\nquit\n", c.bytes);
    EXPECT_FALSE(has(run.output, TABLE_HEADER)) << run.output;
    if (c.startup_message) {
      EXPECT_TRUE(has(run.output, c.startup_message)) << run.output;
    } else {
      EXPECT_FALSE(has(run.output, "Book ")) << run.output;
    }
  }
}

TEST(BookProgram, BuildAndMergeIntoTheOpenBookAreReadAtOnce) {
  // The engine starts with the small book, builds the fixture's book over
  // it (e4 and d4 for white, d4 with learn 0), then merges two books into
  // book.dat again. A build leaves the game at its last game's end: "new"
  // goes back to the start.
  EngineResult run = run_with_book(
      "build cases.pgn book.dat 100 3 both\nnew\nbook\n"
      "build cases.pgn white.bin 100 3 white\n"
      "build site_b.pgn b.bin 1000 10 both\n"
      "merge white.bin b.bin book.dat 1 0.5\nnew\nbook\nquit\n",
      small_book());
  EXPECT_EQ(count_of(run.output, "Finished\n"), 4) << run.output;
  EXPECT_TRUE(
      has(run.output, "\nw_positions 2\nb_positions 3\nSorting...\nWriting...\nFinished\n"));
  // The first table is the built book's: e4 twice with learn 400.
  size_t first = run.output.find(TABLE_HEADER);
  ASSERT_NE(first, std::string::npos) << run.output;
  EXPECT_TRUE(
      has(run.output.substr(first), " e2-e4        2   50.00%    0.00%   50.00%    400 "));
  EXPECT_TRUE(has(run.output.substr(first),
                       " d2-d4        2   50.00%   50.00%    0.00%      0      0\n"));
  EXPECT_TRUE(has(run.output, "2 0 positions from white.bin\n"));
  EXPECT_TRUE(has(run.output, " positions  to  book.dat\nFinished\n"));
  // The second table is the merged book's: e4 and d4 in both inputs (the
  // site games' learn values halved), Nf3 from the site games only.
  size_t second = run.output.find(TABLE_HEADER, first + 1);
  ASSERT_NE(second, std::string::npos) << run.output;
  std::string merged = run.output.substr(second);
  EXPECT_TRUE(has(merged, " e2-e4        4   50.00%   25.00%   25.00%    450 ")) << merged;
  EXPECT_TRUE(has(merged, " d2-d4        4   75.00%   25.00%    0.00%     50 ")) << merged;
  EXPECT_TRUE(has(merged, "Ng1-f3        2  100.00%    0.00%    0.00%     50 ")) << merged;
  EXPECT_EQ(read_raw_book(run.dir.path + "/book.dat").sound, true);
}

TEST(BookProgram, MissingArgumentsAndFiles) {
  EngineResult run = run_with_book(
      "build cases.pgn out.bin 100 3\nmerge a.bin b.bin c.bin 1\n"
      "build nowhere.pgn out.bin 100 3 both\nquit\n",
      "");
  EXPECT_TRUE(has(run.output, "Error (missing argument): build\n"));
  EXPECT_TRUE(has(run.output, "Error (missing argument): merge\n"));
  EXPECT_TRUE(has(run.output,
                       "Error (cannot open PGN file, No such file or directory): nowhere.pgn\n"));
  EXPECT_FALSE(file_exists(run.dir.path + "/out.bin"));
}

// Runs the script that ./run.sh uses to make engine/book.dat, for folder;
// its exit status.
int make_book(const std::string& folder, const std::string& pgn) {
  std::string command = std::string("'") + KELVARO_SOURCE_DIR + "/scripts/make-book.sh' '" +
                        KELVARO_BINARY + "' '" + folder + "' '" + pgn + "' >'" + folder +
                        "/../make-book.out' 2>&1";
  int status = system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(BookProgram, TheShippedGamesMakeTheBookOnceAndABookThereIsKept) {
  const std::string shipped = std::string(KELVARO_SOURCE_DIR) + "/data/site-b-games.pgn";
  const std::string small = small_book();
  struct Case {
    const char* name;
    std::string present;  // book.dat before, "" for none
    std::string pgn;
    int status;
    size_t white, black;  // of the book after (0, 0: none)
  };
  const Case cases[] = {
      {"made from the shipped games", "", shipped, 0, 17148, 16579},
      {"a book there is kept", small, shipped, 0, 2, 1},
      {"games that give no book leave none", "", data_file("book_setup_game.pgn"), 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const std::string folder = dir.file("engine");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    if (!c.present.empty()) write_text_file(folder + "/book.dat", c.present);
    EXPECT_EQ(make_book(folder, c.pgn), c.status) << read_text_file(dir.file("make-book.out"));
    RawBook book = read_raw_book(folder + "/book.dat");
    EXPECT_EQ(book.white.size(), c.white);
    EXPECT_EQ(book.black.size(), c.black);
    if (!c.present.empty()) {
      EXPECT_EQ(read_text_file(folder + "/book.dat"), c.present);
    }
    // Nothing of the making is left beside the book.
    EXPECT_EQ(list_dir(folder).size(), c.white ? 1u : 0u);
  }
}

}  // namespace
