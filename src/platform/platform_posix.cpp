// platform_posix.cpp - the Linux forms of the calls of platform.h: POSIX
// threads and mutexes, select on standard input, gettimeofday, sysconf,
// anonymous memory maps, dlopen and the file calls.

#include "platform/platform.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

bool platform_start_thread(ThreadProc proc, void* arg) {
  pthread_t thread;
  if (pthread_create(&thread, nullptr, proc, arg) != 0) return false;
  // Nobody waits for it: its resources go back when it ends.
  pthread_detach(thread);
  return true;
}

bool platform_start_joinable_thread(ThreadProc proc, void* arg, PlatformThread* thread) {
  return pthread_create(thread, nullptr, proc, arg) == 0;
}

void platform_join_thread(PlatformThread thread) { pthread_join(thread, nullptr); }

void platform_lock_init(PlatformLock* lock) { pthread_mutex_init(lock, nullptr); }
void platform_lock_destroy(PlatformLock* lock) { pthread_mutex_destroy(lock); }
void platform_lock(PlatformLock* lock) { pthread_mutex_lock(lock); }
void platform_unlock(PlatformLock* lock) { pthread_mutex_unlock(lock); }

void platform_sleep_us(unsigned microseconds) { usleep(microseconds); }

void platform_yield() { sched_yield(); }

uint32_t platform_wall_ms() {
  timeval tv;
  gettimeofday(&tv, nullptr);
  // Unsigned arithmetic wraps by definition, so the reduction is exact and
  // free of signed overflow.
  return (uint32_t)tv.tv_sec * 1000u + (uint32_t)(tv.tv_usec / 1000);
}

long platform_wall_seconds() {
  timeval tv;
  gettimeofday(&tv, nullptr);
  return (long)tv.tv_sec;
}

void platform_init_input() {}

bool platform_input_waiting() {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(STDIN_FILENO, &readable);
  timeval no_wait = {0, 0};
  return select(STDIN_FILENO + 1, &readable, nullptr, nullptr, &no_wait) > 0;
}

int platform_console_key() { return -1; }

int platform_processor_count() {
  long count = sysconf(_SC_NPROCESSORS_ONLN);
  return count > 0 ? (int)count : 1;
}

uint64_t platform_physical_memory() {
  long pages = sysconf(_SC_PHYS_PAGES);
  long page_size = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page_size <= 0) return 0;
  return (uint64_t)pages * (uint64_t)page_size;
}

int platform_process_id() { return (int)getpid(); }

void platform_write_text(FILE* stream, const char* text, size_t length) {
  // An unbuffered stream hands a block to one write().
  fwrite(text, 1, length, stream);
  fflush(stream);
}

size_t platform_page_bytes() {
  static const size_t page = (size_t)sysconf(_SC_PAGESIZE);
  return page;
}

static const size_t LARGE_PAGE = (size_t)2 << 20;

void* platform_map_zeroed(size_t bytes, size_t lead) {
  const size_t page = platform_page_bytes();
  // The map asks for the room to move the aligned part onto a large-page
  // boundary and gives back what lies before and after.
  const size_t slack = lead < bytes && bytes - lead >= LARGE_PAGE ? LARGE_PAGE - page : 0;
  if (bytes + slack < bytes) return nullptr;
  void* map = mmap(nullptr, bytes + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (map == MAP_FAILED) return nullptr;
  char* const first = (char*)map;
  if (!slack) return first;
  char* const aligned = (char*)(((uintptr_t)first + lead + LARGE_PAGE - 1) & ~(uintptr_t)(LARGE_PAGE - 1));
  char* const base = aligned - lead;
  char* const end = base + bytes;
  char* const map_end = first + bytes + slack;
  if (base > first) munmap(first, (size_t)(base - first));
  if (end < map_end) munmap(end, (size_t)(map_end - end));
#ifdef MADV_HUGEPAGE
  madvise(aligned, bytes - lead, MADV_HUGEPAGE);
#endif
  return base;
}

void platform_unmap(void* memory, size_t bytes) { munmap(memory, bytes); }

// Written over, not handed back to the system: pages handed back come back
// one fault at a time in the next search, and several search threads
// faulting in the same map at once slowed the first search of every game
// (xboard clears the tables at each "new") to a fraction of its speed.
void platform_zero_mapped(void* memory, size_t bytes) { memset(memory, 0, bytes); }

void* platform_load_library(const char* path) { return dlopen(path, RTLD_LAZY); }

void* platform_library_symbol(void* library, const char* name) { return dlsym(library, name); }

FILE* platform_create_new_file(const char* path) {
  int fd = open(path, O_WRONLY | O_CREAT | O_EXCL, 0666);
  if (fd < 0) return nullptr;
  FILE* file = fdopen(fd, "w");
  if (!file) close(fd);
  return file;
}

FILE* platform_create_temp_file(char* name_template) {
  int fd = mkstemp(name_template);
  if (fd < 0) return nullptr;
  // mkstemp makes the file private; the files made here are ordinary ones.
  mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  FILE* file = fdopen(fd, "wb");
  if (!file) {
    int error = errno;
    close(fd);
    unlink(name_template);
    errno = error;
  }
  return file;
}

long long platform_file_size(FILE* file) {
  struct stat info;
  if (fstat(fileno(file), &info) != 0) return -1;
  return (long long)info.st_size;
}

bool platform_sync_file(FILE* file) {
  // A file system that cannot sync (EINVAL) has nothing more to write.
  return fsync(fileno(file)) == 0 || errno == EINVAL;
}

bool platform_replace_file(const char* from, const char* to) { return rename(from, to) == 0; }

bool platform_same_file(const char* a, const char* b) {
  struct stat first, second;
  if (stat(a, &first) != 0 || stat(b, &second) != 0) return false;
  return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

void platform_pause_leak_checks() {
#if defined(__SANITIZE_ADDRESS__)
  __lsan_disable();
#endif
}

void platform_resume_leak_checks() {
#if defined(__SANITIZE_ADDRESS__)
  __lsan_enable();
#endif
}
