// A property that is read and written as a whole from any thread (the
// records that the transfer and session threads share with the screens).
#pragma once

#include <mutex>
#include <utility>

namespace store {

template <typename T>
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
    std::lock_guard<std::mutex> lock(mutex_);
    return value_;
  }
  void set(T value) {
    std::lock_guard<std::mutex> lock(mutex_);
    value_ = std::move(value);
  }
  operator T() const { return get(); }  // NOLINT: reads like the value

 private:
  mutable std::mutex mutex_;
  T value_{};
};

}  // namespace store
