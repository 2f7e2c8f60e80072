// The browser objects a page's scripts see. Only what the portal's pages
// and the plug-in bridge use is there:
//   window            the global object (also `self`)
//   document          title (read, write), getElementById(id), body, forms
//   element           id, tagName, innerHTML, textContent, value, href, src
//                     (an iframe's src navigates), getAttribute,
//                     setAttribute, click(), submit() on a form, onclick
//   location          href (read; assigning navigates), assign(url),
//                     replace(url), reload(), toString()
//   setTimeout(fn, ms), clearTimeout(id)   on the main run loop
//   console.log / info / warn / error       to the trace log
// No layout, no CSS, no events besides a tap's click.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/web/html_document.h"

namespace platform::ui::web {

class ScriptEngine;

// What the objects do to the page they belong to (the web view).
class ScriptHost {
 public:
  virtual ~ScriptHost() = default;
  virtual HtmlDocument& document() = 0;
  virtual std::string locationHref() = 0;
  // location.href, assign, replace, reload and a followed link.
  virtual void navigate(const std::string& url) = 0;
  virtual void frameNavigate(const std::string& url) = 0;
  virtual void submitForm(HtmlNode& form) = 0;
  virtual void followLink(HtmlNode& anchor) = 0;
  // After a timer's or a handler's script ran (the document may have changed).
  virtual void scriptsRan() = 0;
};

// Installs the objects into the engine. The returned token keeps the
// page's pending timers alive: once it is gone they do nothing.
std::shared_ptr<void> installBrowserObjects(ScriptEngine& engine, ScriptHost& host);

// Runs what tapping the element does: its onclick (an attribute script or
// a function set from script), then, unless the handler returned false,
// following a link or submitting a form of a submit button.
void clickElement(ScriptEngine& engine, ScriptHost& host, HtmlNode& node);

}  // namespace platform::ui::web
