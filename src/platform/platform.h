// platform.h - the thin layer between the engine and the operating system:
// starting threads, the three kinds of wait, the wall clock, polling
// standard input without blocking and the count of online processors.
#pragma once

#include <cstdint>
#include <pthread.h>

typedef void* (*ThreadProc)(void*);

// Starts a detached thread (never joined); false when it failed.
bool platform_start_thread(ThreadProc proc, void* arg);
// Starts a thread that its starter ends by joining it; false when it failed.
typedef pthread_t PlatformThread;
bool platform_start_joinable_thread(ThreadProc proc, void* arg, PlatformThread* thread);
void platform_join_thread(PlatformThread thread);

void platform_lock_init(pthread_mutex_t* lock);
void platform_lock(pthread_mutex_t* lock);
void platform_unlock(pthread_mutex_t* lock);

void platform_sleep_us(unsigned microseconds);
// Gives the processor to another runnable thread, if there is one; returns
// at once otherwise.
void platform_yield();

// Wall clock in milliseconds reduced modulo 2^32: differences of two
// readings are right across the wrap for spans below 24 days.
uint32_t platform_wall_ms();
// Whole seconds of the wall clock (seed of the random generator).
long platform_wall_seconds();

// True when standard input holds something to read (or its end) right now.
bool platform_input_waiting();

int platform_processor_count();
