// The web view's pages: their scripts and browser objects, the navigations
// it asks its delegate about, what its rows show, and the time limit.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/debug_log.h"
#include "platform/run_loop.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/text_field.h"
#include "platform/ui/web_view.h"
#include "ui_fixture.h"

using namespace platform::ui;

namespace {

struct Asked : WebViewDelegate {
  std::vector<std::string> asked;
  std::vector<std::string> refuse;  // addresses answered no
  int finished = 0;
  bool webViewShouldStartLoadWithRequestNavigationType(WebView&, const std::string& url,
                                                       WebViewNavigationType) override {
    asked.push_back(url);
    for (const auto& r : refuse) {
      if (url.rfind(r, 0) == 0) return false;
    }
    return true;
  }
  void webViewDidFinishLoad(WebView&) override { ++finished; }
};

// A fetcher of fixed pages: path -> (status, location or body); POST
// bodies are recorded.
class WebScripts : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    WebView::setFetcher([this](const WebRequest& r, std::function<void(WebResponse)> done) {
      requests.push_back(r.method + " " + r.url + (r.body.empty() ? "" : " " + r.body));
      WebResponse out;
      auto it = pages.find(r.url.substr(0, r.url.find('?')));
      if (it == pages.end()) {
        out.failed = true;
      } else if (it->second.first >= 300) {
        out.status = it->second.first;
        out.location = it->second.second;
      } else {
        out.status = 200;
        out.body = it->second.second;
      }
      done(out);
    });
    platform::DebugLog::setSink([this](std::string_view line) { trace.emplace_back(line); });
    web = std::make_shared<WebView>(Rect(0, 0, 320, 480));
    web->delegate = &d;
  }
  void TearDown() override {
    web.reset();
    platform::DebugLog::setSink(nullptr);
    WebView::setFetcher(nullptr);
    UiTest::TearDown();
  }
  void open(const std::string& url) {
    web->loadRequest(url);
    platform::RunLoop::main().runUntilIdle();
  }
  std::vector<std::string> rows() const {
    std::vector<std::string> out;
    for (auto& v : web->subviews()) {
      if (auto* l = dynamic_cast<Label*>(v.get())) out.push_back("text " + l->text);
      if (auto* b = dynamic_cast<Button*>(v.get())) out.push_back("tap " + b->currentTitle());
      if (auto* f = dynamic_cast<TextField*>(v.get())) out.push_back("field " + f->text());
    }
    return out;
  }
  Button* buttonTitled(const std::string& title) const {
    for (auto& v : web->subviews()) {
      auto* b = dynamic_cast<Button*>(v.get());
      if (b && b->currentTitle() == title) return b;
    }
    return nullptr;
  }
  void tap(const std::string& title) {
    Button* b = buttonTitled(title);
    ASSERT_NE(b, nullptr) << "no row titled " << title;
    b->sendActionsForControlEvents(kTouchUpInside);
    platform::RunLoop::main().runUntilIdle();
  }
  bool traced(const std::string& part) const {
    for (const auto& l : trace) {
      if (l.find(part) != std::string::npos) return true;
    }
    return false;
  }

  std::map<std::string, std::pair<int, std::string>> pages;
  std::vector<std::string> requests, trace;
  Asked d;
  std::shared_ptr<WebView> web;
};

TEST_F(WebScripts, ScriptsChangeTheDocumentAndTheRowsShowIt) {
  pages["http://h/p"] = {200, R"html(<html><head><title>Old</title></head><body>
    <h1 id="t">Title</h1><p>One <b>bold</b>   word</p>
    <a href="/next">Next page</a>
    <form action="/post" method="post"><input name="who" value="a b"><input type="submit" value="Send"></form>
    <script>
      document.title = 'New';
      document.getElementById('t').textContent = 'Changed';
      document.getElementById('t').innerHTML += ' <i>and more</i>';
      console.log('forms', document.forms.length, location.href);
    </script></body></html>)html"};
  open("http://h/p");
  EXPECT_EQ(web->pageTitle(), "New");
  EXPECT_EQ(rows(), (std::vector<std::string>{"text Changed and more", "text One bold word", "tap Next page",
                                              "field a b", "tap Send"}));
  EXPECT_TRUE(traced("web console: forms 1 http://h/p"));
  EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.getElementById('t').innerHTML"),
            "Changed <i>and more</i>");
  EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.getElementById('none')"), "");
}

TEST_F(WebScripts, EveryNavigationAsksTheDelegateFirst) {
  pages["http://h/p"] = {200, R"html(<body><iframe id="f"></iframe><a href="next?x=1">Link</a>
    <button onclick="location.href='/moved'">Go</button>
    <button onclick="document.getElementById('f').src='bridge://queue'">Frame</button>
    <form action="/post" method="post"><input name="q" value="v&1"><button>Send</button></form></body>)html"};
  pages["http://h/next"] = {200, "<title>next</title>"};
  pages["http://h/moved"] = {302, "/final"};
  pages["http://h/final"] = {200, "<title>final</title>"};
  pages["http://h/post"] = {303, "http://other/refused"};
  d.refuse = {"bridge:", "http://other/"};
  struct Case {
    const char* tap;
    std::vector<std::string> asked;  // after the page's own load
    const char* title;               // the page shown afterwards
  };
  const Case cases[] = {
      {"Link", {"http://h/next?x=1"}, "next"},
      {"Go", {"http://h/moved", "http://h/final"}, "final"},
      {"Frame", {"bridge://queue"}, ""},
      {"Send", {"http://h/post", "http://other/refused"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tap);
    d.asked.clear();
    open("http://h/p");
    d.asked.clear();
    tap(c.tap);
    EXPECT_EQ(d.asked, c.asked);
    EXPECT_EQ(web->pageTitle(), c.title);
  }
  EXPECT_EQ(requests.back(), "POST http://h/post q=v%261");
}

TEST_F(WebScripts, AScriptErrorIsLoggedWithItsLineAndTheNextScriptStillRuns) {
  pages["http://h/p"] = {200, "<body><p id='a'>before</p>\n<script>\nvar x = 1;\nundefinedFunction();\n</script>\n"
                              "<script>document.getElementById('a').textContent = 'after';</script></body>"};
  open("http://h/p");
  EXPECT_TRUE(traced("script error: ReferenceError: identifier 'undefinedFunction' undefined (script 1:4)"))
      << (trace.empty() ? "" : trace.back());
  EXPECT_EQ(web->pageText(), "after");
  EXPECT_EQ(d.finished, 1);
}

TEST_F(WebScripts, AnEndlessLoopIsStoppedAndThePageStaysUsable) {
  pages["http://h/p"] = {200, "<body><p id='a'>x</p><button onclick=\"document.getElementById('a').textContent='tapped'\">B</button>"
                              "<script>while (true) {}</script></body>"};
  const auto started = std::chrono::steady_clock::now();
  open("http://h/p");
  EXPECT_LT(std::chrono::steady_clock::now() - started, kWebScriptTimeLimit * 5);
  EXPECT_TRUE(traced("script error: RangeError"));
  tap("B");
  EXPECT_EQ(web->pageText(), "tapped");
  EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("for(;;){}"), "");
  EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("1+1"), "2");
}

TEST_F(WebScripts, TimersRunOnTheMainRunLoopAndDieWithTheirPage) {
  pages["http://h/p"] = {200, "<body><p id='a'>0</p><script>"
                              "setTimeout(function(){ document.getElementById('a').textContent='later'; }, 50);"
                              "var gone = setTimeout(function(){ document.getElementById('a').textContent='cleared'; }, 10);"
                              "clearTimeout(gone);</script></body>"};
  pages["http://h/q"] = {200, "<body><script>setTimeout(function(){ location.href='/p'; }, 10);</script></body>"};
  open("http://h/p");
  EXPECT_EQ(web->pageText(), "0");
  advance(0.06);
  EXPECT_EQ(web->pageText(), "later");
  open("http://h/q");
  open("http://h/p");  // the first page's timer is gone with it
  d.asked.clear();
  advance(0.06);
  EXPECT_TRUE(d.asked.empty());
}

TEST_F(WebScripts, TypingReachesTheFormAndHandlersCanStopALink) {
  pages["http://h/p"] = {200, R"html(<body><form action="/find"><input name="q" placeholder="word"></form>
    <a href="/never" onclick="return false">Stay</a>
    <button onclick="document.forms[0].submit()">Find</button></body>)html"};
  pages["http://h/find"] = {200, "<title>found</title>"};
  open("http://h/p");
  for (auto& v : web->subviews()) {
    if (auto* f = dynamic_cast<TextField*>(v.get())) {
      EXPECT_EQ(f->placeholder, "word");
      f->insertText("中 文");
    }
  }
  d.asked.clear();
  tap("Stay");
  EXPECT_TRUE(d.asked.empty());
  tap("Find");
  EXPECT_EQ(d.asked, (std::vector<std::string>{"http://h/find?q=%E4%B8%AD%20%E6%96%87"}));
  EXPECT_EQ(web->pageTitle(), "found");
}

TEST_F(WebScripts, NativeCallsOfPageFunctionsHandValuesOverUnchanged) {
  pages["http://h/p"] = {200, "<body><script>"
                              "var got = null;"
                              "var api = { tag: 'api', f: function (a, b, c, d, e) {"
                              "  got = [this.tag, typeof a, a, b, c, d, e]; return 'r:' + a; } };"
                              "Object.defineProperty(window, 'trap', { get: function () { throw new Error('no'); } });"
                              "</script></body>"};
  open("http://h/p");
  using V = WebView::ScriptValue;
  // Quotes, a line separator and non-BMP text would each break a script
  // built by pasting the text in.
  const std::string text = "a'\"\\\n\u2028</script>\U0001F600";
  EXPECT_EQ(web->callScriptFunction("api.f", {V::of(text), V::of(9.0), V::json(R"({"k":[1,null]})"), V::of(true), V::null()}),
            "r:" + text);
  EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("JSON.stringify(got.slice(0, 2))"), R"(["api","string"])");
  EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("got[2].indexOf('\\u2028') + ',' + got[2].indexOf('</')"), "5,6");
  EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("JSON.stringify(got.slice(3))"), R"([9,{"k":[1,null]},true,null])");

  // A name that leads nowhere, a getter that throws and a broken JSON text
  // are errors of the call, logged; the page goes on.
  struct Case {
    std::string name;
    std::vector<V> args;
  };
  for (const Case& c : std::vector<Case>{{"nothing.f", {}}, {"api.tag", {}}, {"trap.f", {}}, {"", {}},
                                         {"api.f", {V::json("{broken")}}}) {
    trace.clear();
    EXPECT_EQ(web->callScriptFunction(c.name, c.args), "") << c.name;
    EXPECT_TRUE(traced("script error:")) << c.name;
  }
  EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("1+1"), "2");
}

TEST_F(WebScripts, TraceLinesNameAddressesWithoutQueryOrFragment) {
  // Tokens travel in queries: neither the failed page, nor an external
  // script, nor a frame shows its query or fragment in the log.
  pages["http://h/p"] = {200, "<body><script src='/lib.js?token=S3CRET'></script>"
                              "<iframe id='f'></iframe><script>"
                              "document.getElementById('f').src = '/frame?token=S3CRET#S3CRET';</script></body>"};
  open("http://h/p");
  open("http://h/gone?token=S3CRET#S3CRET");
  for (const char* line : {"web view: external script /lib.js not loaded", "web view: frame http://h/frame not shown",
                           "web view: http://h/gone failed"}) {
    EXPECT_TRUE(traced(line)) << line;
  }
  EXPECT_FALSE(traced("S3CRET"));
}

}  // namespace
