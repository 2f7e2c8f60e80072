/*
 * Fetches pictures in the background, one serial queue per label, so fetches under one label run
 * one after another while different labels do not wait for each other. fetchInto checks the URL,
 * records the target path as pending and queues the work; the task writes the file and then
 * releases the path. The queues and the pending paths are shared under one mutex, which is not
 * held during a fetch or a drain.
 */
#include "Conv/list/channel_pictures.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/dispatch_queue.h"
#include "platform/queue_waits.h"
#include "util/LogUtil.h"
#include "util/http_fetch.h"

namespace channel_pictures {
namespace {

constexpr int kFetchTimeoutSeconds = 30;

// The mutex guards both containers. Queues are added but not removed, so a pointer to one stays
// valid after the lock is released.
struct Fetches {
  std::mutex mutex;
  std::map<std::string, std::unique_ptr<platform::SerialQueue>> queues;
  std::set<std::string> pending;  // paths
};

Fetches& fetches() {
  static auto* f = new Fetches;  // outlives the queues' last tasks at exit
  return *f;
}

// The cast matters: a negative char passed to isxdigit is undefined behaviour.
bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

bool keepsAsItStands(unsigned char c) {
  if (std::isalnum(c)) return true;
  static const std::string allowed = "-._~:/?#[]@!$&'()*+,;=";
  return allowed.find(static_cast<char>(c)) != std::string::npos;
}

}  // namespace

// For example, "a b%20%zz" becomes "a%20b%20%25zz": the blank is escaped, the existing escape
// stays, and the "%" without two hex digits becomes "%25".
std::string percentEscaped(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '%' && i + 2 < text.size() && isHex(text[i + 1]) && isHex(text[i + 2])) {
      out.push_back('%');
    } else if (c != '%' && keepsAsItStands(c)) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 0xF]);
    }
  }
  return out;
}

bool isWebUrl(const std::string& url) {
  std::string lower;
  for (char c : url.substr(0, 8)) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  size_t rest = 0;
  if (lower.rfind("http://", 0) == 0) {
    rest = 7;
  } else if (lower.rfind("https://", 0) == 0) {
    rest = 8;
  } else {
    return false;
  }
  const size_t end = url.find_first_of("/?#", rest);
  const std::string authority = url.substr(rest, end == std::string::npos ? std::string::npos : end - rest);
  const size_t at = authority.rfind('@');
  const std::string host = at == std::string::npos ? authority : authority.substr(at + 1);
  return !host.empty() && host[0] != ':';
}

void fetchInto(const std::string& queueLabel, util::FetchKind kind, const std::string& url,
               const std::string& path, const std::string& logUrl, const LogTexts& texts) {
  if (!isWebUrl(url)) {
    LogUtil::debug("refused to fetch a picture from a URL that is no http or https URL: " +
                   util::urlWithoutQuery(logUrl));
    return;
  }
  Fetches& f = fetches();
  std::lock_guard<std::mutex> lock(f.mutex);
  // The path stays pending until its task ends, so a request made during the fetch is dropped too.
  // After a failure the path is free again and a later request retries.
  if (!f.pending.insert(path).second) return;
  auto& queue = f.queues[queueLabel];
  if (!queue) queue = std::make_unique<platform::SerialQueue>(queueLabel);
  // Copies the pointers, not the characters, so the texts must outlive the task, as string
  // literals do.
  const LogTexts t = texts;
  queue->async([url, kind, path, logUrl, t] {
    auto body = util::httpGet(url, kind, kFetchTimeoutSeconds);
    const std::string shown = util::urlWithoutQuery(logUrl);
    if (body && !body->empty()) {
      LogUtil::debug(std::string(platform::writeFileAtomically(path, *body) ? t.saved : t.unsaved) + shown);
    } else {
      LogUtil::debug(std::string(t.failed) + shown);
    }
    Fetches& done = fetches();
    std::lock_guard<std::mutex> relock(done.mutex);
    done.pending.erase(path);
  });
}

namespace {

// Collects the pointers under the lock and lets callers drain without it. Each task takes the same
// mutex to finish, so draining with it held would deadlock.
std::vector<platform::SerialQueue*> queuesSoFar() {
  std::vector<platform::SerialQueue*> queues;
  std::lock_guard<std::mutex> lock(fetches().mutex);
  for (auto& [label, queue] : fetches().queues) queues.push_back(queue.get());
  return queues;
}

}  // namespace

void drainAll() {
  for (auto* q : queuesSoFar()) q->drain();
}

// All queues share one deadline: with a limit of 500 ms, a first queue that takes 300 leaves 200
// for the next. Once the time is up, the remaining queues are asked with a wait of 0.
bool drainAllFor(std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (auto* q : queuesSoFar()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (!platform::drainWithin(*q, std::max(left, std::chrono::milliseconds(0)))) return false;
  }
  return true;
}

}  // namespace channel_pictures
