// platform.cpp - POSIX forms of the thread, lock, wait, clock, input-polling
// and processor-count calls of platform.h.

#include "platform/platform.h"

#include <sys/select.h>
#include <sys/time.h>
#include <sched.h>
#include <unistd.h>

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

void platform_lock_init(pthread_mutex_t* lock) { pthread_mutex_init(lock, nullptr); }
void platform_lock(pthread_mutex_t* lock) { pthread_mutex_lock(lock); }
void platform_unlock(pthread_mutex_t* lock) { pthread_mutex_unlock(lock); }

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

bool platform_input_waiting() {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(STDIN_FILENO, &readable);
  timeval no_wait = {0, 0};
  return select(STDIN_FILENO + 1, &readable, nullptr, nullptr, &no_wait) > 0;
}

int platform_processor_count() {
  long count = sysconf(_SC_NPROCESSORS_ONLN);
  return count > 0 ? (int)count : 1;
}
