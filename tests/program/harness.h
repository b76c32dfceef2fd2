// harness.h - runs the real engine program for tests: a fresh working
// directory with a kelvaro.ini and a log/ directory, standard input fed
// from the test, standard output and error collected, a time-out guard
// that kills a hung engine, and the directory left to inspect afterwards;
// then the checks most program tests share: a run that ends cleanly, the
// engine's answers after start-up, and finding text in its output.
//
// One-shot use (input written, then closed, then the output collected):
//   EngineOptions options;
//   options.ini = "log on\n";
//   options.input = "quit\n";
//   EngineResult run = run_engine_program(options);
//   EXPECT_EQ(run.exit_status, 0);
//   EXPECT_NE(run.output.find("Bye Bye"), std::string::npos);
//   std::string log = read_text_file(run.dir.path + "/log/log000.txt");
//
// Interactive use (answers awaited line by line):
//   EngineSession engine;
//   ASSERT_TRUE(start_engine(&engine, options));
//   send_to_engine(&engine, "protover 2\n");
//   ASSERT_TRUE(wait_for_output(&engine, "feature done=1", 10000));
//   close_engine_input(&engine);
//   int status = wait_for_exit(&engine, 10000);
//
// options.launcher = {"mpiexec", "-n", "3"} starts a run of three processes.
//
// The directory is removed when the result or session goes out of scope,
// unless KELVARO_KEEP_TEST_DIRS is set in the environment.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "../unit/test_files.h"

#ifndef KELVARO_BINARY
#error "KELVARO_BINARY must name the engine program"
#endif

// Hang guards: how long a test waits for what the engine does on its own
// time (start-up, a search to a depth, a move at a depth, the end of a run)
// before it calls the engine hung. Far above what a loaded or CPU-limited
// machine needs; they cost time only when something really hangs.
const int HANG_GUARD_MS = 300000;

struct EngineOptions {
  bool write_ini = true;     // false: no kelvaro.ini in the directory
  std::string ini;           // its text
  bool make_log_dir = true;  // false: no log/ directory
  std::vector<std::string> args;
  // Runs the engine under a launcher, e.g. {"mpiexec", "-n", "3"} for a
  // run of three processes (looked up in PATH).
  std::vector<std::string> launcher;
  std::string input;         // run_engine_program: all of standard input
  int timeout_ms = HANG_GUARD_MS;  // guard only: the engine is killed after it
  // Called with the directory path after the ini and log/ exist, before
  // the engine starts (to place extra files).
  std::function<void(const std::string&)> prepare;
};

// Removes a directory tree (files and directories below it).
inline void remove_tree(const std::string& path) {
  DIR* dir = opendir(path.c_str());
  if (dir) {
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      std::string child = path + "/" + name;
      struct stat info;
      if (lstat(child.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        remove_tree(child);
      } else {
        unlink(child.c_str());
      }
    }
    closedir(dir);
  }
  rmdir(path.c_str());
}

// A working directory of its own, removed with its owner.
struct TestDir {
  std::string path;
  TestDir() = default;
  TestDir(const TestDir&) = delete;
  TestDir& operator=(const TestDir&) = delete;
  TestDir(TestDir&& other) noexcept : path(other.path) { other.path.clear(); }
  TestDir& operator=(TestDir&& other) noexcept {
    std::swap(path, other.path);
    return *this;
  }
  ~TestDir() {
    if (!path.empty() && !getenv("KELVARO_KEEP_TEST_DIRS")) remove_tree(path);
  }
};

// Splits text into lines without their line ends.
inline std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

inline bool make_test_dir(TestDir* dir, const EngineOptions& options) {
  const char* base = getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/kelvaro-test-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!mkdtemp(name.data())) return false;
  dir->path = name.data();
  if (options.write_ini) write_text_file(dir->path + "/kelvaro.ini", options.ini);
  if (options.make_log_dir) mkdir((dir->path + "/log").c_str(), 0755);
  if (options.prepare) options.prepare(dir->path);
  return true;
}

// A running engine with its pipes and what it has written so far.
struct EngineSession {
  pid_t pid = -1;
  int to_engine = -1;
  int from_engine = -1;
  int errors_from_engine = -1;
  std::string output;
  std::string errors;
  int exit_status = -1;  // exit code; -1 while running or when killed
  bool timed_out = false;
  TestDir dir;
  EngineSession() = default;
  EngineSession(const EngineSession&) = delete;
  EngineSession& operator=(const EngineSession&) = delete;
  ~EngineSession() {
    if (to_engine >= 0) close(to_engine);
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (from_engine >= 0) close(from_engine);
    if (errors_from_engine >= 0) close(errors_from_engine);
  }
};

inline bool start_engine(EngineSession* engine, const EngineOptions& options) {
  if (!make_test_dir(&engine->dir, options)) return false;
  // A test run whose standard streams are closed would get them back as
  // pipe ends, and the child's set-up below would then close its own
  // standard input: each closed one is held by /dev/null first.
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) < 0) open("/dev/null", O_RDWR);
  }
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0 || pipe(err_pipe) != 0) return false;
  std::vector<std::string> words = options.launcher;
  words.push_back(KELVARO_BINARY);
  words.insert(words.end(), options.args.begin(), options.args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(&word[0]);
  argv.push_back(nullptr);

  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    dup2(in_pipe[0], STDIN_FILENO);
    dup2(out_pipe[1], STDOUT_FILENO);
    dup2(err_pipe[1], STDERR_FILENO);
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]})
      close(fd);
    if (chdir(engine->dir.path.c_str()) != 0) _exit(126);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  // A write into an engine that has already ended must fail, not kill us.
  signal(SIGPIPE, SIG_IGN);
  engine->pid = pid;
  engine->to_engine = in_pipe[1];
  engine->from_engine = out_pipe[0];
  engine->errors_from_engine = err_pipe[0];
  return true;
}

// Moves whatever the engine has written within wait_ms into the session;
// false once both of its output streams have ended.
inline bool collect_engine_output(EngineSession* engine, int wait_ms) {
  pollfd fds[2];
  int count = 0;
  if (engine->from_engine >= 0) fds[count++] = {engine->from_engine, POLLIN, 0};
  if (engine->errors_from_engine >= 0) fds[count++] = {engine->errors_from_engine, POLLIN, 0};
  if (count == 0) return false;
  if (poll(fds, count, wait_ms) <= 0) return true;
  for (int i = 0; i < count; ++i) {
    if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    char chunk[4096];
    ssize_t got = read(fds[i].fd, chunk, sizeof chunk);
    bool is_output = fds[i].fd == engine->from_engine;
    if (got > 0) {
      (is_output ? engine->output : engine->errors).append(chunk, (size_t)got);
    } else if (got == 0 || errno != EINTR) {
      close(fds[i].fd);
      (is_output ? engine->from_engine : engine->errors_from_engine) = -1;
    }
  }
  return true;
}

inline bool send_to_engine(EngineSession* engine, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t wrote = write(engine->to_engine, text.data() + done, text.size() - done);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += (size_t)wrote;
  }
  return true;
}

inline void close_engine_input(EngineSession* engine) {
  if (engine->to_engine >= 0) close(engine->to_engine);
  engine->to_engine = -1;
}

inline int elapsed_since(std::chrono::steady_clock::time_point start) {
  return (int)std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now() - start)
      .count();
}

// Reads until the output holds text (at or after offset `from`); false when
// it ends or the guard runs out.
inline bool wait_for_output(EngineSession* engine, const std::string& text, int timeout_ms, size_t from = 0) {
  auto start = std::chrono::steady_clock::now();
  while (engine->output.find(text, from) == std::string::npos) {
    int left = timeout_ms - elapsed_since(start);
    if (left <= 0 || !collect_engine_output(engine, left < 100 ? left : 100)) {
      return engine->output.find(text, from) != std::string::npos;
    }
  }
  return true;
}

// Collects the rest of the output and waits for the engine to end; kills
// it when the guard runs out. Returns the exit status, -1 when it did not
// exit normally.
inline int wait_for_exit(EngineSession* engine, int timeout_ms) {
  auto start = std::chrono::steady_clock::now();
  while (collect_engine_output(engine, 100)) {
    if (elapsed_since(start) > timeout_ms) {
      engine->timed_out = true;
      kill(engine->pid, SIGKILL);
      break;
    }
  }
  int status = 0;
  if (engine->pid > 0 && waitpid(engine->pid, &status, 0) == engine->pid) {
    engine->exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  engine->pid = -1;
  return engine->exit_status;
}

struct EngineResult {
  std::string output;  // standard output
  std::string errors;  // standard error
  int exit_status = -1;
  bool timed_out = false;
  TestDir dir;  // the working directory, to inspect kelvaro.ini and log/
};

// Runs the engine with all of options.input on standard input (then its
// end) and collects everything it writes until it ends.
inline EngineResult run_engine_program(const EngineOptions& options) {
  EngineResult result;
  EngineSession engine;
  if (start_engine(&engine, options)) {
    // Writing and reading interleave, so that neither pipe fills up.
    size_t sent = 0;
    auto start = std::chrono::steady_clock::now();
    while (sent < options.input.size() && elapsed_since(start) < options.timeout_ms) {
      pollfd out = {engine.to_engine, POLLOUT, 0};
      if (poll(&out, 1, 10) > 0) {
        if (out.revents & (POLLERR | POLLHUP)) break;
        size_t piece = options.input.size() - sent < 4096 ? options.input.size() - sent : 4096;
        ssize_t wrote = write(engine.to_engine, options.input.data() + sent, piece);
        if (wrote < 0 && errno != EINTR && errno != EAGAIN) break;
        if (wrote > 0) sent += (size_t)wrote;
      }
      collect_engine_output(&engine, 0);
    }
    close_engine_input(&engine);
    result.exit_status = wait_for_exit(&engine, options.timeout_ms - elapsed_since(start));
    result.timed_out = engine.timed_out;
  }
  result.output = engine.output;
  result.errors = engine.errors;
  result.dir = std::move(engine.dir);
  return result;
}

// Runs the engine as run_engine_program does and expects a clean end: in
// time, with exit status 0 and nothing on standard error.
inline EngineResult run_cleanly(const EngineOptions& options) {
  EngineResult run = run_engine_program(options);
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.errors, "");
  return run;
}

// Runs the engine on all of input and its end, with ini as kelvaro.ini,
// and expects a clean end. A search started by input reads the lines after
// it while it runs, so a search needs no "quit" after it: the end of input
// ends the program once the search is over.
inline EngineResult run_input(const std::string& input, const std::string& ini = "") {
  EngineOptions options;
  options.ini = ini;
  options.input = input;
  return run_cleanly(options);
}

// Whether part stands in text.
inline bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The places part stands in text, overlapping ones included.
inline int count_of(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// What the engine answered after start-up: the text after its line
// "Process [0/1] on ... : pid N".
inline std::string answers(const std::string& output) {
  size_t at = output.find("Process [0/1] on ");
  if (at == std::string::npos) return "";
  size_t end = output.find('\n', at);
  return end == std::string::npos ? "" : output.substr(end + 1);
}
