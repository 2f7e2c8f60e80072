// The web view's pages: their scripts and browser objects, the navigations
// it asks its delegate about, what its rows show, and the time limit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/debug_log.h"
#include "platform/thread_cpu_clock.h"
#include "platform/run_loop.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/text_field.h"
#include "platform/ui/web/script_engine.h"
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
  void webViewDidFailLoadWithError(WebView&, int, const std::string&) override { ++failed; }
  int failed = 0;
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
    for (auto& v : web->scrollView().subviews()) {
      if (auto* l = dynamic_cast<Label*>(v.get())) out.push_back("text " + l->text);
      if (auto* b = dynamic_cast<Button*>(v.get())) out.push_back("tap " + b->currentTitle());
      if (auto* f = dynamic_cast<TextField*>(v.get())) out.push_back("field " + f->text());
    }
    return out;
  }
  Button* buttonTitled(const std::string& title) const {
    for (auto& v : web->scrollView().subviews()) {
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

// Files of the device: a page file is read by the view itself, also with
// the network's fetcher installed; a file of another kind fails; a page of
// the network reaches no file, neither by a link nor by a redirect.
TEST_F(WebScripts, TheViewReadsPageFilesButNoPageOfTheNetworkReachesThem) {
  const auto dir = std::filesystem::temp_directory_path() / ("web_files_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "local.html") << "<body><p>Local minutes</p></body>";
  std::ofstream(dir / "local.pdf") << "%PDF-1.4";
  const std::string file = "file://" + (dir / "local.html").string();
  open(file);
  EXPECT_EQ(d.finished, 1);
  EXPECT_EQ(rows(), std::vector<std::string>{"text Local minutes"});
  EXPECT_TRUE(requests.empty()) << "the network fetcher was asked for a file";
  open("file://" + (dir / "local.pdf").string());
  EXPECT_EQ(d.failed, 1);

  pages["http://h/p"] = {200, "<body><a href=\"" + file + "\">Files</a></body>"};
  pages["http://h/r"] = {302, file};
  open("http://h/p");
  ASSERT_EQ(d.finished, 2);
  tap("Files");
  EXPECT_EQ(d.failed, 2);
  tap("Files");  // the network page is still the one on show
  EXPECT_EQ(d.failed, 3);
  EXPECT_EQ(d.finished, 2);
  open("http://h/r");
  EXPECT_EQ(d.failed, 4);
  EXPECT_EQ(d.finished, 2);
  for (const auto& r : rows()) EXPECT_EQ(r.find("Local minutes"), std::string::npos) << r;
  std::filesystem::remove_all(dir);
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
  const auto started = platform::ThreadCpuClock::now();
  open("http://h/p");
  EXPECT_LT(platform::ThreadCpuClock::now() - started, kWebScriptTimeLimit * 5);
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
  for (auto& v : web->scrollView().subviews()) {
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

// What a page throws is read under the engine's protection: an error
// whose properties throw or never return is still logged, and the page
// goes on.
TEST_F(WebScripts, AnErrorWhosePropertiesThrowIsStillLogged) {
  const std::string raise = "var e=Object.create(Error.prototype);";
  const std::string cases[] = {
      "Object.defineProperty(e,'lineNumber',{get:function(){throw 1}});throw e",
      "Object.defineProperty(e,'lineNumber',{get:function(){while(1);}});throw e",
      "Object.defineProperty(e,'message',{get:function(){throw 1}});throw e",
      "Object.defineProperty(e,'name',{get:function(){while(1);}});throw e",
      "e.lineNumber=2147483647;throw e",
      "throw {toString:function(){throw {toString:function(){throw 2}}}}",
  };
  for (const std::string& c : cases) {
    SCOPED_TRACE(c);
    trace.clear();
    pages["http://h/p"] = {200, "<body><p id='a'>before</p>\n<script>\n" + raise + c +
                                    "</script><script>document.getElementById('a').textContent='after'</script></body>"};
    open("http://h/p");
    EXPECT_TRUE(traced("script error: ")) << (trace.empty() ? "" : trace.back());
    EXPECT_FALSE(traced(":-")) << "a line number that overflowed";
    EXPECT_EQ(web->pageText(), "after");
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("1+1"), "2");
  }
}

// A tap's handler is found and run under the page's deadline: an onclick
// getter that throws or never returns, and an onclick attribute that tries
// to break out of its function, neither end nor freeze the program.
TEST_F(WebScripts, ATapsHandlerIsFoundAndRunUnderTheDeadline) {
  const std::string cases[] = {
      "<button>x</button><script>Object.defineProperty(Object.prototype,'onclick',"
      "{get:function(){throw new Error('g')}})</script>",
      "<button>x</button><script>Object.defineProperty(Object.prototype,'onclick',"
      "{get:function(){while(1);}})</script>",
      "<button onclick=\"}),(function(){while(1);})(),(function(){\">x</button>",
      "<button onclick=\"} {while(1);\">x</button>",
      "<button onclick=\"while(1);\">x</button>",
      "<button onclick=\"throw {toString:function(){while(1);}}\">x</button>",
  };
  for (const std::string& c : cases) {
    SCOPED_TRACE(c);
    pages["http://h/p"] = {200, "<body><p id='a'>a</p>" + c + "</body>"};
    open("http://h/p");
    trace.clear();
    const auto started = platform::ThreadCpuClock::now();
    tap("x");
    EXPECT_LT(platform::ThreadCpuClock::now() - started, kWebScriptTimeLimit * 5);
    EXPECT_TRUE(traced("script error: ")) << (trace.empty() ? "" : trace.back());
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("1+1"), "2");
  }
}

TEST_F(WebScripts, AnOnclickAttributeIsAFunctionBodyWithItsPageLine) {
  pages["http://h/p"] = {200, "<body><p id='a'>a</p>\n\n<button onclick=\"var t=this.tagName;\n"
                              "document.getElementById('a').textContent=t+typeof event;\">Go</button>\n"
                              "<button onclick=\"}; document.getElementById('a').textContent='escaped'; {\">Out</button>\n"
                              "<button onclick=\"\n\n(;\">Bad</button></body>"};
  open("http://h/p");
  tap("Go");
  EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.getElementById('a').textContent"), "BUTTONundefined");
  trace.clear();
  tap("Out");
  EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.getElementById('a').textContent"), "BUTTONundefined");
  EXPECT_TRUE(traced("script error: SyntaxError")) << (trace.empty() ? "" : trace.front());
  trace.clear();
  tap("Bad");
  EXPECT_TRUE(traced("SyntaxError")) << (trace.empty() ? "" : trace.back());
  EXPECT_TRUE(traced("(onclick:8)")) << (trace.empty() ? "" : trace.back());
}

// Natives check the deadline too: a loop whose time goes into the
// document's own work (each innerHTML read and write copies the whole
// growing document) is stopped like any other.
TEST_F(WebScripts, ALoopOfNativeWorkIsStoppedByTheDeadline) {
  const std::string cases[] = {
      "var p=document.getElementById('p');for(var i=0;;i++)p.innerHTML=p.innerHTML+'<b>'+i+'</b>';",
      "var p=document.getElementById('p');for(;;)try{p.innerHTML=p.innerHTML+'<b>x</b>'}catch(e){}",
  };
  for (const std::string& c : cases) {
    SCOPED_TRACE(c);
    pages["http://h/p"] = {200, "<p id=p>x</p><script>" + c + "</script>"};
    trace.clear();
    const auto started = platform::ThreadCpuClock::now();
    open("http://h/p");
    EXPECT_LT(platform::ThreadCpuClock::now() - started, kWebScriptTimeLimit * 5);
    EXPECT_TRUE(traced("script error: RangeError")) << (trace.empty() ? "" : trace.back());
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("1+1"), "2");
  }
}

// The document has a size bound: a write that would take it past the bound
// is a script error and leaves the document as it was.
TEST_F(WebScripts, AWriteBeyondTheDocumentsBoundIsAScriptError) {
  pages["http://h/p"] = {200, "<title>t</title><p id=p>x</p><script>"
                              "var p=document.getElementById('p');"
                              "function big(piece,length){var s=piece;while(s.length<length)s+=s;return s}"
                              "</script>"};
  open("http://h/p");
  // One doubling a call, each with its own deadline, until the bound (text:
  // the innerHTML writes below are refused by the same bound).
  int doublings = 0;
  std::string got;
  for (; doublings < 40; ++doublings) {
    got = web->stringByEvaluatingJavaScriptFromString("try{p.textContent=p.textContent+p.textContent;'ok'}catch(e){String(e)}");
    if (got != "ok") break;
  }
  EXPECT_EQ(got, "RangeError: document too large");
  EXPECT_GT(doublings, 15);
  EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("p.innerHTML.length"), std::to_string(size_t{1} << doublings));
  for (const char* write : {"p.innerHTML=big('<i></i>',7<<20)", "p.innerHTML=big('<i></i>',7*2e5)",
                            "p.setAttribute('x',big('y',5<<20))", "p.textContent=big('y',5<<20)",
                            "p.id=big('y',5<<20)", "document.title=big('y',5<<20)", "p.value=big('y',5<<20)"}) {
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString(std::string("try{") + write + ";'done'}catch(e){String(e)}"),
              "RangeError: document too large") << write;
  }
  EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("p.innerHTML.length"), std::to_string(size_t{1} << doublings));
  EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("p.innerHTML='small';p.innerHTML"), "small");
}

// A delay that is no number, negative, huge or beyond the clock's range is
// brought into range: at once for the first two, far later for the rest.
TEST_F(WebScripts, TimerDelaysOutOfRangeAreClamped) {
  pages["http://h/p"] = {200, "<body><script>var fired=[];"
                              "[NaN,-5,'x',undefined,1e300,9e15,Infinity,-Infinity,2147483648].forEach(function(d,i){"
                              "setTimeout(function(){fired.push(i)},d)});</script></body>"};
  open("http://h/p");
  EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("fired.join()"), "0,1,2,3,7");
  advance(3600);
  EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("fired.join()"), "0,1,2,3,7");
}

// The HTML parser takes time in the depth of its open elements for every
// tag: markup nested too deep for it to finish in its time is given up (an
// empty page, a refused write), and what it finishes is held to a bounded
// depth, so the document's walks cannot overflow the stack.
TEST_F(WebScripts, DeeplyNestedMarkupNeitherFreezesNorOverflows) {
  auto nested = [](const char* tag, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += tag;
    return out;
  };
  pages["http://h/deep"] = {200, "<body><p id=p>x</p>" + nested("<div>", 5000) + "deep</body>"};
  pages["http://h/deeper"] = {200, "<body><p id=p>x</p>" + nested("<div>", 300000) + "deeper</body>"};
  open("http://h/deep");
  EXPECT_EQ(web->pageText(), "x\ndeep");
  // Beyond the bound, elements sit beside their parent: below html and body
  // the divs nest to the bound, and the rest are that last div's children.
  const size_t nestedDivs = web::HtmlDocument::kMaxDepth - 2;
  EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.body.innerHTML.indexOf('deep')"),
            std::to_string(std::string("<p id=\"p\">x</p>").size() + nestedDivs * std::string("<div>").size() +
                           (5000 - nestedDivs) * std::string("<div></div>").size()));

  const auto started = platform::ThreadCpuClock::now();
  open("http://h/deeper");
  EXPECT_LT(platform::ThreadCpuClock::now() - started, web::HtmlDocument::kMaxParseTime * 5);
  EXPECT_EQ(web->pageText(), "");
  EXPECT_TRUE(traced("web view: http://h/deeper too complex to parse"));
  open("http://h/deep");
  const auto writing = platform::ThreadCpuClock::now();
  EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString(
                "var p=document.getElementById('p'), s='<b>';while(s.length<1500000)s+=s;"
                "try{p.innerHTML=s+'in';'written'}catch(e){String(e)}"),
            "RangeError: document too large");
  EXPECT_LT(platform::ThreadCpuClock::now() - writing, web::HtmlDocument::kMaxParseTime * 5);
  EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("p.innerHTML"), "x");
  // Nor do writes, one into the element the last one made, take it deeper.
  EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString(
                "var e=p, i=0;try{for(;i<1000;i++){e.innerHTML='<b id=x'+i+'></b>';e=document.getElementById('x'+i)}}"
                "catch(err){i+':'+err}"),
            std::to_string(web::HtmlDocument::kMaxDepth - 2) + ":RangeError: document too large");
}

// A value's toString is the page's and may remove the very element being
// written: the write then finds no element and does nothing (a write into
// the freed element shows under valgrind or the address sanitiser).
TEST_F(WebScripts, ALongPageScrollsAndANewPageStartsAtItsTop) {
  std::string body;
  for (int i = 0; i < 40; ++i) body += "<button>b" + std::to_string(i) + "</button>";
  pages["http://h/long"] = {200, "<body>" + body + "<p id=end>end</p></body>"};
  pages["http://h/short"] = {200, "<body><p>short</p></body>"};
  open("http://h/long");
  ScrollView& s = web->scrollView();
  EXPECT_EQ(s.frame(), web->bounds());
  // Forty buttons of 32 points and their gaps reach far below 480 points.
  EXPECT_GT(s.contentSize().height, 40 * 32.0);
  EXPECT_EQ(s.contentSize().width, 320);
  s.setContentOffset({0, s.contentSize().height - 480});
  Button* last = buttonTitled("b39");
  ASSERT_NE(last, nullptr);
  EXPECT_GE(last->frame().minY(), s.contentOffset().y);  // in sight once scrolled
  tap("b39");                                              // and still taps
  web->setFrame(Rect(0, 0, 320, 240));
  EXPECT_EQ(s.frame(), web->bounds());  // the scroller follows the web view's size
  open("http://h/short");
  EXPECT_EQ(s.contentOffset().y, 0);
  EXPECT_EQ(rows(), std::vector<std::string>{"text short"});
}

TEST_F(WebScripts, AWriteWhoseValueRemovesItsElementDoesNothing) {
  pages["http://h/p"] = {200, "<body><div id=d><p id=p>x</p></div><script>"
                              "var p=document.getElementById('p'), d=document.getElementById('d'), got=[];"
                              "function gone(v){return {toString:function(){d.innerHTML='<i>new</i>';return v}}}"
                              "p.textContent=gone('a');p.innerHTML=gone('<b>b</b>');p.id=gone('c');"
                              "p.setAttribute(gone('title'),gone('e'));got.push(p.getAttribute(gone('id')));"
                              "</script></body>"};
  open("http://h/p");
  EXPECT_EQ(web->pageText(), "new");
  EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("JSON.stringify(got)+d.innerHTML"), "[null]<i>new</i>");
}

// Nor does a tap whose onclick lookup removes the element tapped.
TEST_F(WebScripts, ATapWhoseHandlerLookupRemovesTheElementDoesNothing) {
  pages["http://h/p"] = {200, "<body><div id=d><button onclick=\"document.title='ran'\">x</button></div><script>"
                              "Object.defineProperty(Object.prototype,'onclick',{get:function(){"
                              "document.getElementById('d').innerHTML='<i>new</i>'}})</script></body>"};
  open("http://h/p");
  tap("x");
  EXPECT_EQ(web->pageText(), "new");
}

// The engine's own tables (nodes' objects, pending timers) see nothing of
// what a page puts on Object.prototype.
TEST_F(WebScripts, PrototypeGettersDoNotReachTheEnginesTables) {
  std::string getters;
  for (int i = 0; i < 40; ++i) {
    getters += "Object.defineProperty(Object.prototype,'" + std::to_string(i) + "',{get:function(){throw 1}});";
  }
  pages["http://h/p"] = {200, "<body><p id='a'>a</p><button onclick=\"document.getElementById('a').textContent='b'\">x</button><script>" +
                                  getters + "var t=setTimeout(function(){},10);clearTimeout(t);"
                                  "document.getElementById('a').textContent='got';</script></body>"};
  open("http://h/p");
  advance(1);
  EXPECT_EQ(web->pageText(), "got");
  tap("x");
  EXPECT_EQ(web->pageText(), "b");
}

// The deadline is of the thread's processor time, whatever passes on the
// wall: a wait past the limit stops nothing, work past it does.
TEST(ScriptEngineDeadline, CountsTheThreadsProcessorTimeNotTheWall) {
  using namespace std::chrono_literals;
  web::ScriptEngine engine(30ms);
  EXPECT_FALSE(engine.timedOut());  // outside any entry
  {
    web::ScriptEngine::Entry entry(engine);
    EXPECT_FALSE(engine.timedOut());
    std::this_thread::sleep_for(80ms);
    EXPECT_FALSE(engine.timedOut());
    const auto start = platform::ThreadCpuClock::now();
    while (platform::ThreadCpuClock::now() - start < 40ms) {
    }
    EXPECT_TRUE(engine.timedOut());
  }
  EXPECT_FALSE(engine.timedOut());
  web::ScriptEngine::Entry again(engine);  // a new entry, a new deadline
  EXPECT_FALSE(engine.timedOut());
}

}  // namespace
