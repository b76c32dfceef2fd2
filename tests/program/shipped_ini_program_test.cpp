// shipped_ini_program_test.cpp - the configuration that ships in engine/:
// started from a copy of it, the engine sizes its hash tables as the file
// says, for real play, and plays on them. The sizes are read from the file,
// so retuning them needs no change here.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "harness.h"

namespace {

// The last size each table command sets in a configuration text, read as
// the engine reads the file: comment and empty lines skipped, the rest cut
// into words at blanks, tabs, line ends and '='.
std::map<std::string, long long> table_sizes_set(const std::string& ini) {
  std::map<std::string, long long> sizes;
  std::string words;
  for (const std::string& line : split_lines(ini)) {
    if (line.empty() || line[0] == '#' || line[0] == '/' || line[0] == '\r') continue;
    words += line + "\n";
  }
  std::vector<char> text(words.begin(), words.end());
  text.push_back('\0');
  std::vector<std::string> list;
  for (char* word = strtok(text.data(), " \t\r\n="); word; word = strtok(nullptr, " \t\r\n="))
    list.push_back(word);
  for (size_t i = 0; i + 1 < list.size(); i++) {
    if (list[i] == "ht" || list[i] == "pht" || list[i] == "eht")
      sizes[list[i]] = strtoll(list[i + 1].c_str(), nullptr, 10);
  }
  return sizes;
}

struct TableKind {
  const char* command;
  unsigned counted_bytes;  // one size is counted in these (both "ht" tables)
  unsigned shown_tables;   // tables per thread shown in the line
  unsigned entry_bytes;
};

TEST(ShippedIni, TheEngineFolderSizesTheTablesForRealPlay) {
  const std::string ini = read_text_file(std::string(KELVARO_SOURCE_DIR) + "/engine/kelvaro.ini");
  ASSERT_FALSE(ini.empty());
  const std::map<std::string, long long> sizes = table_sizes_set(ini);

  EngineOptions options;
  options.ini = ini;
  options.input = "new\nsd 6\ngo\n";
  EngineResult run = run_cleanly(options);
  const std::string startup = run.output.substr(0, run.output.find("Process [0/1] on "));
  EXPECT_FALSE(has(run.output, "Error")) << run.output;
  EXPECT_TRUE(has(answers(run.output), "move ")) << run.output;

  const TableKind kinds[] = {{"ht", 32, 2, 16}, {"pht", 24, 1, 24}, {"eht", 8, 1, 8}};
  for (const TableKind& kind : kinds) {
    SCOPED_TRACE(kind.command);
    ASSERT_EQ(sizes.count(kind.command), 1u) << "engine/kelvaro.ini does not size this table";
    const long long megabytes = sizes.at(kind.command);
    ASSERT_GT(megabytes, 0);
    // Entries per table: the largest power of two that fits the megabytes.
    const uint64_t fit = ((uint64_t)megabytes << 20) / kind.counted_bytes;
    uint64_t entries = 1;
    while (2 * entries <= fit) entries *= 2;
    // Larger than the 256 entries the engine starts with, or the file
    // would ship the start-up tables.
    EXPECT_GT(entries, 256u);
    char line[96];
    snprintf(line, sizeof line, "%s %llu X %u = %.1f MB\n", kind.command,
             (unsigned long long)(entries * kind.shown_tables), kind.entry_bytes,
             (double)(entries * kind.shown_tables * kind.entry_bytes) / 1048576.0);
    EXPECT_TRUE(has(startup, line)) << "expected " << line << "in\n" << startup;
  }
}

}  // namespace
