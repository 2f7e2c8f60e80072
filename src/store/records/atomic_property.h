// A property that is read and written as a whole from any thread (the
// records that the transfer and session threads share with the screens).
// Values the processor reads and writes in one step (numbers, flags) are
// plain atomics; others (texts, sizes, pictures) are copied under a one-byte
// lock. Message lists read many properties of thousands of records, so both
// forms keep a record compact and a read cheap.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>

namespace store {

template <typename T>
constexpr bool lockFreeProperty() {
  if constexpr (std::is_trivially_copyable_v<T>) {
    return std::atomic<T>::is_always_lock_free;
  } else {
    return false;
  }
}
template <typename T>
inline constexpr bool kLockFreeProperty = lockFreeProperty<T>();

// A lock of one byte for the short copies of a property. The holder only
// copies a value, so a thread that finds it taken gives its turn away until
// it is free (no shared wait state, nothing to wake).
class PropertyLock {
 public:
  void lock() noexcept {
    while (taken_.exchange(true, std::memory_order_acquire)) {
      while (taken_.load(std::memory_order_relaxed)) std::this_thread::yield();
    }
  }
  void unlock() noexcept { taken_.store(false, std::memory_order_release); }

 private:
  std::atomic<bool> taken_{false};
};

template <typename T, bool = kLockFreeProperty<T>>
class AtomicProperty {
 public:
  AtomicProperty() = default;
  AtomicProperty(T value) : value_(std::move(value)) {}  // NOLINT: implicit like the value
  AtomicProperty(const AtomicProperty& other) : value_(other.get()) {}
  AtomicProperty& operator=(const AtomicProperty& other) {
    if (this != &other) set(other.get());
    return *this;
  }
  AtomicProperty& operator=(T value) {
    set(std::move(value));
    return *this;
  }

  T get() const {
    std::lock_guard<PropertyLock> lock(lock_);
    return value_;
  }
  void set(T value) {
    // The old value is destroyed outside the lock.
    {
      std::lock_guard<PropertyLock> lock(lock_);
      std::swap(value_, value);
    }
  }
  operator T() const { return get(); }  // NOLINT: reads like the value

 private:
  mutable PropertyLock lock_;
  T value_{};
};

template <typename T>
class AtomicProperty<T, true> {
 public:
  AtomicProperty() = default;
  AtomicProperty(T value) : value_(value) {}  // NOLINT: implicit like the value
  AtomicProperty(const AtomicProperty& other) : value_(other.get()) {}
  AtomicProperty& operator=(const AtomicProperty& other) {
    if (this != &other) set(other.get());
    return *this;
  }
  AtomicProperty& operator=(T value) {
    set(value);
    return *this;
  }

  T get() const { return value_.load(std::memory_order_acquire); }
  void set(T value) { value_.store(value, std::memory_order_release); }
  operator T() const { return get(); }  // NOLINT: reads like the value

 private:
  std::atomic<T> value_{};
};

}  // namespace store
