// hash_commands_program_test.cpp - "ht", "pht", "eht", "mt" and "cores"
// from the outside: their lines for the sizes and counts that matter, a
// size the system cannot give, and thread counts raised and lowered in
// one run. ./test.sh runs the ThreadPoolProgram suite under
// ThreadSanitizer as well.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <string>

#include "harness.h"

namespace {

struct SizeCase {
  const char* input;
  const char* line;
};

TEST(HashCommands, SizeLinesForTheSizesThatMatter) {
  const SizeCase cases[] = {
      {"ht 0", "ht 2 X 16 = 0.0 MB"},
      {"ht 1", "ht 65536 X 16 = 1.0 MB"},
      {"ht 2", "ht 131072 X 16 = 2.0 MB"},
      {"ht 64", "ht 4194304 X 16 = 64.0 MB"},
      {"pht 0", "pht 1 X 24 = 0.0 MB"},
      {"pht 1", "pht 32768 X 24 = 0.8 MB"},
      {"pht 2", "pht 65536 X 24 = 1.5 MB"},
      {"pht 64", "pht 2097152 X 24 = 48.0 MB"},
      {"eht 0", "eht 1 X 8 = 0.0 MB"},
      {"eht 1", "eht 131072 X 8 = 1.0 MB"},
      {"eht 2", "eht 262144 X 8 = 2.0 MB"},
      {"eht 64", "eht 8388608 X 8 = 64.0 MB"},
  };
  std::string input, expected;
  for (const SizeCase& c : cases) {
    input += std::string(c.input) + "\n";
    expected += std::string(c.line) + "\n";
  }
  // The tables are used after each change: the smallest ones included.
  EngineResult run = run_input(input + "new\nclear_hash\n");
  EXPECT_EQ(answers(run.output), expected);
}

// 4096 MB no longer wraps to a tiny table: the engine either has the
// memory for the full size or refuses it and keeps what it had.
TEST(HashCommands, FourGigabytesAreAskedForInFull) {
  struct BigCase {
    const char* input;
    const char* line;
    const char* refusal;
  };
  const BigCase cases[] = {
      {"ht 4096", "ht 268435456 X 16 = 4096.0 MB\n",
       "Error (cannot allocate 4096.0 MB per thread, tables unchanged): ht\n"},
      {"pht 4096", "pht 134217728 X 24 = 3072.0 MB\n",
       "Error (cannot allocate 3072.0 MB per thread, tables unchanged): pht\n"},
      {"eht 4096", "eht 536870912 X 8 = 4096.0 MB\n",
       "Error (cannot allocate 4096.0 MB per thread, tables unchanged): eht\n"},
  };
  for (const BigCase& c : cases) {
    SCOPED_TRACE(c.input);
    EngineResult run = run_input(std::string(c.input) + "\n");
    const std::string got = answers(run.output);
    EXPECT_TRUE(got == c.line || got == c.refusal) << got;
  }
}

TEST(HashCommands, ASizeThatCannotBeHadIsRefusedAndTheTablesStay) {
  EngineResult run = run_input("ht -1\nht 1\npht 4294967295\neht 65536\nnew\n");
  EXPECT_EQ(answers(run.output),
            "Error (cannot allocate 2147483648.0 MB per thread, tables unchanged): ht\n"
            "ht 65536 X 16 = 1.0 MB\n"
            "Error (cannot allocate 3221225472.0 MB per thread, tables unchanged): pht\n"
            "Error (cannot allocate 65536.0 MB per thread, tables unchanged): eht\n");
}

// A system that overcommits grants tables far beyond its memory, and a
// search that fills them gets the process killed: the tables of all threads
// together must fit the physical memory, whichever command would grow them.
TEST(HashCommands, TablesOfAllThreadsBeyondThePhysicalMemoryAreRefused) {
  const uint64_t memory = (uint64_t)sysconf(_SC_PHYS_PAGES) * (uint64_t)sysconf(_SC_PAGESIZE);
  // The smallest size of which 32 threads need more than the memory; one
  // thread's share alone fits.
  uint64_t megabytes = 1;
  while (32 * (megabytes << 20) <= memory) megabytes *= 2;
  const std::string size = std::to_string(megabytes);
  const std::string entries = std::to_string((megabytes << 20) / 16);
  EngineResult run = run_input("mt 32\nht " + size + "\nmt 1\nht " + size + "\nmt 32\nquit\n");
  const std::string got = answers(run.output);
  EXPECT_TRUE(has(got, "processors [32]\nError (cannot allocate " + size +
                           ".0 MB per thread, tables unchanged): ht\n"))
      << got;
  EXPECT_TRUE(has(got, "processors [1]\nht " + entries + " X 16 = " + size +
                           ".0 MB\nError (the tables of every thread would exceed the physical "
                           "memory, threads unchanged): mt 32\nProcess [0/1] terminated.\n"))
      << got;
  EXPECT_EQ(count_of(got, "processors [32]"), 1) << got;
}

TEST(HashCommands, MissingArgumentsChangeNothing) {
  EngineResult run = run_input("ht\npht\neht\nmt\ncores\n");
  EXPECT_EQ(answers(run.output),
            "Error (missing argument): ht\nError (missing argument): pht\n"
            "Error (missing argument): eht\nError (missing argument): mt\n"
            "Error (missing argument): cores\n");
}

TEST(ThreadPoolProgram, ThreadCountsRaisedAndLoweredInOneRun) {
  EngineResult run = run_input("mt 1\nmt 8\nht 1\nmt 2\ncores 1\nmt 0\nquit\n");
  EXPECT_EQ(answers(run.output),
            "processors [1]\n"
            "+ Thread 1 started.\n+ Thread 2 started.\n+ Thread 3 started.\n"
            "+ Thread 4 started.\n+ Thread 5 started.\n+ Thread 6 started.\n"
            "+ Thread 7 started.\nprocessors [8]\n"
            "ht 65536 X 16 = 1.0 MB\n"
            "- Thread 7 terminated.\n- Thread 6 terminated.\n- Thread 5 terminated.\n"
            "- Thread 4 terminated.\n- Thread 3 terminated.\n- Thread 2 terminated.\n"
            "processors [2]\n"
            "- Thread 1 terminated.\nprocessors [1]\n"
            "processors [1]\n"
            "Process [0/1] terminated.\nBye Bye\n");
}

TEST(ThreadPoolProgram, AutoAndCountsAboveTheLimit) {
  long online = sysconf(_SC_NPROCESSORS_ONLN);
  int expected = online > 32 ? 32 : (int)online;
  EngineResult run = run_input("cores auto\nmt 1\nmt 64\n", "mt 3\n");
  const std::string got = answers(run.output);
  EXPECT_NE(got.find("processors [" + std::to_string(expected) + "]\n"), std::string::npos) << got;
  EXPECT_NE(got.find("+ Thread 31 started.\nprocessors [32]\n"), std::string::npos) << got;
  EXPECT_EQ(got.find("Thread 32"), std::string::npos);
  // Threads started by the configuration file run before the log decision
  // and the command line.
  EXPECT_NE(run.output.find("+ Thread 2 started.\nprocessors [3]\n"), std::string::npos);
}

TEST(ThreadPoolProgram, ThreadsOfAWorkerProcessEndWithIt) {
  EngineOptions options;
  options.ini = "mt 3\n";
  options.launcher = {"mpiexec", "-n", "2"};
  options.input = "mt 2\nquit\n";
  EngineResult run = run_engine_program(options);
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_NE(run.output.find("Process [1/2] terminated."), std::string::npos) << run.output;
}

}  // namespace
