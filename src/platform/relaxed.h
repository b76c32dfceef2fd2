// relaxed.h - a word that one thread writes while others read it without a
// lock, where reading a value a moment late does no harm (search options
// and clock settings that commands change while a search runs). Loads and
// stores are relaxed atomics; unlike std::atomic the word copies by value,
// so records holding such words stay plain records.
#pragma once

#include <atomic>

template <typename T>
struct Relaxed {
  std::atomic<T> value;

  Relaxed() : value(T()) {}
  Relaxed(T v) : value(v) {}
  Relaxed(const Relaxed& other) : value(other.load()) {}
  Relaxed& operator=(const Relaxed& other) {
    store(other.load());
    return *this;
  }
  Relaxed& operator=(T v) {
    store(v);
    return *this;
  }

  T load() const { return value.load(std::memory_order_relaxed); }
  void store(T v) { value.store(v, std::memory_order_relaxed); }
  operator T() const { return load(); }

  // Read-modify-write by the one thread that writes the word.
  Relaxed& operator+=(T v) {
    store(load() + v);
    return *this;
  }
  Relaxed& operator-=(T v) {
    store(load() - v);
    return *this;
  }
  Relaxed& operator*=(T v) {
    store(load() * v);
    return *this;
  }
  Relaxed& operator/=(T v) {
    store(load() / v);
    return *this;
  }
};
