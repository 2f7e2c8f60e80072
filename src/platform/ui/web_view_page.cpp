// The page side of the web view: running a loaded page's scripts, the
// browser objects' navigations, and the rows that show the page.
#include <algorithm>

#include "platform/debug_log.h"
#include "platform/run_loop.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/text_field.h"
#include "platform/ui/web/script_engine.h"
#include "platform/ui/web/url_resolve.h"
#include "platform/ui/web_view.h"

namespace platform::ui {

namespace {
constexpr double kRowMargin = 8;
constexpr double kRowGap = 6;
constexpr double kControlHeight = 32;
const Font kPageFont = Font::systemFont(15);
}  // namespace

// The script is only stored here; runPage reads the list, so a page that has already run does not
// get it until it is loaded again.
void WebView::addUserScript(std::string source, std::string name) {
  user_scripts_.emplace_back(std::move(source), std::move(name));
}

// Builds a fresh page from html_. The timers go before the engine they were installed on, and both
// go before the document that scripts reach through this host is replaced. User scripts run ahead
// of the page's own, which may rely on what they define.
void WebView::runPage() {
  timers_.reset();
  engine_.reset();
  fields_.clear();
  document_ = std::make_unique<web::HtmlDocument>(html_);
  if (document_->parseFailed()) debugLog("web view: %s too complex to parse", web::addressForLog(url_).c_str());
  engine_ = std::make_unique<web::ScriptEngine>(kWebScriptTimeLimit);
  timers_ = web::installBrowserObjects(*engine_, *this);
  // Taken before the user scripts, so a generation change made by one of them skips all of the
  // page's own scripts too.
  const int gen = *generation_;
  for (const auto& [source, name] : user_scripts_) engine_->evaluate(source, name, 1);
  int index = 0;
  for (const auto& script : document_->scripts()) {
    // External scripts are counted as well, so a name in the log gives the place in the page: with
    // the second of three external, the last is still "script 3".
    ++index;
    if (*generation_ != gen) break;  // a script navigated away
    if (!script.src.empty()) {
      debugLog("web view: external script %s not loaded", web::addressForLog(script.src).c_str());
      continue;
    }
    engine_->evaluate(script.source, "script " + std::to_string(index), script.line);
  }
  // A new document's revision may equal the one shown for the old page. This value stands for
  // "nothing shown" and makes refreshContent rebuild the rows.
  shown_revision_ = ~0ull;
  scroll_view_->setContentOffset(Point{0, 0});
  refreshContent();
}

// Before a page has run there is no engine, and only the exact text "document.title" gets an
// answer, read from the document. Otherwise the rows are refreshed after the run, even a failed
// one, since a script may change the page before it stops.
std::string WebView::stringByEvaluatingJavaScriptFromString(const std::string& script) {
  if (!engine_) return script == "document.title" ? pageTitle() : "";
  auto outcome = engine_->evaluate(script, "evaluate", 1);
  refreshContent();
  return outcome.ok ? outcome.value : "";
}

std::string WebView::callScriptFunction(const std::string& name, const std::vector<ScriptValue>& args) {
  if (!engine_) return "";
  auto outcome = engine_->callFunction(name, args);
  refreshContent();
  return outcome.ok ? outcome.value : "";
}

std::string WebView::pageTitle() const { return document_->title(); }

std::vector<web::PageItem> WebView::pageItems() const { return web::pageItems(*document_); }

// Only text items count; the captions of links and buttons and the contents of fields are left
// out.
std::string WebView::pageText() const {
  std::string out;
  for (const auto& item : pageItems()) {
    if (item.kind != web::PageItem::Kind::Text) continue;
    out += (out.empty() ? "" : "\n") + item.text;
  }
  return out;
}

void WebView::navigate(const std::string& url) {
  loadRequest(web::resolveUrl(url_, url), WebViewNavigationType::Other);
}

void WebView::frameNavigate(const std::string& url) {
  const std::string target = web::resolveUrl(url_, url);
  if (!ask(target, WebViewNavigationType::Other)) return;
  // Frames are not shown; what counts is that the navigation was asked.
  debugLog("web view: frame %s not shown", web::addressForLog(target).c_str());
}

// A "javascript:" link runs in the current page and is no navigation, so it never gets to
// loadRequest: "javascript:go()" evaluates "go()". A missing or empty href does nothing.
void WebView::followLink(web::HtmlNode& anchor) {
  const std::string* href = anchor.attribute("href");
  if (!href || href->empty()) return;
  const std::string js = "javascript:";
  if (href->rfind(js, 0) == 0) {
    if (engine_) engine_->evaluate(href->substr(js.size()), "link", 1);
    return;
  }
  loadRequest(web::resolveUrl(url_, *href), WebViewNavigationType::LinkClicked);
}

// Walks the form depth first, so the fields are sent in document order. They go into the body for
// POST and into the query for any other method.
void WebView::submitForm(web::HtmlNode& form) {
  std::string fields;
  std::vector<web::HtmlNode*> controls;
  std::function<void(web::HtmlNode&)> collect = [&](web::HtmlNode& n) {
    if (n.tag == "input" || n.tag == "textarea" || n.tag == "select") controls.push_back(&n);
    for (auto& c : n.children) collect(*c);
  };
  collect(form);
  for (web::HtmlNode* c : controls) {
    const std::string* name = c->attribute("name");
    const std::string* type = c->attribute("type");
    if (!name || name->empty()) continue;
    if (type && (*type == "submit" || *type == "button" || *type == "reset" || *type == "file")) continue;
    // An unchecked box or radio button sends nothing at all, not an empty value.
    if (type && (*type == "checkbox" || *type == "radio") && !c->attribute("checked")) continue;
    // Name and value are encoded separately, so a "&" or "=" typed by the user cannot split a
    // field. Two controls give "q=a&p=1".
    fields += (fields.empty() ? "" : "&") + web::formEncode(*name) + "=" + web::formEncode(c->value);
  }
  const std::string* action = form.attribute("action");
  const std::string* method = form.attribute("method");
  std::string m = method ? *method : "get";
  // The unsigned char parameter matters: tolower is undefined for negative values other than EOF,
  // which a plain char can hold.
  std::transform(m.begin(), m.end(), m.begin(), [](unsigned char ch) { return std::tolower(ch); });
  WebRequest request;
  request.url = web::resolveUrl(url_, action ? *action : "");
  if (m == "post") {
    request.method = "POST";
    request.body = fields;
  } else {
    // The fields replace a query the action already has, and its fragment goes too: "/s?x=1#top"
    // becomes "/s?q=a". Without either mark find_first_of gives npos and the whole address is
    // kept.
    request.url = request.url.substr(0, request.url.find_first_of("?#")) + "?" + fields;
  }
  loadRequest(request, WebViewNavigationType::FormSubmitted);
}

// Rows hold a node's id, not a pointer, because a script may remove the node before the tap is
// run; the lookup then finds nothing and the tap is dropped.
void WebView::tapElement(uint64_t nodeId) {
  web::HtmlNode* node = document_->find(nodeId);
  if (!node || !engine_) return;
  web::clickElement(*engine_, *this, *node);
}

// Rebuilds all rows from the document, but only when its revision has moved since the last build,
// so callers may call it after every script at little cost.
void WebView::refreshContent() {
  if (document_->revision() == shown_revision_) return;
  shown_revision_ = document_->revision();
  ScrollView& rows = *scroll_view_;
  // Walks a copy, since removing a view changes the list of subviews itself.
  for (auto& v : std::vector<std::shared_ptr<View>>(rows.subviews())) v->removeFromSuperview();
  fields_.clear();
  // A view 320 wide gives rows of 304; one narrower than both margins gives 0, not a negative
  // width.
  const double width = std::max(0.0, bounds().width() - 2 * kRowMargin);
  double y = kRowMargin;
  std::weak_ptr<int> alive = generation_;
  for (const auto& item : pageItems()) {
    const uint64_t id = item.nodeId;
    if (item.kind == web::PageItem::Kind::Text) {
      auto label = std::make_shared<Label>(Rect(kRowMargin, y, width, 1000));
      label->text = item.text;
      label->font = kPageFont;
      label->numberOfLines = 0;
      // The label starts with a generous height so that the wrapped text can be measured, then
      // shrinks to what it needs.
      const double h = label->textRectForBoundsLimitedToNumberOfLines(label->bounds(), 0).height();
      label->setFrame(Rect(kRowMargin, y, width, h));
      rows.addSubview(label);
      y += h + kRowGap;
    } else if (item.kind == web::PageItem::Kind::Field) {
      auto field = std::make_shared<TextField>(Rect(kRowMargin, y, width, kControlHeight));
      field->setText(item.text);
      field->placeholder = item.placeholder;
      field->secureTextEntry = item.secure;
      field->borderStyle = TextBorderStyle::RoundedRect;
      TextField* raw = field.get();
      // Typed text goes straight into the node's value, which submitForm reads later. The handler
      // holds a raw pointer because a shared one, stored in the field itself, would keep the field
      // alive forever. It does not refresh the rows, as a rebuild would remove the field being
      // typed in.
      field->addTarget([this, raw, id](Control&) {
        if (web::HtmlNode* n = document_->find(id)) document_->setValue(*n, raw->text());
      }, kEditingChanged, this);
      fields_[id] = field;
      rows.addSubview(field);
      y += kControlHeight + kRowGap;
    } else {
      const bool link = item.kind == web::PageItem::Kind::Link;
      auto button = std::make_shared<Button>(ButtonType::Custom, Rect(kRowMargin, y, width, kControlHeight));
      button->setTitle(item.text.empty() ? (link ? "link" : "button") : item.text);
      button->setTitleColor(link ? Color::rgb255(0, 102, 204) : Color::black());
      button->titleLabel().font = kPageFont;
      if (link) button->contentHorizontalAlignment = ContentHorizontalAlignment::Left;
      if (!link) {
        button->borderWidth = 1;
        button->borderColor = Color::gray();
      }
      // The posted task may run after the view is gone, so it checks the weak pointer to
      // generation_ before it touches this.
      button->addTarget([this, alive, id](Control&) {
        // The tap may replace the rows; run it once the event is over.
        RunLoop::main().post([this, alive, id] {
          if (alive.lock()) tapElement(id);
        });
      }, kTouchUpInside, this);
      rows.addSubview(button);
      y += kControlHeight + kRowGap;
    }
  }
  // y already includes the gap after the last row: a single button gives 8 + 32 + 6 = 46.
  rows.setContentSize(Size{bounds().width(), y});
}

}  // namespace platform::ui
