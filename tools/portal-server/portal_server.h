// A portal server for tests and local runs, on loopback. It answers every
// action path from fixture JSON (the keyword after the last path segment
// names the fixture), records what each request carried, and can be told
// to misbehave per path: an empty body, a body that is not JSON, a JSON
// array, a delay, a dropped connection, another HTTP status, or Set-Cookie
// headers.
//
// A fixture may page: {"$pages": {"param": "pagenum", "answers": {"1": {...},
// "2": {...}}, "default": {...}}} answers by the request's value of the
// named parameter (the default, or an empty list, for any other page).
// With a login password set, the login action refuses any other user name
// or password. Files put with setFile are served whole (with their length,
// so a client sees progress; a "Range: bytes=N-" request gets the rest from
// N with 206, or what the file's behaviour says), and the meeting-room and address-book
// operations answer beside the portal (see meeting_room.h; the meeting
// rooms from the demo book of meeting_book.h).
//
// Notices are read per employee, as the office server keeps them: each
// notice of an "oanotice.html" answer links to its page on this server
// ("/notice/<id>.html?employeeid=<asker>"); opening that page marks the
// notice read for that employee, whose later lists show it read and count
// it no more.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace portalserver {

struct RecordedRequest {
  std::string method;
  std::string path;
  std::multimap<std::string, std::string> params;   // query and form fields
  std::multimap<std::string, std::string> headers;  // names in lower case
  std::map<std::string, std::string> cookies;       // from the Cookie header
  std::map<std::string, std::string> files;         // multipart file parts: name -> file name
  std::map<std::string, std::string> fileContents;  // name -> bytes
  std::string body;                                 // the request body as it came
  // A task report's archive: the entry names it held.
  std::vector<std::string> zipEntries;
  bool tls = false;
};

struct Behavior {
  // Echo answers {"status":0,"method":...,"seq":<arrival number>,"params":{...}}.
  enum class Kind { Fixture, Json, Empty, NotJson, Array, Drop, Echo };
  Kind kind = Kind::Fixture;
  nlohmann::json body;                  // for Json
  int delayMillis = 0;                  // before answering
  int httpStatus = 200;                 // the answer's HTTP status
  std::vector<std::string> setCookies;  // "name=value; Path=/"
  std::string location;                 // a "Location" answer header (with a 3xx status)
  // Files only: how a "Range: bytes=N-" request is answered (206 with the
  // rest, the whole file with 200, 416, or a 206 that starts elsewhere), and
  // a transfer that stops after this many body bytes (-1: the whole body).
  enum class Ranges { Honour, Ignore, Refuse, Misplace };
  Ranges ranges = Ranges::Honour;
  int cutAfterBytes = -1;
  // Files only: sent in chunks without announcing the length.
  bool chunked = false;

  static Behavior make(Kind kind, nlohmann::json body = {}, int delayMillis = 0,
                       std::vector<std::string> setCookies = {}) {
    Behavior b;
    b.kind = kind;
    b.body = std::move(body);
    b.delayMillis = delayMillis;
    b.setCookies = std::move(setCookies);
    return b;
  }
};

struct Options {
  bool tls = false;
  std::string certPath;  // PEM, for TLS
  std::string keyPath;   // PEM, for TLS
  std::string fixturesFile = "";  // defaults to the shipped fixtures/routes.json
  // PEM private key matching the certificate the meeting-room client
  // encrypts passwords with; without it the meeting-room operations accept
  // any encrypted password but never the clear one.
  std::string meetingKeyPath = "";
  // The shipped fixtures' addresses name "http://127.0.0.1:8180"; with this
  // set they name the server's own address once it listens (a local run on
  // any port reaches its pages).
  bool fixturesAtOwnAddress = false;
};

class PortalServer {
 public:
  explicit PortalServer(Options options = {});
  ~PortalServer();
  PortalServer(const PortalServer&) = delete;
  PortalServer& operator=(const PortalServer&) = delete;

  // Binds 127.0.0.1 (port 0 picks a free one) and serves on a thread of its
  // own; answers the port, or 0 when it could not listen.
  int start(int port = 0);
  void stop();
  int port() const;
  // "http://127.0.0.1:<port>" or "https://localhost:<port>".
  std::string baseUrl() const;

  // Behaviour for requests whose path ends with the suffix ("" = all).
  void setBehavior(const std::string& pathSuffix, Behavior behavior);
  void clearBehaviors();
  void setFixture(const std::string& keyword, nlohmann::json answer);
  // The answer kept for a keyword (null when none).
  nlohmann::json fixture(const std::string& keyword) const;
  // The login action then answers only this user name and password.
  void setLoginPassword(const std::string& user, const std::string& password);
  // Serves bytes at a path (GET), as a file download.
  void setFile(const std::string& path, std::string bytes);
  // The body bytes of files at the path handed to the connection so far.
  uint64_t fileBytesSent(const std::string& path) const;

  // While held, requests wait at the door until release.
  void hold();
  // Only requests whose path ends with the suffix wait, until release.
  void hold(const std::string& pathSuffix);
  void release();
  // Waits (real time, bounded) until at least n requests have arrived.
  bool waitForArrivals(size_t n, int timeoutMillis = 5000) const;

  std::vector<RecordedRequest> requests() const;
  void clearRecords();
  int maxInFlight() const;
  int inFlight() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// Test certificates made with the openssl command line in a folder: a CA,
// a server certificate for "localhost" and 127.0.0.1 signed by it, and a
// self-signed certificate no client trusts. Nothing is kept between runs.
struct TestCertificates {
  std::string caCert;
  std::string serverCert, serverKey;
  std::string strangerCert, strangerKey;
};
std::optional<TestCertificates> makeTestCertificates(const std::string& folder);

}  // namespace portalserver
