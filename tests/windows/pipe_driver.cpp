// pipe_driver.cpp - a Windows test driver: starts a program with its
// standard input and output on Windows pipes (CreatePipe, CreateProcess),
// as an interface on Windows would, and feeds it lines over time from a
// script. Every line the program prints is echoed to standard output; the
// driver's own notes go to standard error.
//
//   kelvaro_pipe_driver [--count-writes] PROGRAM SCRIPT
//
// With --count-writes the program's output pipe keeps every write apart
// (a message-mode named pipe, read a message at a time), and each echoed
// line starts with the number of writes that brought its bytes, line end
// included, and a blank: "1 move e2e4" for a line written in one piece.
//
// Script lines:
//   send TEXT    writes TEXT and a line end to the program
//   sleep MS     waits MS milliseconds
//   wait TEXT    waits (at most 60 s) for a line holding TEXT, after the
//                line that the previous wait found
//   close        closes the program's standard input
//   exit CODE    waits (at most 60 s) for the program to end with CODE
// Exit status 0 when every wait and the exit were met, else 1 (the program
// is then ended).

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

const auto WAIT_LIMIT = std::chrono::seconds(60);

struct Output {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<std::string> lines;
  bool ended = false;
  bool count_writes = false;
};

// Echoes a whole line, with its count of writes when they are counted.
void add_line(Output* out, const std::string& line, int writes) {
  const std::string shown = out->count_writes ? std::to_string(writes) + " " + line : line;
  printf("%s\n", shown.c_str());
  out->lines.push_back(shown);
}

// Cuts what the program writes into lines (without "\r\n") and echoes them.
// A read of a message-mode pipe returns at most one write; one larger than
// the buffer comes in several reads, the first ones failing with
// ERROR_MORE_DATA.
void read_output(HANDLE pipe, Output* out) {
  std::string partial;
  int partial_writes = 0;     // writes that brought bytes of the partial line
  long write_number = 0;      // of the write being read
  long partial_last_write = -1;
  bool write_ended = true;
  char buffer[4096];
  for (;;) {
    DWORD got = 0;
    const bool whole = ReadFile(pipe, buffer, sizeof buffer, &got, nullptr);
    if (!whole && GetLastError() != ERROR_MORE_DATA) break;
    // On a byte pipe a read of nothing is the end of output; on a
    // message-mode pipe it is a write of no bytes.
    if (whole && got == 0 && !out->count_writes) break;
    if (write_ended) write_number++;
    write_ended = whole;
    std::lock_guard<std::mutex> hold(out->lock);
    for (DWORD i = 0; i < got; i++) {
      if (partial_last_write != write_number) {
        partial_writes++;
        partial_last_write = write_number;
      }
      if (buffer[i] == '\r') continue;
      if (buffer[i] != '\n') {
        partial += buffer[i];
        continue;
      }
      add_line(out, partial, partial_writes);
      partial.clear();
      partial_writes = 0;
      partial_last_write = -1;
    }
    fflush(stdout);
    out->changed.notify_all();
  }
  std::lock_guard<std::mutex> hold(out->lock);
  if (!partial.empty()) add_line(out, partial, partial_writes);
  fflush(stdout);
  out->ended = true;
  out->changed.notify_all();
}

bool wait_for_line(Output* out, const std::string& text, size_t* cursor) {
  std::unique_lock<std::mutex> hold(out->lock);
  const auto deadline = std::chrono::steady_clock::now() + WAIT_LIMIT;
  for (;;) {
    for (size_t i = *cursor; i < out->lines.size(); i++) {
      if (out->lines[i].find(text) != std::string::npos) {
        *cursor = i + 1;
        return true;
      }
    }
    if (out->ended) return false;
    if (out->changed.wait_until(hold, deadline) == std::cv_status::timeout) return false;
  }
}

bool send_line(HANDLE pipe, const std::string& text) {
  const std::string line = text + "\n";
  DWORD written = 0;
  return WriteFile(pipe, line.data(), (DWORD)line.size(), &written, nullptr) && written == line.size();
}

int fail(PROCESS_INFORMATION* child, const std::string& why) {
  fprintf(stderr, "driver: FAILED: %s\n", why.c_str());
  TerminateProcess(child->hProcess, 99);
  return 1;
}

// The program's output pipe in message mode: the driver's end reads one
// write at a time, the program's end (inheritable) writes.
bool create_message_pipe(HANDLE* read_end, HANDLE* write_end, SECURITY_ATTRIBUTES* inherit) {
  const std::string name = "\\\\.\\pipe\\kelvaro-driver-" + std::to_string(GetCurrentProcessId());
  *read_end = CreateNamedPipeA(name.c_str(), PIPE_ACCESS_INBOUND,
                               PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1, 65536, 65536, 0,
                               nullptr);
  if (*read_end == INVALID_HANDLE_VALUE) return false;
  *write_end = CreateFileA(name.c_str(), GENERIC_WRITE, 0, inherit, OPEN_EXISTING, 0, nullptr);
  if (*write_end == INVALID_HANDLE_VALUE) return false;
  return ConnectNamedPipe(*read_end, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED;
}

}  // namespace

int main(int argc, char** argv) {
  Output out;
  if (argc == 4 && strcmp(argv[1], "--count-writes") == 0) {
    out.count_writes = true;
    argv++;
    argc--;
  }
  if (argc != 3) {
    fprintf(stderr, "usage: kelvaro_pipe_driver [--count-writes] PROGRAM SCRIPT\n");
    return 2;
  }
  // The echo keeps the plain line ends of the Linux side that reads it.
  _setmode(_fileno(stdout), _O_BINARY);
  std::ifstream script(argv[2]);
  if (!script) {
    fprintf(stderr, "driver: cannot read %s\n", argv[2]);
    return 2;
  }

  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE child_in = nullptr, to_child = nullptr, from_child = nullptr, child_out = nullptr;
  if (!CreatePipe(&child_in, &to_child, &inherit, 0) ||
      !(out.count_writes ? create_message_pipe(&from_child, &child_out, &inherit)
                         : CreatePipe(&from_child, &child_out, &inherit, 0))) {
    fprintf(stderr, "driver: cannot make the pipes (%lu)\n", GetLastError());
    return 2;
  }
  // The driver's own ends stay with the driver.
  SetHandleInformation(to_child, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(from_child, HANDLE_FLAG_INHERIT, 0);

  STARTUPINFOA start;
  memset(&start, 0, sizeof start);
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = child_in;
  start.hStdOutput = child_out;
  start.hStdError = child_out;
  PROCESS_INFORMATION child;
  std::string command = std::string("\"") + argv[1] + "\"";
  std::vector<char> command_line(command.begin(), command.end());
  command_line.push_back('\0');
  if (!CreateProcessA(nullptr, command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start,
                      &child)) {
    fprintf(stderr, "driver: CreateProcess of %s failed (%lu)\n", argv[1], GetLastError());
    return 2;
  }
  // Only the child holds its ends now, so its end of output is seen here.
  CloseHandle(child_in);
  CloseHandle(child_out);

  std::thread reader(read_output, from_child, &out);
  size_t cursor = 0;
  int status = 0;
  bool exited = false;
  std::string line;
  while (status == 0 && std::getline(script, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t blank = line.find(' ');
    const std::string word = line.substr(0, blank);
    const std::string rest = blank == std::string::npos ? "" : line.substr(blank + 1);
    if (word == "send") {
      if (!send_line(to_child, rest)) status = fail(&child, "cannot send: " + rest);
    } else if (word == "sleep") {
      Sleep((DWORD)atoi(rest.c_str()));
    } else if (word == "wait") {
      if (!wait_for_line(&out, rest, &cursor)) status = fail(&child, "no line holding: " + rest);
    } else if (word == "close") {
      CloseHandle(to_child);
      to_child = nullptr;
    } else if (word == "exit") {
      if (WaitForSingleObject(child.hProcess, 60000) != WAIT_OBJECT_0) {
        status = fail(&child, "the program did not end");
        continue;
      }
      DWORD code = 0;
      GetExitCodeProcess(child.hProcess, &code);
      fprintf(stderr, "driver: exit status %lu\n", code);
      exited = true;
      if ((int)code != atoi(rest.c_str())) status = fail(&child, "exit status " + std::to_string(code));
    } else if (!word.empty()) {
      status = fail(&child, "unknown script line: " + line);
    }
  }
  if (status == 0 && !exited) status = fail(&child, "the script has no exit line");
  if (to_child) CloseHandle(to_child);
  WaitForSingleObject(child.hProcess, 60000);
  reader.join();
  CloseHandle(from_child);
  CloseHandle(child.hProcess);
  CloseHandle(child.hThread);
  return status;
}
