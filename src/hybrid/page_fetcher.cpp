/*
 * Gives web views a fetch function that runs their page loads on the shared HTTP queue. Each web
 * request becomes an HttpRequest, a POST body being split into fields by formFields first. When
 * the request ends, one of two handlers builds a WebResponse and passes it to the web view's
 * callback.
 */
#include "hybrid/page_fetcher.h"

#include <cctype>
#include <memory>

#include "NetWorks/http/hop_by_hop.h"
#include "NetWorks/http/http_queue.h"
#include "platform/checked_numbers.h"
#include "platform/ui/web_view.h"

namespace hybrid {

namespace {
constexpr double kPageTimeoutSeconds = 15;

std::vector<networks::FormPart> formFields(const std::string& body) {
  // The web view encodes forms itself; split them back into fields for the
  // queue, which encodes them again the same way.
  std::vector<networks::FormPart> out;
  size_t i = 0;
  auto decode = [](const std::string& s) {
    std::string r;
    // For example "a%2Bb+c" becomes "a+b c": a plain "+" is a space, while an encoded one stays a
    // plus.
    for (size_t k = 0; k < s.size(); ++k) {
      // A "%" without two hexadecimal digits stays as it is (it threw).
      if (s[k] == '%' && k + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[k + 1])) &&
          std::isxdigit(static_cast<unsigned char>(s[k + 2]))) {
        r.push_back(static_cast<char>(platform::hexIntegerInText<uint8_t>(std::string_view(s).substr(k + 1, 2)).value_or(0)));
        k += 2;
      } else {
        r.push_back(s[k] == '+' ? ' ' : s[k]);
      }
    }
    return r;
  };
  // The text is split before it is decoded, so an encoded "&" or "=" stays inside its field.
  // "a=1&&b&c=d=e" gives a with "1", b with an empty value and c with "d=e"; the empty piece is
  // skipped.
  while (i < body.size()) {
    size_t amp = body.find('&', i);
    if (amp == std::string::npos) amp = body.size();
    const std::string pair = body.substr(i, amp - i);
    const size_t eq = pair.find('=');
    if (!pair.empty()) {
      out.push_back(networks::FormPart::text(decode(pair.substr(0, eq)),
                                             eq == std::string::npos ? "" : decode(pair.substr(eq + 1))));
    }
    i = amp + 1;
  }
  return out;
}
}  // namespace

void installPageFetcher() {
  platform::ui::WebView::setFetcher([](const platform::ui::WebRequest& request,
                                       std::function<void(platform::ui::WebResponse)> done) {
    // A method other than POST is sent as GET.
    auto http = std::make_shared<networks::HttpRequest>(
        request.url, request.method == "POST" ? networks::HttpRequest::Method::Post : networks::HttpRequest::Method::Get);
    networks::answerHopByHop(*http);
    http->timeoutSeconds = kPageTimeoutSeconds;
    if (!request.userAgent.empty()) http->headers.emplace_back("User-Agent", request.userAgent);
    if (request.method == "POST") {
      http->form = formFields(request.body);
    }
    // Both handlers need the callback, so it is moved into one shared holder that lives as long as
    // either of them.
    auto answer = std::make_shared<std::function<void(platform::ui::WebResponse)>>(std::move(done));
    http->onFinished = [answer](networks::HttpRequest& r) {
      platform::ui::WebResponse out;
      out.status = r.responseStatusCode;
      out.body = r.responseBody;
      for (const auto& [name, value] : r.responseHeaders) {
        std::string lower = name;
        // Header names are compared in lower case. The cast matters because tolower is undefined
        // for negative char values.
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower == "location") out.location = value;
      }
      (*answer)(std::move(out));
    };
    http->onFailed = [answer](networks::HttpRequest& r) {
      platform::ui::WebResponse out;
      out.failed = true;
      // A failure without an error object is reported as -1 and "failed".
      out.errorCode = r.error ? r.error->code : -1;
      out.errorText = r.error ? r.error->description : "failed";
      (*answer)(std::move(out));
    };
    networks::HttpQueue::shared().start(http);
  });
}

void uninstallPageFetcher() { platform::ui::WebView::setFetcher(nullptr); }

}  // namespace hybrid
