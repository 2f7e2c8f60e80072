#include "platform/ui/web/browser_objects.h"

#include <duktape.h>

#include <chrono>
#include <cmath>
#include <cstdint>

#include "platform/debug_log.h"
#include "platform/run_loop.h"
#include "platform/ui/web/script_engine.h"

// Native functions below may be left by a script error (the engine unwinds
// with longjmp), so they call only engine operations that do not throw
// while C++ objects with destructors are alive, and report bad calls by
// their return code. Each is entered through native<>, which throws once
// the page's deadline has passed (before and after the native's own work)
// and for a write refused by the document's bounds. The engine's own
// tables in the stash are bare objects: nothing a page puts on
// Object.prototype is found in them.
namespace platform::ui::web {

namespace {

constexpr const char* kNodeKey = "\xff" "nid";

enum ElementProp { kId, kTagName, kInnerHTML, kTextContent, kValue, kHref, kSrc, kName, kPropCount };
const char* const kPropNames[kPropCount] = {"id", "tagName", "innerHTML", "textContent", "value", "href", "src", "name"};

template <typename T>
T* stashPointer(duk_context* ctx, const char* key) {
  duk_push_global_stash(ctx);
  duk_get_prop_string(ctx, -1, key);
  void* p = duk_get_pointer(ctx, -1);
  duk_pop_2(ctx);
  return static_cast<T*>(p);
}

ScriptHost& hostOf(duk_context* ctx) { return *stashPointer<ScriptHost>(ctx, "host"); }
ScriptEngine& engineOf(duk_context* ctx) { return *stashPointer<ScriptEngine>(ctx, "engine"); }

// What a native answers for a write that the document's bounds refuse.
constexpr duk_ret_t kTooLarge = -1000;

template <duk_ret_t (*F)(duk_context*)>
duk_ret_t native(duk_context* ctx) {
  if (engineOf(ctx).timedOut()) return duk_range_error(ctx, "execution timeout");
  const duk_ret_t rc = F(ctx);
  if (rc == kTooLarge) return duk_range_error(ctx, "document too large");
  if (engineOf(ctx).timedOut()) return duk_range_error(ctx, "execution timeout");
  return rc;
}

std::string argText(duk_context* ctx, duk_idx_t i) {
  if (duk_is_undefined(ctx, i) || duk_is_null(ctx, i)) return "";
  const char* s = duk_safe_to_string(ctx, i);
  return s ? s : "";
}

void pushText(duk_context* ctx, const std::string& s) { duk_push_lstring(ctx, s.data(), s.size()); }

void pushNode(duk_context* ctx, HtmlNode* node) {
  if (!node) {
    duk_push_null(ctx);
    return;
  }
  const double id = static_cast<double>(node->nodeId);
  duk_push_global_stash(ctx);
  duk_get_prop_string(ctx, -1, "nodes");
  duk_push_number(ctx, id);
  if (duk_get_prop(ctx, -2)) {
    duk_swap(ctx, -1, -3);
    duk_pop_2(ctx);
    return;
  }
  duk_pop(ctx);
  duk_push_object(ctx);
  duk_get_prop_string(ctx, -3, "elproto");
  duk_set_prototype(ctx, -2);
  duk_push_number(ctx, id);
  duk_put_prop_string(ctx, -2, kNodeKey);
  duk_push_number(ctx, id);
  duk_dup(ctx, -2);
  duk_put_prop(ctx, -4);
  duk_swap(ctx, -1, -3);
  duk_pop_2(ctx);
}

HtmlNode* nodeAt(duk_context* ctx, duk_idx_t idx) {
  if (!duk_is_object(ctx, idx)) return nullptr;
  duk_get_prop_string(ctx, idx, kNodeKey);
  const double id = duk_is_number(ctx, -1) ? duk_get_number(ctx, -1) : 0;
  duk_pop(ctx);
  if (!(id >= 1 && id <= 9007199254740992.0)) return nullptr;
  return hostOf(ctx).document().find(static_cast<uint64_t>(id));
}

HtmlNode* thisNode(duk_context* ctx) {
  duk_push_this(ctx);
  HtmlNode* n = nodeAt(ctx, -1);
  duk_pop(ctx);
  return n;
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

duk_ret_t elementGet(duk_context* ctx) {
  HtmlNode* n = thisNode(ctx);
  if (!n) return 0;
  const int prop = duk_get_current_magic(ctx);
  std::string out;
  switch (prop) {
    case kTagName: out = upper(n->tag); break;
    case kInnerHTML: out = HtmlDocument::innerHTML(*n); break;
    case kTextContent: out = HtmlDocument::textContent(*n); break;
    case kValue: out = n->value; break;
    default: {
      const std::string* v = n->attribute(kPropNames[prop]);
      if (v) out = *v;
    }
  }
  pushText(ctx, out);
  return 1;
}

// False: the document's bounds refused the write.
bool setNodeProp(ScriptHost& host, HtmlNode& n, int prop, const std::string& v) {
  HtmlDocument& doc = host.document();
  switch (prop) {
    case kTagName: return true;
    case kInnerHTML: return doc.setInnerHTML(n, v);
    case kTextContent: return doc.setTextContent(n, v);
    case kValue:
      if (!doc.setValue(n, v)) return false;
      doc.touch();
      return true;
    default:
      if (!doc.setAttribute(n, kPropNames[prop], v)) return false;
      doc.touch();
      if (prop == kSrc && (n.tag == "iframe" || n.tag == "frame")) host.frameNavigate(v);
      return true;
  }
}

// The arguments are turned into text before the element is looked up:
// their toString is the page's, and may remove the element.
duk_ret_t elementSet(duk_context* ctx) {
  const std::string v = argText(ctx, 0);
  HtmlNode* n = thisNode(ctx);
  if (!n) return 0;
  return setNodeProp(hostOf(ctx), *n, duk_get_current_magic(ctx), v) ? 0 : kTooLarge;
}

duk_ret_t elementGetAttribute(duk_context* ctx) {
  const std::string name = argText(ctx, 0);
  HtmlNode* n = thisNode(ctx);
  const std::string* v = n ? n->attribute(name) : nullptr;
  if (!v) {
    duk_push_null(ctx);
  } else {
    pushText(ctx, *v);
  }
  return 1;
}

duk_ret_t elementSetAttribute(duk_context* ctx) {
  const std::string name = argText(ctx, 0);
  const std::string value = argText(ctx, 1);
  HtmlNode* n = thisNode(ctx);
  if (!n) return 0;
  for (int p = 0; p < kPropCount; ++p) {
    if (name == kPropNames[p] && p != kInnerHTML && p != kTextContent && p != kTagName && p != kValue) {
      return setNodeProp(hostOf(ctx), *n, p, value) ? 0 : kTooLarge;
    }
  }
  HtmlDocument& doc = hostOf(ctx).document();
  if (!doc.setAttribute(*n, name, value)) return kTooLarge;
  doc.touch();
  return 0;
}

duk_ret_t elementClick(duk_context* ctx) {
  HtmlNode* n = thisNode(ctx);
  if (!n) return 0;
  ScriptHost& host = hostOf(ctx);
  if (n->tag == "a") host.followLink(*n);
  return 0;
}

duk_ret_t formSubmit(duk_context* ctx) {
  HtmlNode* n = thisNode(ctx);
  if (n && n->tag == "form") hostOf(ctx).submitForm(*n);
  return 0;
}

duk_ret_t documentGetElementById(duk_context* ctx) {
  const std::string id = argText(ctx, 0);
  pushNode(ctx, hostOf(ctx).document().getElementById(id));
  return 1;
}

duk_ret_t documentGet(duk_context* ctx) {
  HtmlDocument& doc = hostOf(ctx).document();
  switch (duk_get_current_magic(ctx)) {
    case 0: pushText(ctx, doc.title()); return 1;
    case 1: pushNode(ctx, doc.body()); return 1;
    default: {
      duk_push_array(ctx);
      duk_uarridx_t i = 0;
      ScriptEngine& engine = engineOf(ctx);
      for (HtmlNode* f : doc.elementsByTag("form")) {
        if (engine.timedOut()) break;
        pushNode(ctx, f);
        duk_put_prop_index(ctx, -2, i++);
      }
      return 1;
    }
  }
}

duk_ret_t documentSetTitle(duk_context* ctx) {
  const std::string title = argText(ctx, 0);
  return hostOf(ctx).document().setTitle(title) ? 0 : kTooLarge;
}

duk_ret_t locationGet(duk_context* ctx) {
  pushText(ctx, hostOf(ctx).locationHref());
  return 1;
}

duk_ret_t locationAssign(duk_context* ctx) {
  hostOf(ctx).navigate(argText(ctx, 0));
  return 0;
}

duk_ret_t locationReload(duk_context* ctx) {
  ScriptHost& host = hostOf(ctx);
  host.navigate(host.locationHref());
  return 0;
}

duk_ret_t consoleLog(duk_context* ctx) {
  std::string line;
  const duk_idx_t n = duk_get_top(ctx);
  ScriptEngine& engine = engineOf(ctx);
  for (duk_idx_t i = 0; i < n && !engine.timedOut(); ++i) line += (i ? " " : "") + argText(ctx, i);
  debugLogLine("web console: " + line);
  return 0;
}

struct Timers {
  // The page's timers that have not fired go with it.
  ~Timers() { RunLoop::main().cancelPerformRequests(this); }
  std::shared_ptr<int> alive = std::make_shared<int>(0);
  double next = 1;  // ids stay exact integers for 2^53 timers
};

// A timer's delay in milliseconds as a page gives it, brought into range:
// no number, NaN and negative delays are 0, and delays beyond 2^31 - 1 ms
// (some 24.8 days, the most a browser keeps) are held there, which also
// keeps the clock's arithmetic in range.
std::chrono::milliseconds timerDelay(duk_context* ctx, duk_idx_t idx) {
  constexpr double kMaxDelay = 2147483647.0;
  const double ms = duk_is_number(ctx, idx) ? duk_get_number(ctx, idx) : 0;
  if (!(ms > 0)) return std::chrono::milliseconds(0);
  return std::chrono::milliseconds(static_cast<int64_t>(std::min(ms, kMaxDelay)));
}

// Runs under ScriptEngine::run: takes the timer's function out of the
// table and calls it.
duk_ret_t fireTimer(duk_context* ctx, void* udata) {
  const double id = *static_cast<const double*>(udata);
  duk_push_global_stash(ctx);
  duk_get_prop_string(ctx, -1, "timers");
  duk_push_number(ctx, id);
  duk_get_prop(ctx, -2);
  duk_push_number(ctx, id);
  duk_del_prop(ctx, -3);
  if (duk_is_function(ctx, -1)) {
    duk_call(ctx, 0);
  }
  return 0;
}

duk_ret_t setTimeoutFn(duk_context* ctx) {
  auto* timers = stashPointer<Timers>(ctx, "timers_state");
  if (!duk_is_function(ctx, 0)) return DUK_RET_TYPE_ERROR;
  const double id = timers->next++;
  duk_push_global_stash(ctx);
  duk_get_prop_string(ctx, -1, "timers");
  duk_push_number(ctx, id);
  duk_dup(ctx, 0);
  duk_put_prop(ctx, -3);
  duk_pop_2(ctx);
  auto* engine = &engineOf(ctx);
  ScriptHost* host = &hostOf(ctx);
  std::weak_ptr<int> alive = timers->alive;
  RunLoop::main().performAfterDelay(timerDelay(ctx, 1), timers, [alive, engine, host, id] {
    if (!alive.lock()) return;
    double fired = id;
    engine->run(fireTimer, &fired, "setTimeout");
    host->scriptsRan();
  });
  duk_push_number(ctx, id);
  return 1;
}

duk_ret_t clearTimeoutFn(duk_context* ctx) {
  if (!duk_is_number(ctx, 0)) return 0;
  duk_push_global_stash(ctx);
  duk_get_prop_string(ctx, -1, "timers");
  duk_push_number(ctx, duk_get_number(ctx, 0));
  duk_del_prop(ctx, -2);
  duk_pop_2(ctx);
  return 0;
}

template <duk_ret_t (*F)(duk_context*)>
void putFunction(duk_context* ctx, const char* name, duk_idx_t nargs) {
  duk_push_c_function(ctx, native<F>, nargs);
  duk_put_prop_string(ctx, -2, name);
}

// Defines an accessor on the object at the top of the stack.
template <duk_ret_t (*Get)(duk_context*), duk_ret_t (*Set)(duk_context*) = nullptr>
void putAccessor(duk_context* ctx, const char* name, int magic) {
  constexpr bool set = Set != nullptr;
  duk_push_string(ctx, name);
  duk_push_c_function(ctx, native<Get>, 0);
  duk_set_magic(ctx, -1, magic);
  duk_uint_t flags = DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_SET_ENUMERABLE;
  if constexpr (set) {
    duk_push_c_function(ctx, native<Set>, 1);
    duk_set_magic(ctx, -1, magic);
    flags |= DUK_DEFPROP_HAVE_SETTER;
  }
  duk_def_prop(ctx, set ? -4 : -3, flags);
}

}  // namespace

std::shared_ptr<void> installBrowserObjects(ScriptEngine& engine, ScriptHost& host) {
  duk_context* ctx = engine.context();
  auto timers = std::make_shared<Timers>();
  duk_push_global_stash(ctx);
  duk_push_pointer(ctx, &host);
  duk_put_prop_string(ctx, -2, "host");
  duk_push_pointer(ctx, &engine);
  duk_put_prop_string(ctx, -2, "engine");
  duk_push_pointer(ctx, timers.get());
  duk_put_prop_string(ctx, -2, "timers_state");
  duk_push_bare_object(ctx);
  duk_put_prop_string(ctx, -2, "nodes");
  duk_push_bare_object(ctx);
  duk_put_prop_string(ctx, -2, "timers");
  duk_push_object(ctx);  // the elements' prototype
  for (int p = 0; p < kPropCount; ++p) putAccessor<elementGet, elementSet>(ctx, kPropNames[p], p);
  putFunction<elementGetAttribute>(ctx, "getAttribute", 1);
  putFunction<elementSetAttribute>(ctx, "setAttribute", 2);
  putFunction<elementClick>(ctx, "click", 0);
  putFunction<formSubmit>(ctx, "submit", 0);
  duk_put_prop_string(ctx, -2, "elproto");
  duk_pop(ctx);

  duk_push_global_object(ctx);
  duk_push_global_object(ctx);
  duk_put_prop_string(ctx, -2, "window");
  duk_push_global_object(ctx);
  duk_put_prop_string(ctx, -2, "self");
  duk_push_object(ctx);  // location
  putAccessor<locationGet, locationAssign>(ctx, "href", 0);
  putFunction<locationAssign>(ctx, "assign", 1);
  putFunction<locationAssign>(ctx, "replace", 1);
  putFunction<locationReload>(ctx, "reload", 0);
  putFunction<locationGet>(ctx, "toString", 0);
  duk_dup(ctx, -1);
  duk_put_prop_string(ctx, -3, "location");
  duk_push_object(ctx);  // document
  duk_swap(ctx, -1, -2);
  duk_put_prop_string(ctx, -2, "location");
  putAccessor<documentGet, documentSetTitle>(ctx, "title", 0);
  putAccessor<documentGet>(ctx, "body", 1);
  putAccessor<documentGet>(ctx, "forms", 2);
  putFunction<documentGetElementById>(ctx, "getElementById", 1);
  duk_put_prop_string(ctx, -2, "document");
  duk_push_object(ctx);  // console
  for (const char* name : {"log", "info", "warn", "error", "debug"}) putFunction<consoleLog>(ctx, name, DUK_VARARGS);
  duk_put_prop_string(ctx, -2, "console");
  putFunction<setTimeoutFn>(ctx, "setTimeout", 2);
  putFunction<clearTimeoutFn>(ctx, "clearTimeout", 1);
  duk_pop(ctx);
  return timers;
}

namespace {

struct Click {
  HtmlNode* node;  // valid until page code runs
  uint64_t id;
  bool proceed = true;
  int line = 1;  // where the handler's source starts in the page
};

// Runs under duk_safe_call: finding the handler may meet a page's getter
// (on the element's prototypes) and compiling the attribute may fail. The
// attribute is compiled as one function's body, as new Function does: a
// body that closes the function early is a syntax error, so no part of it
// runs outside the handler.
duk_ret_t runClick(duk_context* ctx, void* udata) {
  auto& click = *static_cast<Click*>(udata);
  pushNode(ctx, click.node);  // [el]
  duk_get_prop_string(ctx, -1, "onclick");
  if (!duk_is_function(ctx, -1)) {
    duk_pop(ctx);
    // The lookup may have run a page's getter, which may have removed it.
    const HtmlNode* node = hostOf(ctx).document().find(click.id);
    const std::string* attr = node ? node->attribute("onclick") : nullptr;
    if (!attr) return 0;
    click.line = node->line > 0 ? node->line : 1;
    duk_push_string(ctx, "function(event){");
    duk_push_lstring(ctx, attr->data(), attr->size());
    duk_push_string(ctx, "\n}");
    duk_concat(ctx, 3);
    duk_push_string(ctx, "onclick");
    duk_compile(ctx, DUK_COMPILE_FUNCTION);
  }
  duk_swap_top(ctx, -2);  // [handler el]
  duk_call_method(ctx, 0);
  if (duk_is_boolean(ctx, -1) && !duk_get_boolean(ctx, -1)) click.proceed = false;
  return 0;
}

}  // namespace

void clickElement(ScriptEngine& engine, ScriptHost& host, HtmlNode& node) {
  const uint64_t id = node.nodeId;
  Click click{&node, id};
  {
    // One deadline for finding, compiling and running the handler.
    ScriptEngine::Entry entry(engine);
    const int rc = duk_safe_call(engine.context(), runClick, &click, 0, 1);
    engine.outcome(rc, "onclick", click.line);
  }
  const bool proceed = click.proceed;
  HtmlNode* still = host.document().find(id);
  if (proceed && still) {
    if (still->tag == "a") {
      host.followLink(*still);
    } else {
      const std::string* type = still->attribute("type");
      const bool submits = (still->tag == "button" && (!type || *type == "submit")) ||
                           (still->tag == "input" && type && *type == "submit");
      for (HtmlNode* p = still->parent; submits && p; p = p->parent) {
        if (p->tag == "form") {
          host.submitForm(*p);
          break;
        }
      }
    }
  }
  host.scriptsRan();
}

}  // namespace platform::ui::web
