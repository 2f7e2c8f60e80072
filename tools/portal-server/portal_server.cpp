/*
 * Serves HTTP or HTTPS on loopback and answers each GET or POST from fixtures, demo books, stored
 * files or a misbehaviour set for the path. One handler takes every request through the same
 * stages: copy it, record it under the mutex, wait while it is held, choose the answer, sit out
 * any delay, then write the response with the mutex released. The control methods change the same
 * state under that mutex, so settings can change while requests wait. The request handler keeps a
 * plain pointer to the shared state, so the server thread must be joined before that state goes
 * away.
 */
#include "portal-server/portal_server.h"
#include "portal-server/demo_pictures.h"
#include "portal-server/web_pages.h"

#include "portal-server/address_book.h"
#include "portal-server/meeting_book.h"
#include "portal-server/meeting_room.h"
#include "portal-server/task_reports.h"
#include "portal-server/project_book.h"
#include "portal-server/task_book.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

namespace portalserver {

// Once the server listens, the fields from the mutex down are read and changed only with the mutex
// held. The byte counters behind fileBytesSent are the exception: they are atomic because a
// transfer goes on after the lock is gone.
struct PortalServer::Impl {
  Options options;
  std::unique_ptr<httplib::Server> server;
  std::thread thread;
  // Stays 0 until a bind succeeds, and addresses built from it are useful only after that.
  int port = 0;

  mutable std::mutex mutex;
  // One condition serves three kinds of waiter: held requests, delayed answers and
  // waitForArrivals. Hence notify_all everywhere, since waking a single waiter could pick the
  // wrong one.
  mutable std::condition_variable cv;
  // Kept in the order they were set; the lookup runs from the back, so the newest match wins.
  std::vector<std::pair<std::string, Behavior>> behaviors;
  // Must stay a JSON object, because the lookups use its keys as path suffixes.
  nlohmann::json fixtures = nlohmann::json::object();
  std::vector<RecordedRequest> records;
  bool held = false;
  std::set<std::string> heldSuffixes;  // paths that wait at the door
  // Overrides every hold and delay, so that no handler keeps the server thread from being joined.
  bool stopping = false;
  // Counts requests from their arrival until their answer is chosen and any delay is over; sending
  // the body is not included.
  int inFlight = 0;
  int maxInFlight = 0;
  // While unset, any login is accepted and the meeting-room pair only has to be present.
  std::optional<std::pair<std::string, std::string>> login;  // user, password
  std::map<std::string, std::string> files;
  // Shared pointers, so a transfer still running can count without the mutex or the map.
  std::map<std::string, std::shared_ptr<std::atomic<uint64_t>>> fileBytesSent;
  int nextSession = 1;
  // The notices each employee opened, by notice id.
  std::map<std::string, std::set<std::string>> readNotices;
  ProjectBook projects;
  TaskBook tasks;
  MeetingBook meetings;

  std::string baseUrl() const {
    return (options.tls ? "https://localhost:" : "http://127.0.0.1:") + std::to_string(port);
  }
  // A notice list as the asking employee sees it: the notices he opened are
  // read and no longer counted, and each notice's page lies on this server.
  void personaliseNotices(nlohmann::json& answer, const RecordedRequest& r) const;
  // The page of a notice: opening it marks the notice read for the employee.
  std::optional<std::string> noticePage(const std::string& path, const RecordedRequest& r);

  void handle(const httplib::Request& req, httplib::Response& res);
  Behavior behaviorFor(const std::string& path) const;
  nlohmann::json fixtureFor(const std::string& path, const RecordedRequest& r) const;
  bool hasFixtureFor(const std::string& path) const;
  bool loginRefused(const RecordedRequest& r) const;
  // The meeting-room operation's session header ("" for none).
  std::string meetingSession(const RecordedRequest& r);
};

namespace {

// The cast to unsigned char matters: std::tolower is undefined for negative values, which the
// bytes of UTF-8 text can be where char is signed.
std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The size test comes first because the subtraction would wrap around for a suffix longer than the
// text. An empty suffix matches every text.
bool endsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Every text of the fixtures that begins with `from` begins with `to` instead.
void rebaseTexts(nlohmann::json& j, const std::string& from, const std::string& to) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    if (s.rfind(from, 0) == 0) j = to + s.substr(from.size());
  } else if (j.is_structured()) {
    for (auto& v : j) rebaseTexts(v, from, to);
  }
}

// Splits at semicolons and then at the first equals sign, so "a=1; b=x=y" gives a -> "1" and b ->
// "x=y". A piece without an equals sign is dropped, and a repeated name keeps its last value.
std::map<std::string, std::string> parseCookies(const std::string& header) {
  std::map<std::string, std::string> out;
  size_t pos = 0;
  while (pos < header.size()) {
    size_t end = header.find(';', pos);
    std::string pair = header.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    size_t b = pair.find_first_not_of(' ');
    if (b != std::string::npos) pair = pair.substr(b);
    size_t eq = pair.find('=');
    if (eq != std::string::npos) out[pair.substr(0, eq)] = pair.substr(eq + 1);
    if (end == std::string::npos) break;
    pos = end + 1;
  }
  return out;
}

// The shared-document and folder lists searched by "keyWord": the server
// answers the entries whose title (a folder's name) holds the keyword.
nlohmann::json sharedDocumentsMatching(const std::string& path, const std::multimap<std::string, std::string>& params,
                                       nlohmann::json answer) {
  auto keyWord = params.find("keyWord");
  if (keyWord == params.end() || keyWord->second.empty() || !answer.is_object() || !answer.contains("data") ||
      !answer["data"].is_array()) {
    return answer;
  }
  // Folder entries carry their name in "file_name", the other shared lists in "title". A path that
  // is neither kind goes back unfiltered, even with a keyword.
  const bool folders = endsWith(path, "getShareFileList.do");
  if (!folders && path.find("getShare") == std::string::npos) return answer;
  nlohmann::json kept = nlohmann::json::array();
  for (const auto& entry : answer["data"]) {
    // An entry that is no object gets an empty title and so drops out, as the keyword is known not
    // to be empty here.
    const std::string title = entry.is_object() ? entry.value(folders ? "file_name" : "title", "") : "";
    if (title.find(keyWord->second) != std::string::npos) kept.push_back(entry);
  }
  answer["data"] = std::move(kept);
  return answer;
}

}  // namespace

namespace {

// An answer marked {"$paged": {"rows": KEY}} holds all its rows under KEY
// and is answered one page at a time, as the portal pages its lists: the
// rows of page "pagenum" (from 1) of "pagesize" rows; without a page size
// all of them.
nlohmann::json pagedRows(nlohmann::json answer, const std::multimap<std::string, std::string>& params) {
  // Works on its own copy, so the stored fixture keeps its marker and all its rows for the next
  // request.
  if (!answer.is_object() || !answer.contains("$paged")) return answer;
  const std::string key = answer["$paged"].value("rows", "data");
  answer.erase("$paged");
  // Takes a value only if the whole text is a number above zero: "20" gives 20, while "20x", "0",
  // "-3" and an empty text give the fallback.
  auto number = [&](const char* name, long fallback) {
    auto it = params.find(name);
    if (it == params.end()) return fallback;
    char* end = nullptr;
    const long n = std::strtol(it->second.c_str(), &end, 10);
    return end != it->second.c_str() && *end == '\0' && n > 0 ? n : fallback;
  };
  // Bounded, so that no page arithmetic overflows.
  const long size = std::min(number("pagesize", 0), 100000L);
  if (size <= 0 || !answer.contains(key) || !answer[key].is_array()) return answer;
  const long page = std::min(number("pagenum", 1), 100000L);
  const nlohmann::json& all = answer[key];
  nlohmann::json rows = nlohmann::json::array();
  // With 25 rows, page 3 of 10 starts at row 20 and holds the last 5; page 4 starts at 30 and is
  // an empty array.
  const long from = (page - 1) * size;
  for (long i = from; i < from + size && i < static_cast<long>(all.size()); ++i) rows.push_back(all[static_cast<size_t>(i)]);
  answer[key] = std::move(rows);
  return answer;
}

}  // namespace

// Goes from the newest entry to the oldest, so a later setting hides an earlier one even if its
// suffix is shorter. Without a match the default applies: the fixture with status 200.
Behavior PortalServer::Impl::behaviorFor(const std::string& path) const {
  for (auto it = behaviors.rbegin(); it != behaviors.rend(); ++it) {
    if (endsWith(path, it->first)) return it->second;
  }
  return {};
}

// Looks for a fixture first, then in the address book, and last gives a bare success answer. The
// caller must hold the mutex, and gets a copy it may change.
nlohmann::json PortalServer::Impl::fixtureFor(const std::string& path, const RecordedRequest& r) const {
  // The longest fixture key that ends the path names the answer.
  const nlohmann::json* best = nullptr;
  // With the keys "List.do" and "getShareFileList.do" a path ending in the second takes the
  // second. An empty key is never chosen, as its length does not exceed 0.
  size_t bestLength = 0;
  for (auto it = fixtures.begin(); it != fixtures.end(); ++it) {
    if (endsWith(path, it.key()) && it.key().size() > bestLength) {
      best = &it.value();
      bestLength = it.key().size();
    }
  }
  if (!best) {
    // The address book answers from its demo tree unless a test set a fixture.
    if (auto book = addressBookAnswer(path, r.params)) {
      // A local run shows people's pictures on their cards.
      if (options.fixturesAtOwnAddress && book->is_object() && book->value("photo", "x").empty()) {
        (*book)["photo"] = baseUrl() + "/pictures/heads";
      }
      // The photo test above reads a missing "photo" as "x", so only a card that has the field,
      // but empty, gets the demo picture.
      return *book;
    }
    return nlohmann::json{{"status", 0}, {"msg", "ok"}};
  }
  // A request without the named parameter looks up the page "". The order is the exact page, then
  // the default, then an empty list; a chosen answer may itself carry the "$paged" mark.
  if (best->is_object() && best->contains("$pages")) {
    const nlohmann::json& pages = (*best)["$pages"];
    const std::string param = pages.value("param", "");
    auto it = r.params.find(param);
    const std::string page = it == r.params.end() ? "" : it->second;
    if (pages.contains("answers") && pages["answers"].contains(page)) return pagedRows(pages["answers"][page], r.params);
    if (pages.contains("default")) return pagedRows(pages["default"], r.params);
    return nlohmann::json{{"status", 0}, {"msg", "ok"}, {"data", nlohmann::json::array()}};
  }
  return pagedRows(*best, r.params);
}

// Lets the meeting-room branch tell a real fixture from the fallback success answer, which
// fixtureFor does not reveal.
bool PortalServer::Impl::hasFixtureFor(const std::string& path) const {
  for (auto it = fixtures.begin(); it != fixtures.end(); ++it) {
    if (endsWith(path, it.key())) return true;
  }
  return false;
}

// User names are compared without regard to case, passwords exactly. A login request that lacks
// either field is refused too.
bool PortalServer::Impl::loginRefused(const RecordedRequest& r) const {
  if (!login || !endsWith(r.path, "ssoLogin.html")) return false;
  auto user = r.params.find("username");
  auto password = r.params.find("password");
  return user == r.params.end() || password == r.params.end() || lower(user->second) != lower(login->first) ||
         password->second != login->second;
}

// Every accepted call uses up a session number, so it must run once per request and under the
// mutex.
std::string PortalServer::Impl::meetingSession(const RecordedRequest& r) {
  auto name = r.params.find("loginName");
  auto passwd = r.params.find("passwd");
  if (name == r.params.end() || passwd == r.params.end() || passwd->second.empty()) return "";
  if (login) {
    // A password equal to the expected clear text means the client did not encrypt it, so it is
    // refused even though it is the right one.
    if (lower(name->second) != lower(login->first) || passwd->second == login->second) return "-1";
    if (!options.meetingKeyPath.empty() &&
        decryptMeetingPassword(passwd->second, options.meetingKeyPath) != login->second) {
      return "-1";
    }
  }
  return "session-" + std::to_string(nextSession++);
}

namespace {

// An array rather than a pointer, because noticePage takes its length with sizeof, which counts
// the closing zero: 9 - 1 = 8 characters.
const char kNoticePagePrefix[] = "/notice/";

std::string paramOf(const RecordedRequest& r, const std::string& key) {
  auto it = r.params.find(key);
  return it == r.params.end() ? "" : it->second;
}

// Works byte by byte, so a UTF-8 character becomes several escapes: "é" (C3 A9) turns into
// "%C3%A9". The loop variable is unsigned, which keeps the shift within the 16 digits.
std::string percentEncoded(const std::string& s) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// Goes over the text once, so the ampersands of the escapes it writes are not escaped again.
std::string htmlEscaped(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Numbers become text, so the ids 42 and "42" name the same notice, matching the id cut from a
// page's path. An empty result means there is no usable id.
std::string noticeId(const nlohmann::json& notice) {
  if (!notice.is_object() || !notice.contains("id")) return "";
  const auto& id = notice["id"];
  return id.is_string() ? id.get<std::string>() : id.is_number() ? id.dump() : "";
}

// A notice without the field counts as unread. Otherwise only the number 0 or the text "0" does.
bool isUnread(const nlohmann::json& notice) {
  if (!notice.contains("isread")) return true;
  const auto& v = notice["isread"];
  return v.is_number() ? v.get<double>() == 0 : v.is_string() ? v.get<std::string>() == "0" : false;
}

}  // namespace

// Changes the request's own copy of the fixture. Each list therefore starts from the fixture's
// count, and earlier reads are not subtracted twice.
void PortalServer::Impl::personaliseNotices(nlohmann::json& answer, const RecordedRequest& r) const {
  if (!answer.is_object()) return;
  const std::string employee = paramOf(r, "employeeid");
  // Uses find because this method is const and an employee who has opened nothing should get no
  // entry.
  auto marks = readNotices.find(employee);
  int newlyRead = 0;
  for (const char* key : {"data", "list"}) {
    if (!answer.contains(key) || !answer[key].is_array()) continue;
    for (auto& notice : answer[key]) {
      const std::string id = noticeId(notice);
      if (id.empty()) continue;
      // Rows under "list" get their read mark but no link, and they do not lower the count.
      if (std::string(key) == "data") {
        notice["url"] = baseUrl() + kNoticePagePrefix + percentEncoded(id) + ".html?employeeid=" + percentEncoded(employee);
      }
      if (marks != readNotices.end() && marks->second.count(id) && isUnread(notice)) {
        notice["isread"] = 1;
        // Counts only rows the fixture still shows as unread; those it marks read itself are taken
        // to be outside its count already.
        if (std::string(key) == "data") ++newlyRead;
      }
    }
  }
  // A fixture's count may be any number (a test's 1e10 reaches the client
  // as it stands); only a count the reads lower is changed.
  if (answer.contains("count")) {
    nlohmann::json& count = answer["count"];
    // A count of 5 with two newly read notices becomes 3, and it never goes below 0.
    if (count.is_number_integer()) {
      count = std::max<int64_t>(0, count.get<int64_t>() - newlyRead);
    } else if (count.is_number_float() && newlyRead > 0) {
      count = std::max(0.0, count.get<double>() - newlyRead);
    }
  }
}

std::optional<std::string> PortalServer::Impl::noticePage(const std::string& path, const RecordedRequest& r) {
  if (path.rfind(kNoticePagePrefix, 0) != 0 || !endsWith(path, ".html")) return std::nullopt;
  // Cuts the 8 characters of the prefix and the 5 of ".html": "/notice/42.html" has 15 characters,
  // so 2 remain, "42". The prefix ends in a slash, so it cannot overlap the ending and the length
  // cannot go below 0.
  const std::string id = path.substr(sizeof(kNoticePagePrefix) - 1, path.size() - (sizeof(kNoticePagePrefix) - 1) - 5);
  RecordedRequest any;
  // An empty request carries no page size, so a "$paged" list comes back whole and a notice on any
  // of its pages is found.
  const nlohmann::json list = fixtureFor("oanotice.html", any);
  if (!list.is_object() || !list.contains("data") || !list["data"].is_array()) return std::nullopt;
  for (const auto& notice : list["data"]) {
    if (noticeId(notice) != id) continue;
    const std::string employee = paramOf(r, "employeeid");
    // A visit without an employee id shows the page but marks nothing. The caller must hold the
    // mutex.
    if (!employee.empty()) readNotices[employee].insert(id);
    const std::string title = notice.value("docsubject", notice.value("title", ""));
    return "<html><head><title>" + htmlEscaped(title) + "</title></head><body><h1>" + htmlEscaped(title) +
           "</h1><p>" + htmlEscaped(notice.value("source", "")) + "</p></body></html>";
  }
  return std::nullopt;
}

// Runs on the HTTP library's threads, several at once. Everything that touches shared state lies
// in the locked block; what follows uses local copies.
void PortalServer::Impl::handle(const httplib::Request& req, httplib::Response& res) {
  RecordedRequest r;
  r.method = req.method;
  r.path = req.path;
  r.tls = options.tls;
  r.body = req.body;
  for (const auto& [k, v] : req.params) r.params.emplace(k, v);
  for (const auto& [k, v] : req.headers) r.headers.emplace(lower(k), v);
  for (const auto& [name, file] : req.files) {
    // A multipart part without a file name is an ordinary form field, so it joins the query
    // parameters.
    if (!file.filename.empty()) {
      r.files[name] = file.filename;
      r.fileContents[name] = file.content;
    } else {
      r.params.emplace(name, file.content);
    }
  }
  auto cookie = req.headers.find("Cookie");
  if (cookie != req.headers.end()) r.cookies = parseCookies(cookie->second);
  // A report with attachments is taken only with an archive that opens.
  auto archivePart = r.fileContents.find("filename");
  // Done before the lock and before r is moved into the records, since r.zipEntries is passed
  // along and has to be recorded with the request.
  std::optional<nlohmann::json> reportRefusal = refuseTaskReport(
      r.path, archivePart == r.fileContents.end() ? std::nullopt : std::optional<std::string>(archivePart->second),
      r.zipEntries);

  Behavior behavior;
  nlohmann::json fixture;
  std::string fileBody;
  bool isFile = false;
  bool isPicture = false;
  bool isPage = false;
  // Prepared for the Echo behaviour. When a parameter is repeated, its last value is the one
  // echoed.
  nlohmann::json echo = {{"status", 0}, {"msg", "ok"}, {"method", req.method}};
  for (const auto& [k, v] : r.params) echo["params"][k] = v;
  {
    // Held until the answer is chosen, apart from the two waits on cv, which let go of it. The
    // books, session numbers and read marks therefore change for one request at a time.
    std::unique_lock<std::mutex> lock(mutex);
    // The arrival number counts from 0 and starts again after clearRecords.
    echo["seq"] = records.size();
    // r is moved away on the next line, so everything below reads this copy.
    const RecordedRequest arrived = r;
    records.push_back(std::move(r));
    ++inFlight;
    maxInFlight = std::max(maxInFlight, inFlight);
    // Wakes waitForArrivals now, before the hold, so a test can see that a request has arrived
    // while it is still held.
    cv.notify_all();
    cv.wait(lock, [&] {
      if (stopping) return true;
      if (held) return false;
      for (const auto& suffix : heldSuffixes) {
        if (endsWith(req.path, suffix)) return false;
      }
      return true;
    });
    // Looked up after the hold, so behaviours and fixtures set while the request waited still
    // apply to it.
    behavior = behaviorFor(req.path);
    fixture = sharedDocumentsMatching(req.path, arrived.params, fixtureFor(req.path, arrived));
    // From here on a later step overwrites an earlier one: a refused login replaces the fixture,
    // and a refused report replaces both.
    if (loginRefused(arrived)) fixture = {{"status", 1}, {"msg", "用户名或密码错误"}};
    if (reportRefusal) fixture = *reportRefusal;
    datesFromToday(fixture);
    // Comes after the fixture is final, because it adds links and read marks to the rows that are
    // really sent.
    if (endsWith(req.path, "oanotice.html")) personaliseNotices(fixture, arrived);
    const int64_t nowMillis = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::system_clock::now().time_since_epoch())
                                  .count();
    std::map<std::string, TaskBook::FilePart> parts;
    for (const auto& [name, file] : req.files) {
      if (!file.filename.empty()) parts[name] = {file.filename, file.content};
    }
    if (auto created = tasks.answer(req.path, arrived.params, parts, baseUrl(), nowMillis, fixtures, files)) {
      fixture = *created;
    }
    if (endsWith(req.path, "getTodoListForTaskAll.do")) tasks.addCreated(fixture, arrived.params);
    std::optional<nlohmann::json> taskRefusal;
    if (endsWith(req.path, "insterProject.do")) taskRefusal = tasks.refuseProjectTasks(arrived.params, baseUrl());
    // An answer a test put in place of the book's is all that happens: the
    // book keeps nothing of that request (a portal that ignores it).
    if (taskRefusal) {
      fixture = *taskRefusal;
    } else if (behavior.kind == Behavior::Kind::Fixture) {
      fixture = projects.answer(req.path, arrived.params, std::move(fixture), nowMillis, fixtures);
    }
    std::optional<std::string> page = noticePage(req.path, arrived);
    if (req.path.find(kMeetingRoot) != std::string::npos) {
      const std::string session = meetingSession(arrived);
      // Set whatever the behaviour is, so even a misbehaving answer carries the session header.
      if (!session.empty()) res.set_header("sessionId", session);
      // The meeting-room book answers what no fixture does, and only a
      // caller whose login pair holds may change it.
      if (!hasFixtureFor(req.path)) {
        // Two texts mean failure: "" when the pair is missing and "-1" when it is wrong.
        const bool admitted = !session.empty() && session != "-1";
        const auto nowMillis = std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::system_clock::now().time_since_epoch())
                                   .count();
        if (!admitted) {
          // Only the meeting paths get this refusal; other operations under the same root keep the
          // answer chosen so far.
          if (req.path.find("/meeting/") != std::string::npos) {
            fixture = {{"success", false}, {"message", "身份验证失败"}};
          }
        } else if (auto book = meetings.answer(req.path, arrived.params, nowMillis)) {
          fixture = *book;
        }
      }
    }
    // Files match by the exact path, not by suffix, and come before demo pictures and notice
    // pages.
    auto file = files.find(req.path);
    if (file != files.end() && behavior.kind == Behavior::Kind::Fixture) {
      fileBody = file->second;
      isFile = true;
    } else if (behavior.kind == Behavior::Kind::Fixture && req.method == "GET") {
      auto userInfo = arrived.params.find("userInfo");
      if (auto picture = demoPicture(req.path, userInfo == arrived.params.end() ? "" : userInfo->second)) {
        fileBody = std::move(*picture);
        isFile = isPicture = true;
      }
    }
    if (req.path.rfind(kNoticePagePrefix, 0) == 0 && !isFile && behavior.kind == Behavior::Kind::Fixture) {
      // A notice page, or none for a notice the server does not know.
      fileBody = page ? *page : "<html><title>404</title></html>";
      // Changes only this request's copy of the behaviour, not the one that was set for the path.
      if (!page) behavior.httpStatus = 404;
      isPage = true;
    }
    // The wait releases the mutex, so other requests go on during the delay, and stop() ends it
    // early. The request still counts as in flight.
    if (behavior.delayMillis > 0) {
      cv.wait_for(lock, std::chrono::milliseconds(behavior.delayMillis), [&] { return stopping; });
    }
    --inFlight;
    cv.notify_all();
  }
  // The HTTP library adds a header on each call instead of replacing it, so several cookies can be
  // sent.
  for (const std::string& c : behavior.setCookies) res.set_header("Set-Cookie", c);
  if (!behavior.location.empty()) res.set_header("Location", behavior.location);
  res.status = behavior.httpStatus;
  if (behavior.kind == Behavior::Kind::Fixture && !isFile) {
    // Asked after the lock is released. A web page brings its own status, which replaces the one
    // from the behaviour.
    if (auto web = webPage(req.path, std::multimap<std::string, std::string>(req.params.begin(), req.params.end()))) {
      res.status = web->status;
      for (const auto& [name, value] : web->headers) res.set_header(name, value);
      res.set_content(web->body, "text/html; charset=utf-8");
      return;
    }
  }
  if (isFile) {
    // The range is answered here, not by the HTTP library, so that each
    // answer a server may give a resumed download can be chosen.
    const_cast<httplib::Request&>(req).ranges.clear();
    const std::string range = req.get_header_value("Range");
    size_t from = 0;
    // Only the open form counts: "bytes=400-" starts at 400, while "bytes=0-99" and "bytes=-500"
    // do not end in a dash and get the whole file. The 6 skips "bytes=".
    if (range.rfind("bytes=", 0) == 0 && !range.empty() && range.back() == '-') {
      from = static_cast<size_t>(std::strtoull(range.c_str() + 6, nullptr, 10));
    }
    std::string body = fileBody;
    if (from > 0 && behavior.ranges != Behavior::Ranges::Ignore) {
      // A start at or past the end cannot be served. This test also keeps the size above 0 for the
      // subtraction in the header below.
      if (behavior.ranges == Behavior::Ranges::Refuse || from >= fileBody.size()) {
        res.status = 416;
        res.set_header("Content-Range", "bytes */" + std::to_string(fileBody.size()));
        res.set_content("", "application/octet-stream");
        return;
      }
      // For a file of 1000 bytes and "bytes=400-", the answer is 600 bytes marked "bytes
      // 400-999/1000". With Misplace it is all 1000, marked "bytes 0-999/1000", still with status
      // 206.
      const size_t start = behavior.ranges == Behavior::Ranges::Misplace ? 0 : from;
      body = fileBody.substr(start);
      res.status = 206;
      res.set_header("Content-Range", "bytes " + std::to_string(start) + "-" +
                                          std::to_string(fileBody.size() - 1) + "/" +
                                          std::to_string(fileBody.size()));
    }
    const char* type = isPicture ? "image/png" : "application/octet-stream";
    // Measured against what is left after the range was applied. A cut equal to or beyond that
    // length changes nothing.
    if (behavior.cutAfterBytes >= 0 && static_cast<size_t>(behavior.cutAfterBytes) < body.size()) {
      // The length of the whole body is promised; the connection closes
      // after the first bytes.
      auto shared = std::make_shared<std::string>(std::move(body));
      const size_t cut = static_cast<size_t>(behavior.cutAfterBytes);
      // The library calls this after handle has returned, so the bytes live in a shared pointer.
      // With a cut of 100, the first call writes 100 bytes and the next, at offset 100, returns
      // false, which breaks off the transfer.
      res.set_content_provider(shared->size(), type, [shared, cut](size_t offset, size_t, httplib::DataSink& sink) {
        if (offset >= cut) return false;
        sink.write(shared->data() + offset, cut - offset);
        return true;
      });
      return;
    }
    if (behavior.chunked) {
      auto shared = std::make_shared<std::string>(std::move(body));
      std::shared_ptr<std::atomic<uint64_t>> sent;
      {
        // The mutex is needed again for the map alone. The counter is kept per path, so repeated
        // downloads add up.
        std::lock_guard<std::mutex> lock(mutex);
        auto& counter = fileBytesSent[req.path];
        if (!counter) counter = std::make_shared<std::atomic<uint64_t>>(0);
        sent = counter;
      }
      res.set_chunked_content_provider(type, [shared, sent](size_t offset, httplib::DataSink& sink) {
        constexpr size_t kChunk = 16 * 1024;
        if (offset >= shared->size()) {
          sink.done();
          return true;
        }
        // A body of 40000 bytes goes out as 16384, 16384 and 7232; the call after that finds the
        // end and finishes the stream.
        const size_t n = std::min(kChunk, shared->size() - offset);
        // A failed write ends the transfer before the counter grows, so only bytes the connection
        // took are counted.
        if (!sink.write(shared->data() + offset, n)) return false;
        *sent += n;
        return true;
      });
      return;
    }
    res.set_content(body, type);
    return;
  }
  if (isPage) {
    res.set_content(fileBody, "text/html; charset=utf-8");
    return;
  }
  switch (behavior.kind) {
    case Behavior::Kind::Fixture:
      res.set_content(fixture.dump(), "application/json; charset=utf-8");
      break;
    case Behavior::Kind::Json:
      res.set_content(behavior.body.dump(), "application/json; charset=utf-8");
      break;
    case Behavior::Kind::Echo:
      res.set_content(echo.dump(), "application/json; charset=utf-8");
      break;
    case Behavior::Kind::Empty:
      // The body is two line breaks, not zero bytes: it has a length but holds no JSON value.
      res.set_content("\n\n", "application/json");
      break;
    case Behavior::Kind::NotJson:
      res.set_content("<html>Service Unavailable</html>", "text/html");
      break;
    case Behavior::Kind::Array:
      // Valid JSON, but with an array at the top where a client expects an object.
      res.set_content("[{\"status\":0}]", "application/json");
      break;
    case Behavior::Kind::Drop:
      // Headers promise a body that never comes: the connection closes.
      res.set_content_provider(
          64, "application/json", [](size_t, size_t, httplib::DataSink&) { return false; });
      break;
  }
}

// A fixture file that is missing, does not parse or holds no object raises no error here; the
// fixtures then stay an empty object and the fallback answers apply.
PortalServer::PortalServer(Options options) : impl_(std::make_unique<Impl>()) {
  impl_->options = std::move(options);
  std::string file = impl_->options.fixturesFile.empty()
                         ? std::string(PORTAL_SERVER_FIXTURES_DIR) + "/routes.json"
                         : impl_->options.fixturesFile;
  std::ifstream in(file);
  if (in) {
    // The last argument turns exceptions off, so bad JSON gives a discarded value, which fails the
    // object test below.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_object()) impl_->fixtures = std::move(j);
  }
}

// Joins the server thread before impl_ is destroyed, as the handler still points into it.
PortalServer::~PortalServer() { stop(); }

int PortalServer::start(int port) {
  if (impl_->options.tls) {
    impl_->server = std::make_unique<httplib::SSLServer>(impl_->options.certPath.c_str(),
                                                          impl_->options.keyPath.c_str());
  } else {
    impl_->server = std::make_unique<httplib::Server>();
  }
  // Catches a certificate or key that could not be loaded, before any port is taken.
  if (!impl_->server->is_valid()) return 0;
  Impl* impl = impl_.get();
  auto handler = [impl](const httplib::Request& req, httplib::Response& res) { impl->handle(req, res); };
  impl_->server->Get(".*", handler);
  impl_->server->Post(".*", handler);
  // One request per connection, so a client connects anew each time and no idle connection
  // lingers.
  impl_->server->set_keep_alive_max_count(1);
  // Binding is separate from listening, so the port is known before the thread starts. Both ways
  // of failing end up as a value of 0 or less.
  if (port == 0) {
    impl_->port = impl_->server->bind_to_any_port("127.0.0.1");
  } else {
    impl_->port = impl_->server->bind_to_port("127.0.0.1", port) ? port : -1;
  }
  if (impl_->port <= 0) {
    impl_->port = 0;
    return 0;
  }
  // Must follow the bind, as the new address contains the port, and come before listening, so that
  // no request sees the old addresses. Fixtures set later are not rewritten.
  if (impl_->options.fixturesAtOwnAddress) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    rebaseTexts(impl_->fixtures, "http://127.0.0.1:8180", baseUrl());
  }
  impl_->thread = std::thread([impl] { impl->server->listen_after_bind(); });
  // stop() before the loop runs would be lost; wait until it serves.
  for (int i = 0; i < 5000 && !impl_->server->is_running(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return impl_->port;
}

// Does nothing if the server never started or has already stopped, so the destructor may call it
// again.
void PortalServer::stop() {
  if (!impl_->server) return;
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // Set under the mutex, so a handler cannot test the flag, miss the wake-up and then sleep on.
    impl_->stopping = true;
  }
  // Waiting handlers must be woken before the join below, which would otherwise wait for requests
  // that are still held.
  impl_->cv.notify_all();
  impl_->server->stop();
  if (impl_->thread.joinable()) impl_->thread.join();
  impl_->server.reset();
}

int PortalServer::port() const { return impl_->port; }

// Takes no lock, which start() relies on: it calls this while holding the mutex.
std::string PortalServer::baseUrl() const {
  return (impl_->options.tls ? "https://localhost:" : "http://127.0.0.1:") + std::to_string(impl_->port);
}

// Adds to the list and replaces nothing. Setting "" after "a.do" therefore hides the "a.do" entry
// until clearBehaviors.
void PortalServer::setBehavior(const std::string& pathSuffix, Behavior behavior) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->behaviors.emplace_back(pathSuffix, std::move(behavior));
}

void PortalServer::clearBehaviors() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->behaviors.clear();
}

// Replaces the answer under exactly this key. A longer key that also ends the path still wins over
// it.
void PortalServer::setFixture(const std::string& keyword, nlohmann::json answer) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->fixtures[keyword] = std::move(answer);
}

nlohmann::json PortalServer::fixture(const std::string& keyword) const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  // Looks for the exact key, not a suffix. The test comes first because indexing a missing key
  // would insert a null fixture.
  return impl_->fixtures.contains(keyword) ? impl_->fixtures[keyword] : nlohmann::json();
}

// Switches on the checks for both the login action and the meeting-room operations.
void PortalServer::setLoginPassword(const std::string& user, const std::string& password) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->login = std::make_pair(user, password);
}

// Only chunked transfers add to this counter; for a path never sent that way the answer is 0.
uint64_t PortalServer::fileBytesSent(const std::string& path) const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  auto it = impl_->fileBytesSent.find(path);
  return it == impl_->fileBytesSent.end() ? 0 : it->second->load();
}

void PortalServer::setFile(const std::string& path, std::string bytes) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->files[path] = std::move(bytes);
}

void PortalServer::hold() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->held = true;
}

// Adds to the suffixes already held, and works independently of the general hold.
void PortalServer::hold(const std::string& pathSuffix) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->heldSuffixes.insert(pathSuffix);
}

// Lifts the general hold and all held suffixes together; a single suffix cannot be released alone.
void PortalServer::release() {
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->held = false;
    impl_->heldSuffixes.clear();
  }
  impl_->cv.notify_all();
}

// Counts all records since the last clearRecords, not just new ones, and returns false when the
// time runs out first.
bool PortalServer::waitForArrivals(size_t n, int timeoutMillis) const {
  std::unique_lock<std::mutex> lock(impl_->mutex);
  return impl_->cv.wait_for(lock, std::chrono::milliseconds(timeoutMillis),
                            [&] { return impl_->records.size() >= n; });
}

// Returns a copy, so the caller can read it while further requests arrive.
std::vector<RecordedRequest> PortalServer::requests() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->records;
}

void PortalServer::clearRecords() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->records.clear();
  // Falls back to the current number rather than 0, as held requests are still in flight: with two
  // waiting, the new maximum starts at 2.
  impl_->maxInFlight = impl_->inFlight;
}

int PortalServer::maxInFlight() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->maxInFlight;
}

int PortalServer::inFlight() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->inFlight;
}

}  // namespace portalserver
