#include "platform/ui/web/browser_objects.h"

#include <duktape.h>

#include <chrono>

#include "platform/debug_log.h"
#include "platform/run_loop.h"
#include "platform/ui/web/script_engine.h"

// Native functions below may be left by a script error (the engine unwinds
// with longjmp), so they call only engine operations that do not throw
// while C++ objects with destructors are alive, and report bad calls by
// their return code.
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
  duk_push_global_stash(ctx);
  duk_get_prop_string(ctx, -1, "nodes");
  const std::string key = std::to_string(node->nodeId);
  if (duk_get_prop_string(ctx, -1, key.c_str())) {
    duk_swap(ctx, -1, -3);
    duk_pop_2(ctx);
    return;
  }
  duk_pop(ctx);
  duk_push_object(ctx);
  duk_get_prop_string(ctx, -3, "elproto");
  duk_set_prototype(ctx, -2);
  duk_push_number(ctx, static_cast<double>(node->nodeId));
  duk_put_prop_string(ctx, -2, kNodeKey);
  duk_dup(ctx, -1);
  duk_put_prop_string(ctx, -3, key.c_str());
  duk_swap(ctx, -1, -3);
  duk_pop_2(ctx);
}

HtmlNode* nodeAt(duk_context* ctx, duk_idx_t idx) {
  if (!duk_is_object(ctx, idx)) return nullptr;
  duk_get_prop_string(ctx, idx, kNodeKey);
  const double id = duk_is_number(ctx, -1) ? duk_get_number(ctx, -1) : 0;
  duk_pop(ctx);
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

void setNodeProp(ScriptHost& host, HtmlNode& n, int prop, const std::string& v) {
  HtmlDocument& doc = host.document();
  switch (prop) {
    case kTagName: return;
    case kInnerHTML: doc.setInnerHTML(n, v); return;
    case kTextContent: doc.setTextContent(n, v); return;
    case kValue: n.value = v; doc.touch(); return;
    default:
      n.setAttribute(kPropNames[prop], v);
      doc.touch();
      if (prop == kSrc && (n.tag == "iframe" || n.tag == "frame")) host.frameNavigate(v);
  }
}

duk_ret_t elementSet(duk_context* ctx) {
  HtmlNode* n = thisNode(ctx);
  if (!n) return 0;
  setNodeProp(hostOf(ctx), *n, duk_get_current_magic(ctx), argText(ctx, 0));
  return 0;
}

duk_ret_t elementGetAttribute(duk_context* ctx) {
  HtmlNode* n = thisNode(ctx);
  const std::string* v = n ? n->attribute(argText(ctx, 0)) : nullptr;
  if (!v) {
    duk_push_null(ctx);
  } else {
    pushText(ctx, *v);
  }
  return 1;
}

duk_ret_t elementSetAttribute(duk_context* ctx) {
  HtmlNode* n = thisNode(ctx);
  if (!n) return 0;
  const std::string name = argText(ctx, 0);
  for (int p = 0; p < kPropCount; ++p) {
    if (name == kPropNames[p] && p != kInnerHTML && p != kTextContent && p != kTagName && p != kValue) {
      setNodeProp(hostOf(ctx), *n, p, argText(ctx, 1));
      return 0;
    }
  }
  n->setAttribute(name, argText(ctx, 1));
  hostOf(ctx).document().touch();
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
  pushNode(ctx, hostOf(ctx).document().getElementById(argText(ctx, 0)));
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
      for (HtmlNode* f : doc.elementsByTag("form")) {
        pushNode(ctx, f);
        duk_put_prop_index(ctx, -2, i++);
      }
      return 1;
    }
  }
}

duk_ret_t documentSetTitle(duk_context* ctx) {
  hostOf(ctx).document().setTitle(argText(ctx, 0));
  return 0;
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
  for (duk_idx_t i = 0; i < n; ++i) line += (i ? " " : "") + argText(ctx, i);
  debugLogLine("web console: " + line);
  return 0;
}

struct Timers {
  std::shared_ptr<int> alive = std::make_shared<int>(0);
  int next = 1;
};

duk_ret_t setTimeoutFn(duk_context* ctx) {
  auto* timers = stashPointer<Timers>(ctx, "timers_state");
  if (!duk_is_function(ctx, 0)) return DUK_RET_TYPE_ERROR;
  const int id = timers->next++;
  duk_push_global_stash(ctx);
  duk_get_prop_string(ctx, -1, "timers");
  duk_dup(ctx, 0);
  duk_put_prop_index(ctx, -2, static_cast<duk_uarridx_t>(id));
  duk_pop_2(ctx);
  const double ms = duk_is_number(ctx, 1) ? duk_get_number(ctx, 1) : 0;
  auto* engine = stashPointer<ScriptEngine>(ctx, "engine");
  ScriptHost* host = &hostOf(ctx);
  std::weak_ptr<int> alive = timers->alive;
  RunLoop::main().performAfterDelay(std::chrono::milliseconds(static_cast<long>(ms > 0 ? ms : 0)),
                                    [alive, engine, host, id] {
                                      if (!alive.lock()) return;
                                      duk_context* c = engine->context();
                                      duk_push_global_stash(c);
                                      duk_get_prop_string(c, -1, "timers");
                                      duk_get_prop_index(c, -1, static_cast<duk_uarridx_t>(id));
                                      duk_del_prop_index(c, -2, static_cast<duk_uarridx_t>(id));
                                      duk_swap(c, -1, -3);
                                      duk_pop_2(c);
                                      if (!duk_is_function(c, -1)) {
                                        duk_pop(c);
                                        return;
                                      }
                                      engine->callTop("setTimeout");
                                      host->scriptsRan();
                                    });
  duk_push_int(ctx, id);
  return 1;
}

duk_ret_t clearTimeoutFn(duk_context* ctx) {
  if (!duk_is_number(ctx, 0)) return 0;
  duk_push_global_stash(ctx);
  duk_get_prop_string(ctx, -1, "timers");
  duk_del_prop_index(ctx, -1, static_cast<duk_uarridx_t>(duk_get_int(ctx, 0)));
  duk_pop_2(ctx);
  return 0;
}

void putFunction(duk_context* ctx, const char* name, duk_c_function fn, duk_idx_t nargs) {
  duk_push_c_function(ctx, fn, nargs);
  duk_put_prop_string(ctx, -2, name);
}

// Defines an accessor on the object at the top of the stack.
void putAccessor(duk_context* ctx, const char* name, duk_c_function get, duk_c_function set, int magic) {
  duk_push_string(ctx, name);
  duk_push_c_function(ctx, get, 0);
  duk_set_magic(ctx, -1, magic);
  duk_uint_t flags = DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_SET_ENUMERABLE;
  if (set) {
    duk_push_c_function(ctx, set, 1);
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
  duk_push_object(ctx);
  duk_put_prop_string(ctx, -2, "nodes");
  duk_push_object(ctx);
  duk_put_prop_string(ctx, -2, "timers");
  duk_push_object(ctx);  // the elements' prototype
  for (int p = 0; p < kPropCount; ++p) putAccessor(ctx, kPropNames[p], elementGet, elementSet, p);
  putFunction(ctx, "getAttribute", elementGetAttribute, 1);
  putFunction(ctx, "setAttribute", elementSetAttribute, 2);
  putFunction(ctx, "click", elementClick, 0);
  putFunction(ctx, "submit", formSubmit, 0);
  duk_put_prop_string(ctx, -2, "elproto");
  duk_pop(ctx);

  duk_push_global_object(ctx);
  duk_push_global_object(ctx);
  duk_put_prop_string(ctx, -2, "window");
  duk_push_global_object(ctx);
  duk_put_prop_string(ctx, -2, "self");
  duk_push_object(ctx);  // location
  putAccessor(ctx, "href", locationGet, locationAssign, 0);
  putFunction(ctx, "assign", locationAssign, 1);
  putFunction(ctx, "replace", locationAssign, 1);
  putFunction(ctx, "reload", locationReload, 0);
  putFunction(ctx, "toString", locationGet, 0);
  duk_dup(ctx, -1);
  duk_put_prop_string(ctx, -3, "location");
  duk_push_object(ctx);  // document
  duk_swap(ctx, -1, -2);
  duk_put_prop_string(ctx, -2, "location");
  putAccessor(ctx, "title", documentGet, documentSetTitle, 0);
  putAccessor(ctx, "body", documentGet, nullptr, 1);
  putAccessor(ctx, "forms", documentGet, nullptr, 2);
  putFunction(ctx, "getElementById", documentGetElementById, 1);
  duk_put_prop_string(ctx, -2, "document");
  duk_push_object(ctx);  // console
  for (const char* name : {"log", "info", "warn", "error", "debug"}) putFunction(ctx, name, consoleLog, DUK_VARARGS);
  duk_put_prop_string(ctx, -2, "console");
  putFunction(ctx, "setTimeout", setTimeoutFn, 2);
  putFunction(ctx, "clearTimeout", clearTimeoutFn, 1);
  duk_pop(ctx);
  return timers;
}

void clickElement(ScriptEngine& engine, ScriptHost& host, HtmlNode& node) {
  duk_context* ctx = engine.context();
  bool proceed = true;
  const uint64_t id = node.nodeId;
  pushNode(ctx, &node);  // [el]
  duk_get_prop_string(ctx, -1, "onclick");
  bool handler = false;
  if (duk_is_function(ctx, -1)) {
    handler = true;
  } else if (const std::string* attr = node.attribute("onclick")) {
    duk_pop(ctx);
    const std::string source = "(function(event){" + *attr + "\n})";
    duk_push_string(ctx, "onclick");
    handler = duk_pcompile_lstring_filename(ctx, DUK_COMPILE_EVAL, source.data(), source.size()) == 0 &&
              duk_pcall(ctx, 0) == 0;
    if (!handler) debugLogLine(std::string("script error: ") + duk_safe_to_string(ctx, -1) + " (onclick)");
  }
  if (handler) {
    ScriptEngine::Entry entry(engine);
    duk_dup(ctx, -2);  // this
    if (duk_pcall_method(ctx, 0) != 0) {
      debugLogLine(std::string("script error: ") + duk_safe_to_string(ctx, -1) + " (onclick)");
    } else if (duk_is_boolean(ctx, -1) && !duk_get_boolean(ctx, -1)) {
      proceed = false;
    }
  }
  duk_pop_2(ctx);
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
