// command_lines.h - one input line through the interpreter in a unit test,
// as the main loop runs it, and what it printed on standard output.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/commands.h"

// Runs one line through the interpreter, as the main loop does: a line of
// too many words runs as an empty one.
inline bool run_line(const std::string& line) {
  std::vector<char> text(line.begin(), line.end());
  text.push_back('\0');
  char* tokens[MAX_TOKENS];
  int count = tokenize_command(text.data(), tokens);
  if (count == TOKENS_OVERFLOW) return true;
  tokens[count] = nullptr;
  return parse_commands(tokens);
}

// Runs a line and returns what it printed on standard output.
inline std::string output_of(const std::string& line) {
  testing::internal::CaptureStdout();
  run_line(line);
  return testing::internal::GetCapturedStdout();
}
