#include "platform/ui/web/script_engine.h"

#include <duktape.h>

#include <algorithm>
#include <climits>

#include "platform/debug_log.h"

extern "C" int orvix_duk_exec_timeout(void* udata) {
  auto* engine = static_cast<platform::ui::web::ScriptEngine*>(udata);
  return engine && engine->timedOut() ? 1 : 0;
}

namespace platform::ui::web {

namespace {
void onFatal(void* /*udata*/, const char* msg) {
  // Duktape's fatal errors are bugs of the engine's use; nothing can go on.
  debugLog("script engine fatal error: %s", msg ? msg : "");
  std::abort();
}

struct FunctionCall {
  const std::string* path;
  const std::vector<ScriptEngine::Value>* args;
};

// Runs under duk_safe_call: a getter on the way or a broken JSON text
// throws, and the throw becomes the call's error.
duk_ret_t callByPath(duk_context* ctx, void* udata) {
  const auto& call = *static_cast<const FunctionCall*>(udata);
  const std::string& path = *call.path;
  duk_require_stack(ctx, static_cast<duk_idx_t>(call.args->size()) + 4);
  duk_push_global_object(ctx);  // the holder
  duk_dup_top(ctx);             // the value reached so far
  size_t start = 0;
  while (start <= path.size()) {
    const size_t dot = std::min(path.find('.', start), path.size());
    if (!duk_is_object(ctx, -1)) return duk_type_error(ctx, "%s is not a function", path.c_str());
    duk_remove(ctx, -2);  // the holder becomes the value reached
    duk_get_prop_lstring(ctx, -1, path.data() + start, dot - start);
    start = dot + 1;
  }
  if (!duk_is_function(ctx, -1)) return duk_type_error(ctx, "%s is not a function", path.c_str());
  duk_swap_top(ctx, -2);  // [function holder]
  for (const auto& v : *call.args) {
    using Kind = ScriptEngine::Value::Kind;
    switch (v.kind) {
      case Kind::Null: duk_push_null(ctx); break;
      case Kind::Boolean: duk_push_boolean(ctx, v.boolean); break;
      case Kind::Number: duk_push_number(ctx, v.number); break;
      case Kind::Text: duk_push_lstring(ctx, v.text.data(), v.text.size()); break;
      case Kind::Json:
        duk_push_lstring(ctx, v.text.data(), v.text.size());
        duk_json_decode(ctx, -1);
        break;
    }
  }
  duk_call_method(ctx, static_cast<duk_idx_t>(call.args->size()));
  return 1;
}

// Runs under duk_safe_call on a copy of a thrown value: its lineNumber may
// be a page's getter that throws or never returns (the deadline stops it).
duk_ret_t lineNumberOf(duk_context* ctx, void* udata) {
  auto& line = *static_cast<double*>(udata);
  if (duk_is_error(ctx, -1)) {
    duk_get_prop_string(ctx, -1, "lineNumber");
    if (duk_is_number(ctx, -1)) line = duk_get_number(ctx, -1);
  }
  return 0;
}

std::string textAt(duk_context* ctx, duk_idx_t idx) {
  if (duk_is_undefined(ctx, idx) || duk_is_null(ctx, idx)) return "";
  const char* s = duk_safe_to_string(ctx, idx);
  return s ? s : "";
}
}  // namespace

ScriptEngine::ScriptEngine(std::chrono::milliseconds timeLimit) : time_limit_(timeLimit) {
  ctx_ = duk_create_heap(nullptr, nullptr, nullptr, this, onFatal);
}

ScriptEngine::~ScriptEngine() {
  if (ctx_) duk_destroy_heap(ctx_);
}

ScriptEngine::Entry::Entry(ScriptEngine& engine) : engine_(engine) {
  if (engine_.depth_++ == 0) {
    engine_.entered_ = std::chrono::steady_clock::now();
    engine_.deadline_ = platform::ThreadCpuClock::now() + engine_.time_limit_;
  }
}

ScriptEngine::Entry::~Entry() {
  if (--engine_.depth_ == 0) engine_.deadline_ = {};
}

bool ScriptEngine::timedOut() const {
  if (depth_ == 0) return false;
  // A thread uses no more processor time than passes on the wall: until the
  // limit has passed since the entry there, the deadline cannot have. The
  // wall clock is read without a system call, the thread's processor clock
  // with one, and every native call checks twice.
  if (std::chrono::steady_clock::now() - entered_ < time_limit_) return false;
  return platform::ThreadCpuClock::now() > deadline_;
}

ScriptEngine::Outcome ScriptEngine::outcome(int rc, const std::string& name, int firstLine) {
  Outcome out;
  if (rc == DUK_EXEC_SUCCESS) {
    out.ok = true;
    out.value = textAt(ctx_, -1);
    duk_pop(ctx_);
    return out;
  }
  // Every read of the thrown value is protected: its properties and its
  // toString are the page's to define.
  double line = 0;
  duk_dup_top(ctx_);
  duk_safe_call(ctx_, lineNumberOf, &line, 1, 1);
  duk_pop(ctx_);
  const long long pageLine =
      line >= 1 && line <= INT_MAX ? static_cast<long long>(firstLine) + static_cast<long long>(line) - 1 : firstLine;
  out.error = textAt(ctx_, -1) + " (" + name + ":" + std::to_string(pageLine) + ")";
  duk_pop(ctx_);
  debugLogLine("script error: " + out.error);
  return out;
}

ScriptEngine::Outcome ScriptEngine::run(SafeFunction fn, void* udata, const std::string& name, int firstLine) {
  Entry entry(*this);
  return outcome(duk_safe_call(ctx_, fn, udata, 0, 1), name, firstLine);
}

ScriptEngine::Outcome ScriptEngine::evaluate(const std::string& source, const std::string& name, int firstLine) {
  Entry entry(*this);
  duk_push_string(ctx_, name.c_str());
  if (duk_pcompile_lstring_filename(ctx_, 0, source.data(), source.size()) != 0) {
    return outcome(DUK_EXEC_ERROR, name, firstLine);
  }
  return outcome(duk_pcall(ctx_, 0), name, firstLine);
}

ScriptEngine::Outcome ScriptEngine::callFunction(const std::string& path, const std::vector<Value>& args) {
  Entry entry(*this);
  FunctionCall call{&path, &args};
  return outcome(duk_safe_call(ctx_, callByPath, &call, 0, 1), path, 1);
}

ScriptEngine::Outcome ScriptEngine::callTop(const std::string& name) {
  Entry entry(*this);
  return outcome(duk_pcall(ctx_, 0), name, 1);
}

}  // namespace platform::ui::web
