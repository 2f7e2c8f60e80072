#include "platform/ui/web/script_engine.h"

#include <duktape.h>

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
  if (engine_.depth_++ == 0) engine_.deadline_ = std::chrono::steady_clock::now() + engine_.time_limit_;
}

ScriptEngine::Entry::~Entry() {
  if (--engine_.depth_ == 0) engine_.deadline_ = {};
}

bool ScriptEngine::timedOut() const {
  return depth_ > 0 && std::chrono::steady_clock::now() > deadline_;
}

ScriptEngine::Outcome ScriptEngine::finish(int rc, const std::string& name, int firstLine) {
  Outcome out;
  if (rc == DUK_EXEC_SUCCESS) {
    out.ok = true;
    out.value = textAt(ctx_, -1);
    duk_pop(ctx_);
    return out;
  }
  int line = 0;
  if (duk_is_error(ctx_, -1)) {
    duk_get_prop_string(ctx_, -1, "lineNumber");
    line = duk_is_number(ctx_, -1) ? duk_get_int(ctx_, -1) : 0;
    duk_pop(ctx_);
  }
  const int pageLine = line > 0 ? firstLine + line - 1 : firstLine;
  out.error = textAt(ctx_, -1) + " (" + name + ":" + std::to_string(pageLine) + ")";
  duk_pop(ctx_);
  debugLogLine("script error: " + out.error);
  return out;
}

ScriptEngine::Outcome ScriptEngine::evaluate(const std::string& source, const std::string& name, int firstLine) {
  Entry entry(*this);
  duk_push_string(ctx_, name.c_str());
  if (duk_pcompile_lstring_filename(ctx_, 0, source.data(), source.size()) != 0) {
    return finish(DUK_EXEC_ERROR, name, firstLine);
  }
  return finish(duk_pcall(ctx_, 0), name, firstLine);
}

ScriptEngine::Outcome ScriptEngine::callTop(const std::string& name) {
  Entry entry(*this);
  return finish(duk_pcall(ctx_, 0), name, 1);
}

}  // namespace platform::ui::web
