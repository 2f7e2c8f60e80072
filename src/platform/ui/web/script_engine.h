// One page's JavaScript engine (duktape). Every entry into script code runs
// under a time limit: a script that runs past it is stopped with an error,
// so an endless loop cannot hang the run loop. Errors are logged with the
// script's name and page line and returned; they never stop the page.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "platform/thread_cpu_clock.h"

struct duk_hthread;

namespace platform::ui::web {

// A value handed to a script function. A JSON text becomes the value it
// spells (an array, an object ...).
struct ScriptValue {
  enum class Kind { Null, Boolean, Number, Text, Json };
  Kind kind = Kind::Null;
  bool boolean = false;
  double number = 0;
  std::string text;
  static ScriptValue null() { return {}; }
  static ScriptValue of(bool b) { return {Kind::Boolean, b, 0, {}}; }
  static ScriptValue of(double n) { return {Kind::Number, false, n, {}}; }
  static ScriptValue of(std::string s) { return {Kind::Text, false, 0, std::move(s)}; }
  static ScriptValue of(const char* s) { return of(std::string(s)); }
  static ScriptValue json(std::string s) { return {Kind::Json, false, 0, std::move(s)}; }
};

class ScriptEngine {
 public:
  explicit ScriptEngine(std::chrono::milliseconds timeLimit);
  ~ScriptEngine();
  ScriptEngine(const ScriptEngine&) = delete;
  ScriptEngine& operator=(const ScriptEngine&) = delete;

  duk_hthread* context() { return ctx_; }

  struct Outcome {
    bool ok = false;
    std::string value;  // the result as text ("" for undefined and null)
    std::string error;  // "message (name:line)"
  };
  // Compiles and runs a script; `firstLine` is where it starts in the page.
  Outcome evaluate(const std::string& source, const std::string& name, int firstLine = 1);
  // Calls the function at the top of the value stack with no arguments and
  // pops it (a timer's or a handler's function).
  Outcome callTop(const std::string& name);

  using Value = ScriptValue;
  // Calls the function that the dotted global name leads to ("a.b.f"),
  // with the object holding it as `this`, without compiling any source: a
  // native side that calls the same function often pays only for the call.
  // A name that leads to no function is an error, as is a broken JSON text.
  Outcome callFunction(const std::string& path, const std::vector<Value>& args);

  // Entered around every native entry into script code; nested entries keep
  // the outermost deadline.
  class Entry {
   public:
    explicit Entry(ScriptEngine& engine);
    ~Entry();
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;

   private:
    ScriptEngine& engine_;
  };
  // Past the deadline of the outermost entry (natives check it and throw).
  bool timedOut() const;

  // Turns what a protected call left at the top of the stack (its result,
  // or what it threw, by `rc`) into an outcome and pops it; an error is
  // logged with the script's name and page line. Every read of a thrown
  // value is protected. Called under an Entry.
  Outcome outcome(int rc, const std::string& name, int firstLine);
  // Runs `fn` under duk_safe_call (no arguments, one result) in an entry.
  using SafeFunction = int (*)(duk_hthread*, void*);
  Outcome run(SafeFunction fn, void* udata, const std::string& name, int firstLine = 1);

 private:
  duk_hthread* ctx_ = nullptr;
  std::chrono::milliseconds time_limit_;
  // In the thread's processor time: see ThreadCpuClock.
  platform::ThreadCpuClock::time_point deadline_{};
  // When the outermost entry began, on the wall (see timedOut).
  std::chrono::steady_clock::time_point entered_{};
  int depth_ = 0;
};

}  // namespace platform::ui::web
