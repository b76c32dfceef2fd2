// Merging books: keys in one input only and in both, weights, counters at
// their top, empty tables, and the inputs and outputs a merge refuses (an
// unsorted or twice-keyed input among them).

#include "book_helpers.h"

namespace {

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// merge_books returns nothing here, so tests judge a merge only by what it prints and the files it
// leaves.
std::string run_merge(const std::string& a, const std::string& b, const std::string& out, double w1,
                      double w2) {
  testing::internal::CaptureStdout();
  merge_books(a.c_str(), b.c_str(), out.c_str(), w1, w2);
  return testing::internal::GetCapturedStdout();
}

// The size is asserted first so that the loop never reads past either table.
void expect_records(const std::vector<BookEntry>& actual, const std::vector<BookEntry>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); i++) {
    SCOPED_TRACE("record " + std::to_string(i));
    EXPECT_EQ(actual[i].key, expected[i].key);
    EXPECT_EQ(actual[i].wins, expected[i].wins);
    EXPECT_EQ(actual[i].losses, expected[i].losses);
    EXPECT_EQ(actual[i].draws, expected[i].draws);
    EXPECT_EQ(actual[i].learn, expected[i].learn);
  }
}

TEST(BookMerge, KeysInOneInputOrBothWithWeights) {
  ScratchDir dir;
  // White: [1, 3, 5] and [2, 3, 4]; black: only the first book has records;
  // keys above 2^63 must sort as unsigned.
  const uint64_t top = 0x9000000000000000ull;
  // The second white record of `top` has learn 3, so with weight 0.5 the result is 1.5, which
  // truncates to 1.
  write_raw_book(dir.file("one.bin"),
                 {book_entry(1, 1, 0, 0, 100), book_entry(3, 2, 1, 0, 100),
                  book_entry(5, 0, 0, 1, 100), book_entry(top, 1, 1, 1, 3)},
                 {book_entry(7, 1, 0, 0, 100)});
  write_raw_book(
      dir.file("two.bin"),
      {book_entry(2, 0, 1, 0, 100), book_entry(3, 60000, 2, 1, 100), book_entry(4, 0, 0, 9, 400)},
      {});
  // Weight 0.5 scales learn from the first book and weight 1 from the second. Key 3, present in
  // both, gets 100 * 0.5 + 100 * 1 = 150, and its counters add up: 2 + 60000 = 60002 wins.
  std::string output =
      run_merge(dir.file("one.bin"), dir.file("two.bin"), dir.file("out.bin"), 0.5, 1);
  RawBook out = read_raw_book(dir.file("out.bin"));
  ASSERT_TRUE(out.sound);
  expect_records(out.white, {book_entry(1, 1, 0, 0, 50), book_entry(2, 0, 1, 0, 100),
                             book_entry(3, 60002, 3, 1, 150), book_entry(4, 0, 0, 9, 400),
                             book_entry(5, 0, 0, 1, 50), book_entry(top, 1, 1, 1, 1)});
  expect_records(out.black, {book_entry(7, 1, 0, 0, 50)});
  // Each line gives the white count, then the black count. Six white keys remain because key 3 is
  // merged into one record.
  EXPECT_EQ(output, "Merging...\n4 1 positions from " + dir.file("one.bin") +
                        "\n3 0 positions from " + dir.file("two.bin") + "\n6 1 positions  to  " +
                        dir.file("out.bin") + "\nFinished\n");
}

TEST(BookMerge, SumsStopAtTheTopAndEmptyTablesStayEmpty) {
  ScratchDir dir;
  write_raw_book(dir.file("one.bin"), {book_entry(3, 60000, 65535, 1, 60000)}, {});
  write_raw_book(dir.file("two.bin"), {book_entry(3, 10000, 1, 2, 60000)}, {});
  // Wins of 70000 and losses of 65536 both stop at 65535. Learn of 60000 * 1 + 60000 * 2 stops
  // there too.
  run_merge(dir.file("one.bin"), dir.file("two.bin"), dir.file("out.bin"), 1, 2);
  RawBook out = read_raw_book(dir.file("out.bin"));
  expect_records(out.white, {book_entry(3, 65535, 65535, 3, 65535)});
  EXPECT_TRUE(out.black.empty());
  // Weights below zero give learn 0, not a wrapped value.
  run_merge(dir.file("one.bin"), dir.file("two.bin"), dir.file("neg.bin"), -1, 0.25);
  expect_records(read_raw_book(dir.file("neg.bin")).white, {book_entry(3, 65535, 65535, 3, 0)});
}

TEST(BookMerge, RefusedInputsAndOutputs) {
  ScratchDir dir;
  write_raw_book(dir.file("one.bin"), {book_entry(1, 1, 0, 0, 100)}, {});
  write_raw_book(dir.file("two.bin"), {book_entry(2, 1, 0, 0, 100)}, {});
  // The trailing bytes make the file size disagree with its header's record counts.
  write_text_file(dir.file("bad.bin"), raw_book_bytes({book_entry(1, 1, 0, 0, 100)}, {}) + "junk");
  // Keys that do not ascend within a table (each table on its own: the
  // black one may start below the white one's end).
  write_raw_book(dir.file("unsorted.bin"), {book_entry(1, 1, 0, 0, 100)},
                 {book_entry(0, 1, 0, 0, 100), book_entry(9, 1, 0, 0, 100),
                  book_entry(4, 1, 0, 0, 100)});
  // A repeated key counts as not ascending, at the third record.
  write_raw_book(dir.file("twice.bin"),
                 {book_entry(1, 1, 0, 0, 100), book_entry(2, 1, 0, 0, 100), book_entry(2, 1, 0, 0, 100)},
                 {});
  std::string one_before = read_text_file(dir.file("one.bin"));
  struct Case {
    std::string a, b, out, message;
  };
  const Case cases[] = {
      {dir.file("one.bin"), dir.file("two.bin"), dir.file("one.bin"),
       "Error (merge output is one of its inputs): "},
      // The same file by another name.
      {dir.file("one.bin"), dir.file("two.bin"), dir.path + "/./two.bin",
       "Error (merge output is one of its inputs): "},
      {dir.file("missing.bin"), dir.file("two.bin"), dir.file("out.bin"),
       "Error (cannot open book file, No such file or directory): "},
      {dir.file("one.bin"), dir.file("bad.bin"), dir.file("out.bin"), "damaged ("},
      {dir.file("unsorted.bin"), dir.file("two.bin"), dir.file("out.bin"),
       "Book " + dir.file("unsorted.bin") + " damaged (keys not ascending at record 4): not merged\n"},
      {dir.file("one.bin"), dir.file("twice.bin"), dir.file("out.bin"),
       "Book " + dir.file("twice.bin") + " damaged (keys not ascending at record 3): not merged\n"},
      {dir.file("one.bin"), dir.file("two.bin"), dir.file("no/folder/out.bin"),
       "Error (cannot write book file, No such file or directory): "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a + " + " + c.b + " -> " + c.out);
    std::string output = run_merge(c.a, c.b, c.out, 1, 1);
    EXPECT_TRUE(has(output, c.message)) << output;
    EXPECT_FALSE(has(output, "Finished"));
    // No case may create out.bin, not even one that fails late.
    EXPECT_FALSE(file_exists(dir.file("out.bin")));
    EXPECT_EQ(read_text_file(dir.file("one.bin")), one_before);
    // The five entries are one, two, bad, unsorted and twice. No temporary file was left behind.
    EXPECT_EQ(list_dir(dir.path).size(), 5u);
  }
}

}  // namespace
