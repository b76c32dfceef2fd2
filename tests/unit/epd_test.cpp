// epd_test.cpp - the EPD reader of "runeval" and "runsearch": the header,
// a missing file, and how each kind of line turns into the FEN text of its
// position or into none: words and blanks, line ends, a last line without
// one, and over-long lines cut after or inside their four position fields.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "driver/epd.h"
#include "driver/startup.h"

namespace {

const std::string START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

class EpdReader : public testing::Test {
 protected:
  void SetUp() override { pv_style = 0; }
  void TearDown() override {
    if (!name_.empty()) remove(name_.c_str());
    pv_style = 0;
  }
  // Opens a temporary file holding bytes; the header printed goes to header.
  void open_with(const std::string& bytes, std::string* header) {
    if (!name_.empty()) remove(name_.c_str());
    char name[] = "/tmp/kelvaro_epd_reader_XXXXXX";
    int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), (ssize_t)bytes.size());
    close(fd);
    name_ = name;
    testing::internal::CaptureStdout();
    bool opened = open_epd_file(&epd_, name);
    *header = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(opened);
  }
  std::string name_;
  EpdFile epd_;
};

TEST_F(EpdReader, AMissingFileIsReportedAndGivesNoHeader) {
  EpdFile epd;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(open_epd_file(&epd, "/nonexistent/kelvaro.epd"));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "epd file not found!\n");
}

TEST_F(EpdReader, TheHeaderFollowsThePvStyle) {
  std::string header;
  open_with("", &header);
  EXPECT_EQ(header, std::string(42, '*') + "\n");
  close_epd_file(&epd_);
  pv_style = 1;
  open_with("", &header);
  EXPECT_EQ(header,
            "\n\t\tNodes     Time      NPS      splits     bad\n"
            "\t\t=====     ====      ===      ======     ===\n");
  char fen[EPD_FEN_SIZE];
  EXPECT_FALSE(read_epd_line(&epd_, fen));
  close_epd_file(&epd_);
}

TEST_F(EpdReader, EachLineGivesItsPositionOrNone) {
  const std::string cut_message = "Error (position text too long): line ";
  // Blanks that bring the next text's end to the last kept character.
  auto pad_to_end = [](const std::string& text) {
    return std::string(INPUT_LINE_SIZE - 1 - text.size(), ' ') + text;
  };
  struct Case {
    std::string line;  // as written, line end included
    std::string fen;
    bool reported;
  } cases[] = {
      {START + " bm e4; id \"x\";\n", START + " ", false},
      {"\n", "", false},
      {" \t \r\n", "", false},
      {"a=b c\td e f\r\n", "a b c d ", false},
      {"k7/8/8/8/8/8/8/K7 w\n", "k7/8/8/8/8/8/8/K7 w ", false},
      // Over-long: the fields stand whole before the cut, the rest goes.
      {START + " " + std::string(300, 'x') + "\n", START + " ", false},
      {pad_to_end(START + " ") + "bm e4;\n", START + " ", false},
      // Over-long and cut inside the fields, or just at the end of the
      // fourth, whose end cannot be told then.
      {std::string(250, ' ') + START + "\n", "", true},
      {pad_to_end(START) + " bm e4;\n", "", true},
      {"a b c" + std::string(300, ' ') + "\n", "", true},
      // The last line keeps all its text without a line end.
      {"a b c e3", "a b c e3 ", false},
  };
  std::string bytes;
  for (const Case& c : cases) bytes += c.line;
  std::string header;
  open_with(bytes, &header);
  char fen[EPD_FEN_SIZE];
  int number = 0;
  for (const Case& c : cases) {
    ++number;
    testing::internal::CaptureStdout();
    bool read = read_epd_line(&epd_, fen);
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(read) << number;
    EXPECT_EQ(epd_.line_count, number);
    EXPECT_EQ(fen, c.fen) << number;
    EXPECT_EQ(out, c.reported ? cut_message + std::to_string(number) + "\n" : "") << number;
  }
  EXPECT_FALSE(read_epd_line(&epd_, fen));
  EXPECT_EQ(epd_.line_count, number);
  close_epd_file(&epd_);
}

}  // namespace
