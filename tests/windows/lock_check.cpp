// lock_check.cpp - the Windows spin lock under load: threads update a
// record of two fields under platform_lock, and every holder must find the
// record whole (both fields equal) and no update may be lost.

#include <cstdio>

#include "platform/platform.h"

namespace {

enum { THREADS = 4, ROUNDS = 20000 };

PlatformLock lock = PLATFORM_LOCK_INITIALIZER;
// Plain fields: only the lock orders them between the threads.
struct Record {
  long first;
  long second;
} record;
long torn = 0;
long finished = 0;

void* hammer(void*) {
  for (int i = 0; i < ROUNDS; i++) {
    platform_lock(&lock);
    if (record.first != record.second) torn++;
    record.first++;
    record.second++;
    platform_unlock(&lock);
  }
  platform_lock(&lock);
  finished++;
  platform_unlock(&lock);
  return nullptr;
}

}  // namespace

int main() {
  platform_lock_init(&lock);
  PlatformThread threads[THREADS];
  for (PlatformThread& t : threads) {
    if (!platform_start_joinable_thread(hammer, nullptr, &t)) {
      printf("a thread could not start\n");
      return 1;
    }
  }
  for (PlatformThread t : threads) platform_join_thread(t);
  const long expected = (long)THREADS * ROUNDS;
  printf("updates %ld of %ld, torn records seen %ld, threads finished %ld\n", record.first, expected, torn,
         finished);
  return record.first == expected && record.second == expected && torn == 0 && finished == THREADS ? 0 : 1;
}
