// startup_test.cpp - the program from the outside: the configuration file,
// the command line, the life of the log file, the main loop's input lines
// and the ways the program ends.

#include <gtest/gtest.h>

#include <regex>

#include "harness.h"

namespace {

// Joins times copies of piece; zero or a negative count gives an empty string. Used below to build
// 127 copies of "log on\n", which makes 254 words.
std::string repeat(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

// The row of 30 '=' that the log holds between the start-up part and the first time-stamped input
// line; checked as lines[6] below.
const std::string EQUALS_ROW(30, '=');

// With write_ini off, no kelvaro.ini is written, so the program stops before it reads any input
// and the queued "quit" never runs.
TEST(Startup, MissingIniEndsAtOnceWithItsMessage) {
  EngineOptions options;
  options.write_ini = false;
  options.input = "quit\n";
  EngineResult run = run_engine_program(options);
  EXPECT_EQ(run.exit_status, 0);
  // The whole output must be exactly these two lines: no start-up line and no answer to "quit" may
  // follow the message.
  EXPECT_EQ(run.output, "feature done=0\nKelvaro.ini not found!\n");
  // The log created before the file was looked for stays, empty.
  EXPECT_EQ(list_dir(run.dir.path + "/log"), std::vector<std::string>{"log000.txt"});
  EXPECT_EQ(read_text_file(run.dir.path + "/log/log000.txt"), "");
}

// One configuration text for its own run, with substrings the output must and must not contain.
struct IniCase {
  const char* name;
  std::string ini;
  std::vector<std::string> expected;  // each must appear in the output
  std::vector<std::string> absent;    // none may appear
};

// The cases rest on these rules. A line whose first character is '#', '/' or CR is skipped whole,
// so "//x quit" does not end the run. A blank before '#' keeps the line, so both of its words
// reach the command loop. All kept lines become one list of words, so "log" and "on" on separate
// lines still make one command.
TEST(Startup, ConfigurationLinesAreSkippedOrRunAsOneWordList) {
  const std::vector<IniCase> cases = {
      {"comments and empty lines only", "# a comment\n/ another\n\n//x quit\n#quit\n",
       {"Process [0/1] on "}, {"Error", "Bye Bye"}},
      {"a blank before '#' makes the line count", " # word\n", {"Error (unknown command): #\n",
       "Error (unknown command): word\n"}, {}},
      {"arguments may stand on the next line", "log\non\n", {"Process [0/1] on "}, {"Error"}},
      {"a long comment line is skipped whole", "#" + std::string(300, 'a') + " quit\n",
       {"Process [0/1] on "}, {"Bye Bye", "Error"}},
      {"a long command line is run whole", "log" + std::string(300, ' ') + "on\n",
       {"Process [0/1] on "}, {"Error"}},
      {"commands run in file order", "one\ntwo\n", {"command): one\nError (unknown command): two\n"},
       {}},
      {"a last line without line end runs", "# x\nlast", {"Error (unknown command): last\n"}, {}},
      {"CR LF line ends", "# x\r\nword\r\n\r\n", {"Error (unknown command): word\n"}, {}},
      {"quit in the configuration ends before MPI", "quit\n",
       {"Process [0/1] terminated.\nBye Bye\n"}, {"Process [0/1] on "}},
  };
  // No input is queued, so each run ends at end of input, which the EndOfInput test shows exits
  // with status 0.
  for (const IniCase& c : cases) {
    SCOPED_TRACE(c.name);
    EngineOptions options;
    options.ini = c.ini;
    EngineResult run = run_engine_program(options);
    EXPECT_EQ(run.exit_status, 0);
    for (const std::string& part : c.expected) EXPECT_TRUE(has(run.output, part)) << run.output;
    for (const std::string& part : c.absent) EXPECT_FALSE(has(run.output, part)) << run.output;
  }
}

// With "mt 4" on the command line, the main thread plus three started threads make "processors
// [4]". That fixes the layout checked below: two loader lines, the Process line, the command line
// with its output, the row, then the stamped input lines.
TEST(Startup, LogOnInIniKeepsTheLogWithItsLines) {
  EngineOptions options;
  options.ini = "# keep the log\nlog on\n";
  options.args = {"mt", "4"};
  options.input = "hello\nfile a%d%s.epd\n";
  EngineResult run = run_engine_program(options);
  EXPECT_EQ(run.exit_status, 0);
  ASSERT_EQ(list_dir(run.dir.path + "/log"), std::vector<std::string>{"log000.txt"});
  std::vector<std::string> lines = split_lines(read_text_file(run.dir.path + "/log/log000.txt"));
  // The bitbase loader reports first (there is no library here).
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "VornProbe not Loaded!");
  EXPECT_TRUE(std::regex_match(lines[1], std::regex("loading_time = [0-9]+s"))) << lines[1];
  // Drops the two loader lines, so the indices below count from the Process line.
  lines.erase(lines.begin(), lines.begin() + 2);
  ASSERT_GE(lines.size(), 12u);
  EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(Process \[0/1\] on .+ : pid [0-9]+)")))
      << lines[0];
  EXPECT_EQ(lines[1], "<COMMAND LINE> mt 4");
  // The command line's own output comes after its line, before the row.
  EXPECT_EQ(lines[2], "+ Thread 1 started.");
  EXPECT_EQ(lines[3], "+ Thread 2 started.");
  EXPECT_EQ(lines[4], "+ Thread 3 started.");
  EXPECT_EQ(lines[5], "processors [4]");
  EXPECT_EQ(lines[6], EQUALS_ROW);
  // Twelve digits in angle brackets stand before each logged input line; group 1 is the text as it
  // was typed.
  const std::regex stamp(R"(<[0-9]{12}>(.*))");
  std::smatch match;
  ASSERT_TRUE(std::regex_match(lines[7], match, stamp)) << lines[7];
  EXPECT_EQ(match[1], "hello");
  EXPECT_EQ(lines[8], "Error (unknown command): hello");
  // Input is logged as plain text, '%' and all.
  ASSERT_TRUE(std::regex_match(lines[9], match, stamp)) << lines[9];
  EXPECT_EQ(match[1], "file a%d%s.epd");
  // lines[10] lies between the stamped "file" line and this error and is not checked.
  EXPECT_EQ(lines[11], "Error (unknown command): a%d%s.epd");
  // "feature done=0" comes before the log is wanted.
  EXPECT_FALSE(has(read_text_file(run.dir.path + "/log/log000.txt"), "feature done=0"));
}

// kept says whether exactly one log file remains after the run (true) or none (false).
struct LogLifeCase {
  const char* name;
  std::string ini;
  std::vector<std::string> args;
  std::string input;
  bool kept;
};

// Only the configuration file and the command line decide in time. The command line runs after the
// file, so "log off" there drops a log that the file asked for. A "log on" typed as input comes
// too late and keeps nothing.
TEST(Startup, TheLogIsKeptOnlyWhenAskedForInTime) {
  const std::vector<LogLifeCase> cases = {
      {"nothing asks for it", "", {}, "hello\n", false},
      {"log on in the ini", "log on\n", {}, "", true},
      {"log 1 in the ini", "log 1\n", {}, "", true},
      {"log on on the command line", "", {"log", "on"}, "", true},
      {"log on in the ini, off on the command line", "log on\n", {"log", "off"}, "", false},
      {"log on typed later", "", {}, "log on\nhello\n", false},
  };
  for (const LogLifeCase& c : cases) {
    SCOPED_TRACE(c.name);
    EngineOptions options;
    options.ini = c.ini;
    options.args = c.args;
    options.input = c.input;
    EngineResult run = run_engine_program(options);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(list_dir(run.dir.path + "/log").size(), c.kept ? 1u : 0u);
  }
}

// With no log directory, "log on" neither creates the directory nor stops the run, and later
// commands are still answered.
TEST(Startup, WithoutLogDirectoryTheEngineRunsWithoutLog) {
  EngineOptions options;
  options.ini = "log on\n";
  options.make_log_dir = false;
  options.input = "hello\nquit\n";
  EngineResult run = run_engine_program(options);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_TRUE(has(run.output, "Error (unknown command): hello\nProcess [0/1] terminated.\nBye Bye\n"));
  EXPECT_FALSE(file_exists(run.dir.path + "/log"));
}

struct NumberingCase {
  const char* name;
  std::vector<int> present;
  std::string expected;
};

// Three digits with leading zeros: 0 gives "log000.txt" and 999 gives "log999.txt".
std::string log_name(int n) {
  char name[32];
  snprintf(name, sizeof name, "log%03d.txt", n);
  return name;
}

// With 000 and 001 present, the new log is log002.txt and three files remain. When all 1000 names
// are taken, every old log is deleted and the new one takes 000.
TEST(Startup, LogTakesTheFirstFreeNumber) {
  std::vector<int> all(1000);
  for (int i = 0; i < 1000; ++i) all[i] = i;
  const std::vector<NumberingCase> cases = {
      {"000 and 001 taken", {0, 1}, "log002.txt"},
      {"only 001 taken", {1}, "log000.txt"},
      {"all thousand taken: all are deleted", all, "log000.txt"},
  };
  for (const NumberingCase& c : cases) {
    SCOPED_TRACE(c.name);
    EngineOptions options;
    options.ini = "log on\n";
    // Runs before the engine starts. The old logs hold only "old\n", so finding "<COMMAND LINE>"
    // in the expected name shows it was written by this run.
    options.prepare = [&](const std::string& dir) {
      for (int n : c.present) write_text_file(dir + "/log/" + log_name(n), "old\n");
    };
    EngineResult run = run_engine_program(options);
    EXPECT_EQ(run.exit_status, 0);
    std::vector<std::string> names = list_dir(run.dir.path + "/log");
    EXPECT_TRUE(std::find(names.begin(), names.end(), c.expected) != names.end());
    EXPECT_TRUE(has(read_text_file(run.dir.path + "/log/" + c.expected), "<COMMAND LINE>"));
    // 1000 present leaves 1 file, because all the old ones are deleted; otherwise the old ones
    // stay beside the new one, for example {0, 1} gives 3.
    size_t expected_count = c.present.size() == 1000 ? 1 : c.present.size() + 1;
    EXPECT_EQ(names.size(), expected_count);
  }
}

TEST(Startup, LogNumberingEndsWhenOldLogsCannotBeDeleted) {
  EngineOptions options;
  options.ini = "log on\n";
  // Directories that hold a file open for reading but cannot be removed.
  options.prepare = [](const std::string& dir) {
    // Each name of the 000 to 999 range is a non-empty directory, so no number is free and the old
    // entries cannot be cleared.
    for (int n = 0; n < 1000; ++n) {
      std::string path = dir + "/log/" + log_name(n);
      mkdir(path.c_str(), 0755);
      write_text_file(path + "/inside", "x");
    }
  };
  options.input = "quit\n";
  EngineResult run = run_engine_program(options);
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_TRUE(has(run.output, "Bye Bye\n"));
  // Still exactly 1000 entries: nothing was removed and no new log was created, yet the run ended
  // with "Bye Bye" and status 0.
  EXPECT_EQ(list_dir(run.dir.path + "/log").size(), 1000u);
}

// Unlike "quit", end of input ends the run without a "terminated" line, and nothing is written to
// the error stream.
TEST(Startup, EndOfInputEndsCleanly) {
  const std::vector<std::string> inputs = {"", "hello\n", "last line without line end"};
  for (const std::string& input : inputs) {
    SCOPED_TRACE(input);
    EngineOptions options;
    options.input = input;
    EngineResult run = run_engine_program(options);
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_TRUE(has(run.output, "Process [0/1] on ")) << run.output;
    EXPECT_FALSE(has(run.output, "terminated")) << run.output;
    EXPECT_EQ(run.errors, "");
  }
  // A separate run: a last line without a line end is still run as a command.
  EngineOptions options;
  options.input = "last";
  EXPECT_TRUE(has(run_engine_program(options).output, "Error (unknown command): last\n"));
}

TEST(Startup, TheEngineGetsItsInputWhenTheTestsRunWithoutStandardInput) {
  // As under a runner that starts the tests with standard input closed.
  int saved = dup(STDIN_FILENO);
  ASSERT_GE(saved, 0);
  close(STDIN_FILENO);
  EngineOptions options;
  options.input = "name tester\n";
  EngineResult run = run_engine_program(options);
  // Restored at once, before the checks, so that later tests get standard input back whatever the
  // outcome here.
  dup2(saved, STDIN_FILENO);
  close(saved);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_TRUE(has(run.output, "Hello tester!\n")) << run.output;
}

TEST(Startup, QuitEndsTheRunAndNothingAfterItRuns) {
  EngineOptions options;
  // "quit" with a trailing word still quits, and "never" is not read. The whole output below shows
  // that neither word draws an error.
  options.input = "quit after\nnever\n";
  EngineResult run = run_engine_program(options);
  EXPECT_EQ(run.exit_status, 0);
  std::regex whole(
      "feature done=0\nVornProbe not Loaded!\nloading_time = [0-9]+s\n"
      "Process \\[0/1\\] on .+ : pid [0-9]+\nProcess \\[0/1\\] terminated.\n"
      "Bye Bye\n");
  EXPECT_TRUE(std::regex_match(run.output, whole)) << run.output;
  EXPECT_EQ(run.errors, "");
}

// runs says whether the "quit" at the end of the line is obeyed.
struct LongLineCase {
  const char* name;
  std::string line;
  bool runs;
};

// The limit is 255 characters, not counting the line end; LF or CR LF is treated alike. For
// example, 251 blanks plus "quit" make 255 and the line runs; 252 blanks make 256 and the line is
// refused.
TEST(Startup, OverlongInputLineIsRefusedWhole) {
  // Any part of a line cut in two would run "quit" on its own.
  const std::vector<LongLineCase> cases = {
      {"254 characters and line end fit", std::string(250, ' ') + "quit\n", true},
      {"255 characters and line end fit", std::string(251, ' ') + "quit\n", true},
      {"255 characters and a CR LF line end fit", std::string(251, ' ') + "quit\r\n", true},
      {"256 characters do not", std::string(252, ' ') + "quit\n", false},
      {"256 characters and a CR LF line end do not", std::string(252, ' ') + "quit\r\n", false},
      {"300 characters", std::string(296, ' ') + "quit\n", false},
      {"a command after the cut", "log" + std::string(280, ' ') + "quit\n", false},
      {"far longer than any buffer", std::string(10000, ' ') + "quit\n", false},
  };
  for (const LongLineCase& c : cases) {
    SCOPED_TRACE(c.name);
    EngineOptions options;
    options.ini = "log on\n";
    // "next" follows each line: when "quit" runs, it is never reached; when the line is refused,
    // it draws an unknown-command error.
    options.input = c.line + "next\n";
    EngineResult run = run_engine_program(options);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(has(run.output, "Bye Bye"), c.runs) << run.output;
    EXPECT_EQ(has(run.output, "Error (line too long, over 255 characters): "), !c.runs);
    // The engine reads on after a refused line.
    EXPECT_EQ(has(run.output, "Error (unknown command): next\n"), !c.runs);
    // "log on" in the configuration keeps the log, which must record the refusal exactly once.
    EXPECT_EQ(count_of(read_text_file(run.dir.path + "/log/log000.txt"), "Error (line too long"),
              c.runs ? 0 : 1);
  }
}

// ini and args are the texts checked against the limits.
struct LimitCase {
  const char* name;
  std::string ini;
  std::vector<std::string> args;
  std::string message;  // empty: runs normally
};

TEST(Startup, TextsBeyondTheLimitsAreRefusedWhole) {
  // 127 copies of two words make 254 words, the most that fits. The "2047 characters" case is "log
  // on" (6) plus 2040 blanks plus the line end, so the line end counts toward the limit.
  const std::string log_on_254_words = repeat("log on\n", 127);
  const std::vector<LimitCase> cases = {
      {"254 words fit", log_on_254_words, {}, ""},
      {"255 words", log_on_254_words + "x\n", {},
       "Error (too many words): kelvaro.ini holds more than 254 words; none of them runs\n"},
      {"2047 characters fit", "log on" + std::string(2040, ' ') + "\n", {}, ""},
      {"2048 characters", "log on" + std::string(2041, ' ') + "\n", {},
       "Error (configuration too long): kelvaro.ini holds more than 2047 characters of commands; "
       "none of them runs\n"},
      {"255 words on the command line", "", std::vector<std::string>(255, "x"),
       "Error (too many words): the command line holds more than 254 words; none of them runs\n"},
      {"a command line over 2047 characters", "", {"log", "on", std::string(2100, 'x')},
       "Error (command line too long): more than 2047 characters; none of it runs\n"},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.name);
    EngineOptions options;
    options.ini = c.ini;
    options.args = c.args;
    EngineResult run = run_engine_program(options);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_TRUE(has(run.output, "Process [0/1] on "));
    if (c.message.empty()) {
      EXPECT_FALSE(has(run.output, "Error")) << run.output;
      // "log on" is in every text that passes, so one log remains.
      EXPECT_EQ(list_dir(run.dir.path + "/log").size(), 1u);
    } else {
      EXPECT_TRUE(has(run.output, c.message)) << run.output;
      // No word of a refused text runs: "log on" and "x" alike.
      EXPECT_FALSE(has(run.output, "unknown command")) << run.output;
      // No log remains because "log on" was in the refused text and never ran.
      EXPECT_EQ(list_dir(run.dir.path + "/log").size(), 0u);
    }
  }
}

// ending is compared with the tail of process 0's own lines, after the other processes' start
// lines are removed.
struct ClusterCase {
  const char* name;
  int processes;
  std::string input;
  std::string ending;  // the output ends with it
};

TEST(StartupCluster, ProcessZeroEndsTheOthersOnQuitAndAtEndOfInput) {
  const std::vector<ClusterCase> cases = {
      {"quit in a run of three", 3, "quit\n",
       "Process [0/3] terminated.\nProcess [1/3] terminated.\nProcess [2/3] terminated.\n"
       "Bye Bye\n"},
      {"end of input in a run of two", 2, "",
       "Process [0/2] terminated.\nProcess [1/2] terminated.\n"},
  };
  for (const ClusterCase& c : cases) {
    SCOPED_TRACE(c.name);
    EngineOptions options;
    // Each run starts the given number of processes under mpiexec.
    options.launcher = {"mpiexec", "-n", std::to_string(c.processes)};
    options.input = c.input;
    EngineResult run = run_engine_program(options);
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_status, 0);
    for (int rank = 0; rank < c.processes; ++rank) {
      std::string start_line = "Process [" + std::to_string(rank) + "/" +
                               std::to_string(c.processes) + "] on ";
      EXPECT_EQ(count_of(run.output, start_line), 1) << run.output;
    }
    EXPECT_EQ(count_of(run.output, "feature done=0\n"), c.processes);
    // The processes' lines meet in one stream in no fixed order; process
    // 0's own lines keep theirs.
    std::string own;
    for (const std::string& line : split_lines(run.output)) {
      // Another process's start line is any line with "] on " that does not begin "Process [0/".
      // These lines and the feature lines are dropped before the tail is compared, since their
      // place in the merged stream is not fixed.
      bool others = line.rfind("Process [0/", 0) != 0 && line.find("] on ") != std::string::npos;
      if (!others && line != "feature done=0") own += line + "\n";
    }
    ASSERT_GE(own.size(), c.ending.size());
    EXPECT_EQ(own.substr(own.size() - c.ending.size()), c.ending) << run.output;
  }
}

// kept is the number of log files expected; logged is a substring each of them must hold, and it
// is empty when no log is kept.
struct ClusterLogCase {
  const char* name;
  std::string ini;
  std::vector<std::string> args;
  size_t kept;
  std::string logged;  // every kept log holds it
};

TEST(StartupCluster, LogOnInTheIniKeepsEveryProcesssLogAndOnTheCommandLineOnlyTheFirst) {
  // With the file, all three processes keep a log, each with its own start line. With the command
  // line, one log is kept, and it holds the end of the run but not the start-up lines.
  const std::vector<ClusterLogCase> cases = {
      {"log on in the ini", "log on\n", {}, 3, "/3] on "},
      // Logging starts with the command line, after the start-up lines.
      {"log on on the command line", "", {"log", "on"}, 1, "Bye Bye\n"},
      {"no log asked for", "", {}, 0, ""},
  };
  for (const ClusterLogCase& c : cases) {
    SCOPED_TRACE(c.name);
    EngineOptions options;
    options.launcher = {"mpiexec", "-n", "3"};
    options.ini = c.ini;
    options.args = c.args;
    options.input = "quit\n";
    EngineResult run = run_engine_program(options);
    EXPECT_EQ(run.exit_status, 0);
    std::vector<std::string> logs = list_dir(run.dir.path + "/log");
    // Each process claims a number of its own.
    ASSERT_EQ(logs.size(), c.kept);
    for (const std::string& name : logs) {
      EXPECT_TRUE(has(read_text_file(run.dir.path + "/log/" + name), c.logged)) << name;
    }
  }
}

}  // namespace
