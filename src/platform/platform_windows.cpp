// platform_windows.cpp - the 64-bit Windows forms of the calls of
// platform.h: _beginthread, spin locks, Sleep, _ftime64, console or pipe
// input (_kbhit and _getche, PeekNamedPipe), output in one WriteFile,
// GetSystemInfo, VirtualAlloc, LoadLibraryA and the file calls of the C
// runtime and the system.

#include "platform/platform.h"

#include <windows.h>

#include <conio.h>
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <sys/timeb.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

struct ThreadStart {
  ThreadProc proc;
  void* arg;
};

void __cdecl run_detached(void* start) {
  ThreadStart s = *(ThreadStart*)start;
  delete (ThreadStart*)start;
  s.proc(s.arg);
}

unsigned __stdcall run_joinable(void* start) {
  ThreadStart s = *(ThreadStart*)start;
  delete (ThreadStart*)start;
  s.proc(s.arg);
  return 0;
}

// Set once by platform_init_input, before any thread reads input.
HANDLE stdin_handle = nullptr;
bool stdin_is_pipe = true;

SYSTEM_INFO system_info() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info;
}

}  // namespace

bool platform_start_thread(ThreadProc proc, void* arg) {
  ThreadStart* start = new (std::nothrow) ThreadStart{proc, arg};
  if (!start) return false;
  if (_beginthread(run_detached, 0, start) == (uintptr_t)-1) {
    delete start;
    return false;
  }
  return true;
}

// _beginthread's handle closes itself when the thread ends, so a thread
// that is joined is started with _beginthreadex and its handle kept.
bool platform_start_joinable_thread(ThreadProc proc, void* arg, PlatformThread* thread) {
  ThreadStart* start = new (std::nothrow) ThreadStart{proc, arg};
  if (!start) return false;
  uintptr_t handle = _beginthreadex(nullptr, 0, run_joinable, start, 0, nullptr);
  if (handle == 0) {
    delete start;
    return false;
  }
  *thread = (PlatformThread)handle;
  return true;
}

void platform_join_thread(PlatformThread thread) {
  WaitForSingleObject((HANDLE)thread, INFINITE);
  CloseHandle((HANDLE)thread);
}

void platform_lock_init(PlatformLock* lock) { lock->word.store(0, std::memory_order_release); }
void platform_lock_destroy(PlatformLock*) {}

// Taken by an acquiring exchange and given back by a releasing store, so
// that whatever the holder wrote is seen whole by the next holder. A
// waiter only reads the word until it looks free, then tries again; after
// a long wait it lets another thread run, as the holder may be waiting for
// a processor (more threads than processors).
void platform_lock(PlatformLock* lock) {
  while (lock->word.exchange(1, std::memory_order_acquire) == 1) {
    for (unsigned spins = 1; lock->word.load(std::memory_order_relaxed) == 1; spins++) {
      if (spins % 1024 == 0) {
        SwitchToThread();
      } else {
        YieldProcessor();
      }
    }
  }
}

void platform_unlock(PlatformLock* lock) { lock->word.store(0, std::memory_order_release); }

void platform_sleep_us(unsigned microseconds) { Sleep((microseconds + 999) / 1000); }

void platform_yield() { SwitchToThread(); }

uint32_t platform_wall_ms() {
  __timeb64 now;
  _ftime64(&now);
  return (uint32_t)now.time * 1000u + (uint32_t)now.millitm;
}

long platform_wall_seconds() {
  __timeb64 now;
  _ftime64(&now);
  return (long)now.time;
}

void platform_init_input() {
  stdin_handle = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  stdin_is_pipe = !GetConsoleMode(stdin_handle, &mode);
}

// A failing peek counts as input: the read that follows meets the end of
// input of a broken pipe (or reads a file, which is always ready).
bool platform_input_waiting() {
  if (!stdin_is_pipe) return _kbhit() != 0;
  DWORD available = 0;
  if (!PeekNamedPipe(stdin_handle, nullptr, 0, nullptr, &available, nullptr)) return true;
  return available > 0;
}

int platform_console_key() {
  if (stdin_is_pipe || !_kbhit()) return -1;
  return _getche();
}

int platform_processor_count() {
  const DWORD count = system_info().dwNumberOfProcessors;
  return count > 0 ? (int)count : 1;
}

uint64_t platform_physical_memory() {
  MEMORYSTATUSEX status;
  status.dwLength = sizeof status;
  return GlobalMemoryStatusEx(&status) ? (uint64_t)status.ullTotalPhys : 0;
}

int platform_process_id() { return _getpid(); }

void platform_write_text(FILE* stream, const char* text, size_t length) {
  // The runtime would translate the line ends and write in pieces of about
  // a kilobyte, or byte by byte from printf; here the translated text goes
  // to the stream's handle in one WriteFile.
  size_t line_ends = 0;
  for (size_t i = 0; i < length; i++) line_ends += text[i] == '\n';
  const size_t bytes = length + line_ends;
  char local[4096];
  char* out = bytes <= sizeof local ? local : (char*)malloc(bytes);
  const int fd = _fileno(stream);
  const HANDLE handle = fd < 0 ? INVALID_HANDLE_VALUE : (HANDLE)_get_osfhandle(fd);
  if (!out || handle == INVALID_HANDLE_VALUE) {
    if (out && out != local) free(out);
    fwrite(text, 1, length, stream);
    fflush(stream);
    return;
  }
  char* end = out;
  for (size_t i = 0; i < length; i++) {
    if (text[i] == '\n') *end++ = '\r';
    *end++ = text[i];
  }
  // Anything the runtime still holds goes first (nothing, unbuffered).
  fflush(stream);
  const char* next = out;
  size_t left = bytes;
  while (left > 0) {
    const DWORD piece = left > 0x40000000 ? 0x40000000 : (DWORD)left;
    DWORD written = 0;
    if (!WriteFile(handle, next, piece, &written, nullptr) || written == 0) break;
    next += written;
    left -= written;
  }
  if (out != local) free(out);
}

size_t platform_page_bytes() {
  static const size_t page = system_info().dwPageSize;
  return page;
}

// Committed pages come zeroed and are backed only once touched.
void* platform_map_zeroed(size_t bytes, size_t) {
  return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void platform_unmap(void* memory, size_t) { VirtualFree(memory, 0, MEM_RELEASE); }

void platform_zero_mapped(void* memory, size_t bytes) { memset(memory, 0, bytes); }

void* platform_load_library(const char* path) { return (void*)LoadLibraryA(path); }

void* platform_library_symbol(void* library, const char* name) {
  return (void*)GetProcAddress((HMODULE)library, name);
}

FILE* platform_create_new_file(const char* path) {
  int fd = _open(path, _O_WRONLY | _O_CREAT | _O_EXCL | _O_TEXT, _S_IREAD | _S_IWRITE);
  if (fd < 0) return nullptr;
  FILE* file = _fdopen(fd, "w");
  if (!file) _close(fd);
  return file;
}

FILE* platform_create_temp_file(char* name_template) {
  // A name that another process takes meanwhile is tried anew.
  const size_t length = strlen(name_template);
  if (length < 6 || strcmp(name_template + length - 6, "XXXXXX") != 0) {
    errno = EINVAL;
    return nullptr;
  }
  static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  unsigned seed = (unsigned)GetTickCount() ^ ((unsigned)_getpid() << 16);
  for (int attempt = 0; attempt < 100; attempt++) {
    for (size_t i = length - 6; i < length; i++) {
      seed = seed * 1103515245u + 12345u;
      name_template[i] = letters[(seed >> 16) % (sizeof letters - 1)];
    }
    int fd = _open(name_template, _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return nullptr;
    }
    FILE* file = _fdopen(fd, "wb");
    if (!file) {
      int error = errno;
      _close(fd);
      _unlink(name_template);
      errno = error;
    }
    return file;
  }
  errno = EEXIST;
  return nullptr;
}

long long platform_file_size(FILE* file) {
  struct __stat64 info;
  if (_fstat64(_fileno(file), &info) != 0) return -1;
  return (long long)info.st_size;
}

bool platform_sync_file(FILE* file) { return _commit(_fileno(file)) == 0; }

// The runtime's rename will not replace an existing file.
bool platform_replace_file(const char* from, const char* to) {
  if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
  errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
  return false;
}

namespace {

bool file_identity(const char* path, BY_HANDLE_FILE_INFORMATION* info) {
  HANDLE h = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const bool ok = GetFileInformationByHandle(h, info) != 0;
  CloseHandle(h);
  return ok;
}

}  // namespace

// The runtime's stat has no file number on Windows; the system's file
// index tells two names of one file apart from two files.
bool platform_same_file(const char* a, const char* b) {
  BY_HANDLE_FILE_INFORMATION first, second;
  if (!file_identity(a, &first) || !file_identity(b, &second)) return false;
  return first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
         first.nFileIndexHigh == second.nFileIndexHigh && first.nFileIndexLow == second.nFileIndexLow;
}

void platform_pause_leak_checks() {}
void platform_resume_leak_checks() {}
