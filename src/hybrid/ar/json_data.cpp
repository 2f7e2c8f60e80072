/*
 * Fills a feed's address template, fetches the text over the shared HTTP queue and turns it into
 * entries for a DataSource. loadSourceLocationRadius is the full path: it calls
 * createDataStringLocationRadius, parses the answer with feedEntries and refreshes the source only
 * if that succeeds. One request is current at a time, and a generation number tells its answer
 * from those of replaced requests. The stored template values are rewritten for each request.
 */
#include "hybrid/ar/json_data.h"

#include <cstdio>

#include "NetWorks/http/http_queue.h"
#include "hybrid/ar/data_source.h"
#include "platform/bundle.h"
#include "platform/console_log.h"
#include "platform/debug_log.h"
#include "util/http_fetch.h"
#include "util/utf8.h"
#include "platform/json_text.h"

namespace hybrid::ar {
namespace {
std::string jsonDataNumber(double v) {
  char text[64];
  // "%f" writes six decimals, so 39.9295662 becomes "39.929566".
  std::snprintf(text, sizeof text, "%f", v);
  return text;
}
}  // namespace

JsonData::JsonData()
    : data_keys_{{"title", "title"},   {"latitude", "lat"},     {"longitude", "lon"}, {"altitude", "alt"},
                 {"summary", "sum"},   {"url", "url"},          {"user", "user"},     {"source", "source"},
                 {"marker", "imagemarker"}, {"reference", "reference"}, {"logo", "logo"}} {}

JsonData::~JsonData() {
  // The request's callbacks capture this object, so they are detached before the cancel.
  if (request_) {
    request_->clearDelegates();
    request_->cancel();
  }
}

void JsonData::initUrlValuesRadius(const platform::Location& l, float radius) {
  url_values_["PARAM_LAT"] = jsonDataNumber(l.coordinate.latitude);
  url_values_["PARAM_LON"] = jsonDataNumber(l.coordinate.longitude);
  url_values_["PARAM_ALT"] = jsonDataNumber(l.altitude);
  url_values_["PARAM_LANG"] = platform::Bundle::main().preferredLanguage();
  url_values_["PARAM_RAD"] = jsonDataNumber(radius);
}

std::string JsonData::urlUrlInfoFillerUrlInfoReplacer(const std::string& url, const std::string& filler,
                                                      const std::string& replacer) {
  // An empty name would match at every position without moving the search forward, and the loop
  // would not end.
  if (replacer.empty()) return url;
  std::string out;
  size_t from = 0;
  for (size_t at = url.find(replacer); at != std::string::npos; at = url.find(replacer, from)) {
    out.append(url, from, at - from);
    out += filler;
    // The search goes on behind the match in the original text, so a filler that contains the name
    // is not replaced again.
    from = at + replacer.size();
  }
  out.append(url, from, std::string::npos);
  return out;
}

std::string JsonData::urlWithLocationFixLocationRadius(const std::string& urlTemplate, const platform::Location& l,
                                                       float radius) {
  initUrlValuesRadius(l, radius);
  std::string url = urlTemplate;
  // Each pass works on the result of the one before. No stored name is the beginning of another,
  // so "PARAM_LAT" cannot damage "PARAM_LANG".
  for (const auto& [name, value] : url_values_) url = urlUrlInfoFillerUrlInfoReplacer(url, value, name);
  platform::Console::log("GENERATED DATA URL: " + url);
  return url;
}

bool JsonData::fetching() const { return request_ != nullptr; }

// Replaces any request under way, whose callback is then not called. `done` is called without a
// test for empty, so callers must pass a real function.
void JsonData::createDataStringLocationRadius(const std::string& urlTemplate, const platform::Location& l,
                                              float radius, TextDone done) {
  if (request_) {
    request_->clearDelegates();
    request_->cancel();
  }
  // The number identifies this request. The callback keeps it by value and the counter weakly: an
  // expired counter means the JsonData is gone, a different number means a newer request took
  // over. Both are tested before `this` is used.
  const int generation = ++*generation_;
  std::weak_ptr<int> current = generation_;
  request_ = std::make_shared<networks::HttpRequest>(urlWithLocationFixLocationRadius(urlTemplate, l, radius));
  request_->timeoutSeconds = kFeedTimeoutSeconds;
  auto finish = [this, current, generation, done = std::move(done)](networks::HttpRequest& r, bool answered) {
    auto g = current.lock();
    if (!g || *g != generation) return;  // dropped or replaced
    // Cleared before `done` runs, so fetching() is already false there and `done` may start the
    // next request without cancelling this one.
    request_.reset();
    const bool ok = answered && r.responseStatusCode >= 200 && r.responseStatusCode < 300 &&
                    util::isValidUtf8(r.responseBody);
    if (!ok) {
      platform::debugLog("ar feed: %s gave no text (status %ld)", util::urlWithoutQuery(r.url).c_str(),
                         r.responseStatusCode);
      done(std::nullopt);
      return;
    }
    done(r.responseBody);
  };
  // Both callbacks share one closure, because `done` was moved into it and either outcome may need
  // it.
  auto shared = std::make_shared<decltype(finish)>(std::move(finish));
  request_->onFinished = [shared](networks::HttpRequest& r) { (*shared)(r, true); };
  request_->onFailed = [shared](networks::HttpRequest& r) { (*shared)(r, false); };
  networks::HttpQueue::shared().start(request_);
}

std::optional<std::vector<nlohmann::json>> JsonData::feedEntries(const std::string& text, std::string* error) {
  auto fail = [error](const std::string& why) -> std::optional<std::vector<nlohmann::json>> {
    if (error) *error = why;
    return std::nullopt;
  };
  const nlohmann::json feed = platform::parseJsonText(text);
  if (feed.is_discarded()) return fail("the feed is not JSON");
  const nlohmann::json* list = &feed;
  if (feed.is_object()) {
    // A bare array is used as it is; an object must hold the array under "results".
    auto it = feed.find("results");
    if (it == feed.end()) return fail("the feed has no \"results\"");
    list = &*it;
  }
  if (!list->is_array()) return fail("the feed's entries are not a list");
  std::vector<nlohmann::json> entries;
  for (const auto& e : *list) {
    // Entries that are not objects are skipped: [{}, 5] gives one entry. An empty list gives an
    // empty vector, which still counts as a feed.
    if (e.is_object()) entries.push_back(e);
  }
  return entries;
}

void JsonData::loadSourceLocationRadius(DataSource& source, const platform::Location& l, float radius,
                                        LoadDone done) {
  DataSource* target = &source;
  // This wrapper is a real function even when `done` is empty, so the caller may leave `done` out
  // here.
  createDataStringLocationRadius(source.jsonUrl, l, radius, [target, done](std::optional<std::string> text) {
    if (!text) {
      if (done) done(false, "the feed did not come");
      return;
    }
    std::string why;
    // Parsing comes before any change to the source, so a bad feed leaves its positions in place.
    auto entries = feedEntries(*text, &why);
    if (!entries) {
      platform::debugLog("ar feed of %s: %s", target->title.c_str(), why.c_str());
      if (done) done(false, why);
      return;
    }
    target->refreshPositions(*entries);
    if (done) done(true, {});
  });
}

}  // namespace hybrid::ar
