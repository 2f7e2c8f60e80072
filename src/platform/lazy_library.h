// Shared libraries opened on their first use instead of at start: a run
// that never needs them (--once draws no screen and reads no barcode)
// never maps them, nor the libraries they pull in after them.
//
// A function of such a library is called through a LazyFunction named as
// the function itself, declared in the caller's namespace: a call there
// finds the object before the library's own declaration, which gives the
// object its exact type. The object looks the function up on its first call.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

namespace platform {

class LazyLibrary {
 public:
  // `what` names the libraries in messages; `paths` lists them, separated
  // by ':', opened in that order.
  constexpr LazyLibrary(const char* what, const char* paths) : what_(what), paths_(paths) {}
  LazyLibrary(const LazyLibrary&) = delete;
  LazyLibrary& operator=(const LazyLibrary&) = delete;

  // Opens the libraries once; false with the loader's reason when one of
  // them cannot be opened. Entry points check it before they use them.
  bool loaded(std::string* error = nullptr) const;
  // The address of the named function in the libraries. A function asked
  // for when they cannot be opened, or missing from them, is a broken
  // installation: it is reported on standard error and the program ends.
  void* function(const char* name) const;

 private:
  struct Handles;
  const Handles& handles() const;

  const char* what_;
  const char* paths_;
  mutable std::once_flag once_;
  mutable const Handles* handles_ = nullptr;  // made once, kept for the process
};

template <class F>
class LazyFunction;

template <class R, class... A>
class LazyFunction<R (*)(A...)> {
 public:
  constexpr LazyFunction(const LazyLibrary& (*library)(), const char* name) : library_(library), name_(name) {}
  R operator()(A... args) const {
    auto* fn = fn_.load(std::memory_order_acquire);
    if (!fn) [[unlikely]] {
      fn = reinterpret_cast<R (*)(A...)>(library_().function(name_));
      fn_.store(fn, std::memory_order_release);
    }
    return fn(args...);
  }

 private:
  const LazyLibrary& (*library_)();
  const char* name_;
  mutable std::atomic<R (*)(A...)> fn_{nullptr};
};

}  // namespace platform
