// One page's JavaScript engine (duktape). Every entry into script code runs
// under a time limit: a script that runs past it is stopped with an error,
// so an endless loop cannot hang the run loop. Errors are logged with the
// script's name and page line and returned; they never stop the page.
#pragma once

#include <chrono>
#include <string>

struct duk_hthread;

namespace platform::ui::web {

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
  bool timedOut() const;

 private:
  Outcome finish(int rc, const std::string& name, int firstLine);
  duk_hthread* ctx_ = nullptr;
  std::chrono::milliseconds time_limit_;
  std::chrono::steady_clock::time_point deadline_{};
  int depth_ = 0;
};

}  // namespace platform::ui::web
