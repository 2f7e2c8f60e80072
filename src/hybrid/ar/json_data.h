// The feed of a source: its address template filled with the device's
// position, language and a radius ("PARAM_LAT", "PARAM_LON", "PARAM_ALT",
// "PARAM_LANG", "PARAM_RAD"), and the feed's text fetched from there. The
// fetch runs on the shared HTTP queue's workers and answers on the main
// run loop, so the main thread never waits for a feed.
//
// A feed is JSON: an array of entries, or an object whose "results" is
// that array (the common point-of-interest feed form); each entry an
// object with the keys of `dataKeys`.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/location_manager.h"

namespace networks {
class HttpRequest;
}

namespace hybrid::ar {

class DataSource;

inline constexpr double kFeedTimeoutSeconds = 20;

class JsonData {
 public:
  using TextDone = std::function<void(std::optional<std::string> text)>;
  // ok false with a one-line reason when the feed did not come or is no feed.
  using LoadDone = std::function<void(bool ok, const std::string& error)>;

  JsonData();
  ~JsonData();
  JsonData(const JsonData&) = delete;
  JsonData& operator=(const JsonData&) = delete;

  // The feed key of each record field ("title" -> "title", "latitude" ->
  // "lat" ...).
  const std::map<std::string, std::string>& dataKeys() const { return data_keys_; }
  // The template values of the last request, by name.
  const std::map<std::string, std::string>& urlValues() const { return url_values_; }

  void initUrlValuesRadius(const platform::Location& location, float radius);
  // The template with every stored value's name replaced by the value.
  std::string urlWithLocationFixLocationRadius(const std::string& urlTemplate, const platform::Location& location,
                                               float radius);
  static std::string urlUrlInfoFillerUrlInfoReplacer(const std::string& url, const std::string& filler,
                                                     const std::string& replacer);
  // Fetches the filled address; `done` gets the body as UTF-8 text, or
  // nothing when the fetch fails (no answer, an error status, no UTF-8).
  // A later request replaces one still on its way, which then answers
  // nothing at all; so does dropping the JsonData.
  void createDataStringLocationRadius(const std::string& urlTemplate, const platform::Location& location,
                                      float radius, TextDone done);
  bool fetching() const;

  // The entries of a feed's text; nothing (and the reason) when it is not
  // a feed.
  static std::optional<std::vector<nlohmann::json>> feedEntries(const std::string& text, std::string* error = nullptr);
  // Fetches the source's feed and refreshes the source with its entries;
  // a feed that does not come or does not read leaves the source as it
  // was. The source must outlive the request (or the JsonData be dropped
  // first).
  void loadSourceLocationRadius(DataSource& source, const platform::Location& location, float radius, LoadDone done);

 private:
  std::map<std::string, std::string> data_keys_;
  std::map<std::string, std::string> url_values_;
  std::shared_ptr<networks::HttpRequest> request_;
  std::shared_ptr<int> generation_ = std::make_shared<int>(0);
};

}  // namespace hybrid::ar
