// tokenize_test.cpp - the word splitter, the joining of the configuration
// file and of the command line, and the first commands of the interpreter.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "driver/commands.h"
#include "driver/startup.h"
#include "platform/output.h"

namespace {

struct TokenCase {
  std::string text;
  std::vector<std::string> words;
};

// Blanks, tabs, carriage returns, line ends and '=' all cut words, and a run of them gives no
// empty word. Case and other punctuation stay inside a word: "a==b\t\tc\r\nd" gives a, b, c, d,
// and "-5 +3 a,b;c" keeps "a,b;c" whole.
TEST(TokenizeCommand, CutsAtBlanksEqualsLineEndsAndTabs) {
  const std::vector<TokenCase> cases = {
      {"", {}},
      {" \t\r\n= ", {}},
      {"quit", {"quit"}},
      {"option resign=700", {"option", "resign", "700"}},
      {"  level 40 5 0\n", {"level", "40", "5", "0"}},
      {"a==b\t\tc\r\nd", {"a", "b", "c", "d"}},
      {"st\n5\n", {"st", "5"}},
      {"Name=Mixed Case", {"Name", "Mixed", "Case"}},
      {"-5 +3 a,b;c", {"-5", "+3", "a,b;c"}},
  };
  for (const TokenCase& c : cases) {
    SCOPED_TRACE(c.text);
    // The tokenizer writes into its input, so each case gets its own writable copy that ends in a
    // NUL.
    std::vector<char> text(c.text.begin(), c.text.end());
    text.push_back('\0');
    char* tokens[MAX_TOKENS];
    int count = tokenize_command(text.data(), tokens);
    // The count includes the null end mark: "option resign=700" gives 3 words and a count of 4,
    // and "" gives 1.
    ASSERT_EQ(count, (int)c.words.size() + 1);
    for (size_t i = 0; i < c.words.size(); ++i) {
      EXPECT_EQ(tokens[i], c.words[i]);
      // Words are cut in place, not copied.
      EXPECT_GE(tokens[i], text.data());
      EXPECT_LT(tokens[i], text.data() + text.size());
    }
    EXPECT_EQ(tokens[count - 1], nullptr);
  }
}

// Builds count words, each followed by a blank: 3 gives "w0 w1 w2 ".
std::string words_text(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "w" + std::to_string(i) + " ";
  return text;
}

TEST(TokenizeCommand, KeepsRoomForTwoEndMarksAndRefusesMoreWords) {
  std::string fits = words_text(MAX_WORDS);
  char* tokens[MAX_TOKENS + 1];
  // One spare entry past MAX_TOKENS holds the array's own address. It must still hold it after
  // each refusal, which shows that even 1000 words never write beyond MAX_TOKENS entries.
  tokens[MAX_TOKENS] = reinterpret_cast<char*>(&tokens);  // guard entry
  int count = tokenize_command(&fits[0], tokens);
  ASSERT_EQ(count, MAX_WORDS + 1);
  EXPECT_STREQ(tokens[MAX_WORDS - 1], ("w" + std::to_string(MAX_WORDS - 1)).c_str());
  EXPECT_EQ(tokens[MAX_WORDS], nullptr);
  EXPECT_LT(count, MAX_TOKENS);  // the caller's second end mark fits

  for (int words : {(int)MAX_WORDS + 1, (int)MAX_TOKENS, 1000}) {
    SCOPED_TRACE(words);
    std::string too_many = words_text(words);
    EXPECT_EQ(tokenize_command(&too_many[0], tokens), TOKENS_OVERFLOW);
    // A refused line leaves its first two entries null, so the token list reads as an empty
    // command.
    EXPECT_EQ(tokens[0], nullptr);
    EXPECT_EQ(tokens[1], nullptr);
    EXPECT_EQ(tokens[MAX_TOKENS], reinterpret_cast<char*>(&tokens));
  }
}

// Only ',' cuts words here, so the blank stays inside "b c" and ",," gives no empty word. The
// count of 4 is the three words and the end mark.
TEST(TokenizeWith, UsesTheGivenDelimiters) {
  char text[] = "a,b c,,d";
  char* tokens[MAX_TOKENS];
  ASSERT_EQ(tokenize_with(text, tokens, ","), 4);
  EXPECT_STREQ(tokens[0], "a");
  EXPECT_STREQ(tokens[1], "b c");
  EXPECT_STREQ(tokens[2], "d");
}

struct ConfigCase {
  const char* name;
  std::string file;
  ConfigStatus status;
  std::string text;
};

TEST(ReadConfiguration, SkipsCommentAndEmptyLinesAndJoinsTheRest) {
  // Lines that start with '#' or '/', and empty lines, are dropped; a line with a blank before its
  // mark is kept. The limit is on the joined text: 1500 + 1 + 600 + 1 = 2102 characters overflow,
  // though each line is short. A too-long file leaves the text empty rather than cut short.
  const std::vector<ConfigCase> cases = {
      {"empty", "", CONFIG_OK, ""},
      {"comments only", "# a\n/ b\n\n//c\n", CONFIG_OK, ""},
      {"commands keep their line ends", "log on\n# x\nst\n5\n", CONFIG_OK, "log on\nst\n5\n"},
      {"blank before a comment mark", " # x\n", CONFIG_OK, " # x\n"},
      {"last line without line end", "a\nb", CONFIG_OK, "a\nb"},
      {"long comment skipped whole", "#" + std::string(5000, 'q') + "\nz\n", CONFIG_OK, "z\n"},
      {"exactly full", std::string(2046, 'a') + "\n", CONFIG_OK, std::string(2046, 'a') + "\n"},
      {"one over", std::string(2047, 'a') + "\n", CONFIG_TOO_LONG, ""},
      {"over across lines", std::string(1500, 'a') + "\n" + std::string(600, 'b') + "\n",
       CONFIG_TOO_LONG, ""},
  };
  // mkstemp creates a file under a unique name. Each case then rewrites that same file in binary
  // mode, so line ends reach the reader unchanged.
  char path[] = "/tmp/kelvaro-config-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  for (const ConfigCase& c : cases) {
    SCOPED_TRACE(c.name);
    FILE* f = fopen(path, "wb");
    ASSERT_NE(f, nullptr);
    fwrite(c.file.data(), 1, c.file.size(), f);
    fclose(f);
    char text[CONFIG_TEXT_SIZE];
    EXPECT_EQ(read_configuration(path, text, sizeof text), c.status);
    EXPECT_EQ(std::string(text), c.text);
  }
  unlink(path);
  char text[CONFIG_TEXT_SIZE];
  // A missing file gives CONFIG_MISSING, apart from an empty file, which gives CONFIG_OK.
  EXPECT_EQ(read_configuration("/nonexistent/kelvaro.ini", text, sizeof text), CONFIG_MISSING);
}

// argv[0] is skipped. Each later argument gets one blank before it: argc 3 gives " mt 4", and argc
// 1 gives "".
TEST(BuildCommandLineText, PutsOneBlankBeforeEachWord) {
  char text[CONFIG_TEXT_SIZE];
  char program[] = "kelvaro", mt[] = "mt", four[] = "4";
  char* argv[] = {program, mt, four, nullptr};
  ASSERT_TRUE(build_command_line_text(3, argv, text, sizeof text));
  EXPECT_STREQ(text, " mt 4");
  ASSERT_TRUE(build_command_line_text(1, argv, text, sizeof text));
  EXPECT_STREQ(text, "");

  std::string fits(CONFIG_TEXT_SIZE - 2, 'x');  // with its blank, exactly full
  // With its blank this argument alone makes CONFIG_TEXT_SIZE characters, leaving no room for the
  // NUL; " mt" before it makes it longer still.
  std::string over(CONFIG_TEXT_SIZE - 1, 'x');
  char* fits_argv[] = {program, &fits[0], nullptr};
  char* over_argv[] = {program, mt, &over[0], nullptr};
  EXPECT_TRUE(build_command_line_text(2, fits_argv, text, sizeof text));
  EXPECT_EQ(std::string(text), " " + fits);
  EXPECT_FALSE(build_command_line_text(3, over_argv, text, sizeof text));
  // On failure the text is emptied, not left holding " mt" or part of the argument.
  EXPECT_STREQ(text, "");
}

struct LogCommandCase {
  std::string line;
  unsigned char before;
  unsigned char after;
};

// Only "on" and "1" set the flag, and only "off" and "0" clear it; other values such as "yes" and
// "ON" clear it too. A bare "log" leaves it unchanged. Two commands on one line both run, so the
// last one wins.
TEST(ParseCommands, LogSetsOnlyTheFlag) {
  const std::vector<LogCommandCase> cases = {
      {"log on", 0, 1}, {"log 1", 0, 1},   {"log off", 1, 0}, {"log 0", 1, 0},
      {"log yes", 1, 0}, {"log ON", 1, 0}, {"log", 1, 1},     {"log on log off", 0, 0},
      {"option log=1", 0, 1},  // the words after "option" run as a command
  };
  for (const LogCommandCase& c : cases) {
    SCOPED_TRACE(c.line);
    log_on = c.before;
    std::vector<char> text(c.line.begin(), c.line.end());
    text.push_back('\0');
    char* tokens[MAX_TOKENS];
    int count = tokenize_command(text.data(), tokens);
    // A second null after the end mark the tokenizer wrote at count - 1.
    tokens[count] = nullptr;
    EXPECT_TRUE(parse_commands(tokens));
    EXPECT_EQ(log_on.load(), c.after);
  }
  log_on = 0;
}

}  // namespace
