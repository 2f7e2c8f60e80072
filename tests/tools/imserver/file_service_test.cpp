// The file service over loopback HTTP: signed database downloads, refusals,
// and the zipped directory files that the sync-mode answer points at.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "imserver/directory_sync.h"
#include "imserver/server_pair.h"
#include "platform/deployment_settings.h"
#include "store/krv_sqlite.h"
#include "support/test_support.h"
#include "tools/imserver/raw_client.h"
#include "util/zip_archive.h"

namespace {

namespace fs = std::filesystem;
using namespace rawclient;
using std::chrono::milliseconds;

// The file service's clock is pinned to this value, so signature ages are exact differences from
// it and do not depend on how long a test takes.
constexpr int64_t kNow = 1800000000;

// A status of 0 means that no HTTP answer came back, so it fails a comparison with any real status
// code.
struct HttpAnswer {
  int status = 0;
  std::string body;
};

// One GET over a fresh connection, read until the server closes it.
HttpAnswer get(uint16_t port, const std::string& target) {
  HttpAnswer out;
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return out;
  }
  timeval tv{30, 0};  // a bound, not a timing: archives build slowly under the sanitisers
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  // Asking the server to close lets the receive loop take the end of the stream as the end of the
  // body, with no need to read a content length.
  std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  (void)!::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string all;
  char buf[65536];
  ssize_t r;
  while ((r = ::recv(fd, buf, sizeof buf, 0)) > 0) all.append(buf, static_cast<size_t>(r));
  ::close(fd);
  size_t head = all.find("\r\n\r\n");
  // Both the status line and the blank line after the headers must have arrived. The prefix
  // checked here is nine characters long, which is why the three-digit status is cut out at
  // position 9.
  if (all.rfind("HTTP/1.1 ", 0) != 0 || head == std::string::npos) return out;
  out.status = std::stoi(all.substr(9, 3));
  out.body = all.substr(head + 4);
  return out;
}

// Turns the 16 digest bytes into 32 lower-case hex digits. The small buffer holds two digits and
// the terminator that snprintf writes.
std::string md5Hex(const std::string& text) {
  unsigned char d[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(text.data(), text.size(), d, &n, EVP_md5(), nullptr);
  char hex[3];
  std::string out;
  for (unsigned i = 0; i < n; ++i) {
    std::snprintf(hex, sizeof hex, "%02x", d[i]);
    out += hex;
  }
  return out;
}

// The client's download signing, computed here on its own.
std::string signedQuery(const std::string& uid, int64_t t, const std::string& guid) {
  // The constant goes into the hash but not into the query. The parts are joined without
  // separators: uid 1001, time 1800000000 and guid 1 hash as "100118000000001" followed by the
  // constant.
  std::string constant = platform::DeploymentSettings::current().fileServiceConstant;
  return "uid=" + uid + "&t=" + std::to_string(t) + "&guid=" + guid +
         "&mdkey=" + md5Hex(uid + std::to_string(t) + guid + constant);
}

// Returns the first column of the first row, so it reads single stored values as well as counts.
// If opening, preparing or stepping fails the result is -1, which no row count can equal.
int64_t countRows(const fs::path& db, const std::string& sql) {
  sqlite3* h = nullptr;
  int64_t n = -1;
  if (open_keyed_database(&h, db.c_str()) == 0) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
      n = sqlite3_column_int64(st, 0);
    }
    // The statement is finalised before its connection is closed. Both calls accept null, so the
    // failure paths can run through them too.
    sqlite3_finalize(st);
  }
  sqlite3_close_v2(h);
  return n;
}

// Runs the IM server and the file service as a pair, with the file service's clock fixed. The
// temporary folder takes the downloads and what is extracted from them.
class FileServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here makes GoogleTest skip the test body, so no test runs against servers
    // that did not start.
    ASSERT_TRUE(servers.start());
    servers.files().setClock([] { return kNow; });
  }
  void TearDown() override { servers.stop(); }
  uint16_t port() { return servers.files().port(); }
  std::string password() { return platform::DeploymentSettings::current().archivePassword; }

  // Writes the body to a file and extracts it into a folder of its own.
  util::ExtractResult extract(const std::string& body, const std::string& pass, const std::set<std::string>& names,
                              const fs::path& into) {
    fs::create_directories(into);
    // The archive name is the same on each call and a later download replaces the earlier one; the
    // extracted files stay apart through the folder passed in.
    fs::path archive = dir.path() / "download.zip";
    testsupport::writeFile(archive, body);
    return util::extractZipArchive(archive, pass, into, names);
  }

  imserver::ServerPair servers{imserver::generatedDirectory(2000)};
  testsupport::TempDir dir;
};

TEST_F(FileServiceTest, SignedDownloadServesTheDatabaseArchiveThatOpensWithThePassword) {
  // Signed 20 seconds before the fixed clock, to show that a signature need not carry the exact
  // present to be accepted.
  auto answer = get(port(), "/download/Orvix_encrypt.zip?" + signedQuery("1001", kNow - 20, "1799999980123"));
  ASSERT_EQ(answer.status, 200);
  const std::set<std::string> names{"orvix.sqlite", "orvix_user.sqlite"};
  // The wrong password gets a folder of its own, so nothing it might leave behind can pass for the
  // good extraction.
  EXPECT_EQ(extract(answer.body, "wrong", names, dir.path() / "bad"), util::ExtractResult::kFailed);
  ASSERT_EQ(extract(answer.body, password(), names, dir.path() / "good"), util::ExtractResult::kOk);

  imserver::Directory d = servers.im().directory();
  fs::path org = dir.path() / "good" / "orvix.sqlite";
  std::set<uint32_t> people;
  for (const auto& e : d.emps) people.insert(e.id);
  // The employee table has one row per person, while emp_dept has one per department link. The
  // first is therefore compared with the distinct ids and the second with the full list.
  EXPECT_EQ(countRows(org, "select count(*) from employee"), static_cast<int64_t>(people.size()));
  EXPECT_EQ(countRows(org, "select count(*) from emp_dept"), static_cast<int64_t>(d.emps.size()));
  EXPECT_EQ(countRows(org, "select count(*) from department"), static_cast<int64_t>(d.depts.size()));
  // This shows that the table exists; it says nothing about its rows.
  EXPECT_EQ(countRows(org, "select count(*) from sqlite_master where name = 'conv_records'"), 1);
  EXPECT_EQ(countRows(org, "select emp_count from department where dept_id = 101"),
            std::count_if(d.emps.begin(), d.emps.end(), [](const auto& e) { return e.deptId == 101; }));
  fs::path user = dir.path() / "good" / "orvix_user.sqlite";
  EXPECT_EQ(countRows(user, "select dept_updatetime from user_info where user_id = 1001"), d.deptStamp);
  EXPECT_EQ(countRows(user, "select emp_dept_updatetime from user_info where user_id = 1001"), d.linkStamp);
}

TEST_F(FileServiceTest, BadStaleOrMissingSignaturesAndUnknownPathsAreRefused) {
  std::string good = signedQuery("1001", kNow, "1");
  std::string tampered = good;
  // The uid changes but mdkey is still the hash made for 1001, so the two no longer agree.
  tampered.replace(tampered.find("uid=1001"), 8, "uid=1002");
  struct Case {
    std::string target;
    int status;
  };
  // The two signatures 301 seconds off lie on either side of the clock, so times in the future are
  // refused like old ones. The unknown path carries a good signature and gives 404, while the
  // directory file without a token gives 403.
  const Case cases[] = {
      {"/download/orvix_user.sqlite?" + good, 200},
      {"/download/Orvix_encrypt.zip?" + tampered, 403},
      {"/download/Orvix_encrypt.zip?" + signedQuery("1001", kNow - 301, "1"), 403},
      {"/download/Orvix_encrypt.zip?" + signedQuery("1001", kNow + 301, "1"), 403},
      {"/download/Orvix_encrypt.zip", 403},
      {"/download/../etc/passwd?" + good, 404},
      {"/orgfile/0123456789abcdef0123456789abcdef.zip", 403},
  };
  for (const Case& c : cases) EXPECT_EQ(get(port(), c.target).status, c.status) << c.target;
  auto served = servers.files().served();
  // The service logs one entry per request in order, so the indices below match those of the
  // cases. The fatal check keeps them in range.
  ASSERT_EQ(served.size(), std::size(cases));
  EXPECT_EQ(served[1].reason, "bad signature");
  EXPECT_EQ(served[2].reason, "stale signature");

  // A non-zero value is the status given even to a well-signed request; 0 goes back to normal
  // serving, as the last request shows.
  servers.files().setDatabaseStatus(404);
  EXPECT_EQ(get(port(), "/download/Orvix_encrypt.zip?" + good).status, 404);
  servers.files().setDatabaseStatus(0);
  servers.files().setRequireSignature(false);
  EXPECT_EQ(get(port(), "/download/Orvix_encrypt.zip").status, 200);
}

TEST_F(FileServiceTest, MessageFilesAreServedOnBothRoadsWithPicturesAtTheRootOfTheHost) {
  // A deployment whose file service sits under a path of its own: the
  // picture addresses of both modes stand at the host's root all the same.
  servers.files().setPathPrefix("/im/");
  // The targets below carry a key but no signed query, so the check is switched off to leave the
  // path and the key to decide.
  servers.files().setRequireSignature(false);
  const std::string key = servers.files().messageFiles().putFile("the bytes", "a.bin");
  struct Case {
    std::string target;
    int status;
  };
  // The filedown path answers under the prefix and not at the root, the picture path the other way
  // round, and FilesService in both places. A trailing "&" must not become part of the key.
  const Case cases[] = {
      {"/im/filedown?key=" + key, 200},
      {"/image/download?type=0&key=" + key, 200},
      {"/image/download?type=1&key=" + key, 200},
      {"/FilesService/download/?type=1&token=" + key, 200},
      {"/im/FilesService/download/?token=" + key + "&", 200},
      {"/filedown?key=" + key, 404},
      {"/im/image/download?type=0&key=" + key, 404},
      {"/im/filedown?key=unknown", 404},
  };
  for (const Case& c : cases) {
    const HttpAnswer a = get(port(), c.target);
    EXPECT_EQ(a.status, c.status) << c.target;
    if (c.status == 200) {
      EXPECT_EQ(a.body, "the bytes") << c.target;
    }
  }
}

TEST_F(FileServiceTest, SyncModeAnswerPointsAtZippedDirectoryFilesOfTheChangedRows) {
  servers.im().setDirectoryFileMode(true, true);
  // Taken before the change: the old stamp goes into the request, and the old rows tell later how
  // many links the deleted employee had.
  imserver::Directory d = servers.im().directory();
  uint32_t stamp = d.linkStamp;
  servers.im().changeDirectory([](imserver::Directory& dd) {
    imserver::EmpEntry e = dd.emps[20];
    e.name = "改名";
    imserver::putLink(dd, e);
    imserver::deleteEmployee(dd, 100700);
  });
  RawClient c;
  ASSERT_TRUE(c.connect(servers.im().port()));
  auto key = servers.im().keyPair();
  ASSERT_TRUE(c.sendLogin(key.n, key.e, "demo", "demo"));
  // The login answer has to be read off first, or the next readAnswer would return it in place of
  // the directory answer.
  ASSERT_TRUE(c.readAnswer(milliseconds(3000)));
  Bytes ask;
  put32(ask, 1001);
  put32(ask, 1);
  ask.insert(ask.end(), {2, 0, 0, 1, 0});  // links only, from the old stamp
  put32(ask, 0);
  put32(ask, stamp);
  put32(ask, 0);
  ASSERT_TRUE(c.sendRequest(106, ask));
  auto a = c.readAnswer(milliseconds(3000));
  ASSERT_TRUE(a);
  ASSERT_EQ(a->command, 107);
  const Bytes& b = a->body;
  EXPECT_EQ(get32(b, 2), 0u);
  EXPECT_EQ(b[9], 1);  // departments by packets: not asked for
  EXPECT_EQ(b[10], 0);  // links as a file
  // The address and the password are text ended by a zero byte inside a fixed layout, so both are
  // read from their offsets up to that byte.
  std::string url(reinterpret_cast<const char*>(b.data() + 133));
  std::string pass(reinterpret_cast<const char*>(b.data() + 233));
  EXPECT_EQ(pass, password());
  EXPECT_EQ(get32(b, 379), servers.im().directory().linkStamp);
  std::string prefix = "http://127.0.0.1:" + std::to_string(port());
  // The address must point at this file service. The prefix is then cut off, since get() takes the
  // path and query alone.
  ASSERT_EQ(url.rfind(prefix, 0), 0u) << url;

  auto file = get(port(), url.substr(prefix.size()));
  ASSERT_EQ(file.status, 200);
  // The file inside the archive is named after the stamp as it is after the change, not the one
  // sent in the request.
  std::string name = "1_deptuser_" + std::to_string(servers.im().directory().linkStamp) + ".txt";
  ASSERT_EQ(extract(file.body, pass, {name}, dir.path() / "links"), util::ExtractResult::kOk);
  std::string text = testsupport::readFile(dir.path() / "links" / name);
  std::vector<std::string> lines;
  // Splits at newlines and leaves out whatever follows the last one, so "a\nb\n" gives two lines.
  for (size_t at = 0, nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1) {
    lines.push_back(text.substr(at, nl - at));
  }
  size_t removedLinks = std::count_if(d.emps.begin(), d.emps.end(), [](const auto& e) { return e.id == 100700; });
  // One line for the renamed link and one for each link of the deleted employee; with two such
  // links there would be three lines. Unchanged rows must not appear.
  ASSERT_EQ(lines.size(), 1 + removedLinks);
  bool sawChange = false;
  for (const auto& l : lines) {
    // The last field tells what happened to the row: 2 on the changed link, 3 on a removed one.
    if (l.find("|改名|") != std::string::npos) sawChange = l.ends_with("|2");
    if (l.find("|100700|") != std::string::npos) {
      EXPECT_TRUE(l.ends_with("|3")) << l;
    }
  }
  EXPECT_TRUE(sawChange) << text;

  // The token ages out like a signature.
  servers.files().setClock([] { return kNow + 1000; });
  EXPECT_EQ(get(port(), url.substr(prefix.size())).status, 403);
}

}  // namespace
