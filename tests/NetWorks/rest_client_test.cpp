// The executor against the test portal: the queue's width, shared GET
// answers, client statuses, transport failures, cookies and TLS.
#include <filesystem>

#include "NetWorks/cookie_wrapper.h"
#include "NetWorks/http/http_queue.h"
#include "NetWorks/portal_api.h"
#include "network_test_support.h"
#include "platform/deployment_settings.h"
#include "portal-server/portal_server.h"

namespace {

using portalserver::Behavior;
using portalserver::PortalServer;

// A descriptor whose method, keyword and time-out a test chooses.
class TestApi : public ServerQZApi {
 public:
  TestApi(int access, std::string keyword, double timeout = 60)
      : access_(access), keyword_(std::move(keyword)), timeout_(timeout) {}
  int32_t accessType() const override { return access_; }
  int32_t cookieType() const override { return 0; }
  int32_t tag() const override { return 1; }
  std::string serverKeyWord() const override { return keyword_; }
  double timeout() const override { return timeout_; }

 private:
  int access_;
  std::string keyword_;
  double timeout_;
};

class RestClient : public nettest::NetworkTest {
 protected:
  void SetUp() override {
    NetworkTest::SetUp();
    ASSERT_GT(server_.start(), 0);
    pointPortalAt(server_.baseUrl());
  }
  void TearDown() override {
    server_.release();
    NetworkTest::TearDown();
    networks::HttpQueue::shared().setCaInfo("");
    networks::HttpQueue::shared().clearCookies();
  }
  void pointPortalAt(const std::string& base, const std::string& httpsBase = "") {
    networks::PortalHosts h = nettest::testHosts();
    h.production = base + "/tormi3v";
    h.productionHttps = (httpsBase.empty() ? base : httpsBase) + "/tormi3v";
    ServerQZInfo::sharedInstance().setHosts(h);
  }
  std::shared_ptr<TestApi> send(const std::shared_ptr<nettest::RecordingDelegate>& d, int access,
                                const std::string& keyword, const std::string& value = "1",
                                double timeout = 60) {
    auto api = ServerApi::initWithDelegate<TestApi>(d, access, keyword, timeout);
    api->setParam("k", value);
    QZRestClient::execute(api);
    return api;
  }
  bool pumpCalls(const std::vector<std::shared_ptr<nettest::RecordingDelegate>>& ds) {
    return pumpUntil([&] {
      for (const auto& d : ds) {
        if (d->calls == 0) return false;
      }
      return true;
    });
  }

  PortalServer server_;
};

TEST_F(RestClient, AtMostTwoRequestsRunAtOnce) {
  server_.hold();
  std::vector<std::shared_ptr<nettest::RecordingDelegate>> ds;
  for (int i = 0; i < 4; ++i) {
    ds.push_back(std::make_shared<nettest::RecordingDelegate>());
    send(ds.back(), 0, "width.html", std::to_string(i));
  }
  ASSERT_TRUE(server_.waitForArrivals(2));
  EXPECT_FALSE(server_.waitForArrivals(3, 150));  // the third waits in the queue
  EXPECT_EQ(server_.inFlight(), 2);
  server_.release();
  ASSERT_TRUE(pumpCalls(ds));
  EXPECT_EQ(server_.maxInFlight(), 2);
  EXPECT_EQ(server_.requests().size(), 4u);
  for (const auto& d : ds) EXPECT_EQ(d->successes.size(), 1u);
  EXPECT_TRUE(QZRestClient::sharedInstance().allApis.empty());
}

TEST_F(RestClient, ADescriptorOfAnUnknownKindIsNotKeptRunning) {
  auto d = std::make_shared<nettest::RecordingDelegate>();
  send(d, 7, "width.html");
  EXPECT_TRUE(QZRestClient::sharedInstance().allApis.empty());
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(RestClient, IdenticalGetsShareOneAnswerButAPostGetsItsOwn) {
  server_.setBehavior("same.html", Behavior::make(Behavior::Kind::Echo));
  auto a = std::make_shared<nettest::RecordingDelegate>(), b = std::make_shared<nettest::RecordingDelegate>(),
       post = std::make_shared<nettest::RecordingDelegate>(), other = std::make_shared<nettest::RecordingDelegate>();
  auto apiA = send(a, 0, "same.html");
  auto apiB = send(b, 0, "same.html");
  auto apiPost = send(post, 1, "same.html");
  auto apiOther = send(other, 0, "same.html", "2");
  ASSERT_EQ(apiA->fullUrl(), apiPost->fullUrl());
  ASSERT_TRUE(pumpCalls({a, b, post, other}));
  pumpUntil([] { return QZRestClient::sharedInstance().allApis.empty(); });
  ASSERT_EQ(a->successes.size(), 1u);
  ASSERT_EQ(b->successes.size(), 1u);
  EXPECT_EQ(a->successes[0].dic->at("seq"), b->successes[0].dic->at("seq"));
  ASSERT_EQ(post->successes.size(), 1u);
  EXPECT_EQ(post->successes[0].dic->at("method"), "POST");
  ASSERT_EQ(other->successes.size(), 1u);
  EXPECT_NE(other->successes[0].dic->at("seq"), a->successes[0].dic->at("seq"));
  for (const auto& d : {a, b, post, other}) EXPECT_EQ(d->calls, 1);
  EXPECT_TRUE(QZRestClient::sharedInstance().allApis.empty());
}

TEST_F(RestClient, UnusableBodiesBecomeClientStatuses) {
  struct Case {
    Behavior::Kind kind;
    int access;
    int status;
    const char* msg;
  } cases[] = {{Behavior::Kind::Empty, 0, 7002, "服务器无数据"},
               {Behavior::Kind::NotJson, 0, 7001, "服务器数据不正确"},
               {Behavior::Kind::Array, 0, 7003, "服务器数据不正确"},
               {Behavior::Kind::NotJson, 1, 7001, "服务器数据不正确"},
               {Behavior::Kind::Empty, 1, 7002, "服务器无数据"}};
  for (const Case& c : cases) {
    server_.clearBehaviors();
    server_.setBehavior("bad.html", Behavior::make(c.kind));
    auto d = std::make_shared<nettest::RecordingDelegate>();
    send(d, c.access, "bad.html", "secret-pw");
    ASSERT_TRUE(pumpCalls({d}));
    ASSERT_EQ(d->failures.size(), 1u) << c.status;
    EXPECT_EQ(d->failures[0].status, c.status);
    EXPECT_EQ(d->failures[0].msg, c.msg);
    const std::string extra = d->failures[0].dic->at("extramsg").get<std::string>();
    EXPECT_NE(extra.find("bad.html"), std::string::npos);
    // A query carries its values in the address; a form's fields stay out of it.
    EXPECT_EQ(extra.find("secret-pw") != std::string::npos, c.access == 0) << extra;
  }
  server_.setBehavior("nostatus.html", Behavior::make(Behavior::Kind::Json, {{"list", nlohmann::json::array()}}));
  server_.setBehavior("refused.html", Behavior::make(Behavior::Kind::Json, {{"status", "5"}, {"msg", "没有权限"}}));
  auto ok = std::make_shared<nettest::RecordingDelegate>(), no = std::make_shared<nettest::RecordingDelegate>();
  send(ok, 1, "nostatus.html");
  send(no, 1, "refused.html");
  ASSERT_TRUE(pumpCalls({ok, no}));
  ASSERT_EQ(ok->successes.size(), 1u);
  EXPECT_EQ(ok->successes[0].status, 0);
  ASSERT_EQ(no->failures.size(), 1u);
  EXPECT_EQ(no->failures[0].status, 5);
  EXPECT_EQ(no->failures[0].msg, "没有权限");
}

// An answer nested deeper than any the server gives is not read as JSON: a
// few hundred kilobytes of brackets become status 7001 instead of a value
// whose copy or message text would overflow the stack.
TEST_F(RestClient, AnAnswerNestedBeyondReasonIsNotJson) {
  struct Case {
    const char* keyword;
    std::string body;
    int status;
  } cases[] = {
      {"deep.html", "{\"status\":1,\"msg\":" + std::string(200000, '[') + std::string(200000, ']') + "}", 7001},
      {"fine.html", "{\"status\":0,\"list\":" + std::string(500, '[') + std::string(500, ']') + "}", 0},
  };
  for (const Case& c : cases) {
    server_.setFile(std::string("/tormi3v/m/") + c.keyword, c.body);
    auto d = std::make_shared<nettest::RecordingDelegate>();
    send(d, 0, c.keyword);
    ASSERT_TRUE(pumpCalls({d}));
    if (c.status == 0) {
      ASSERT_EQ(d->successes.size(), 1u) << c.keyword;
    } else {
      ASSERT_EQ(d->failures.size(), 1u) << c.keyword;
      EXPECT_EQ(d->failures[0].status, c.status);
      EXPECT_EQ(d->failures[0].msg, "服务器数据不正确");
    }
  }
}

TEST_F(RestClient, TimeOutRefusalAndDroppedConnection) {
  server_.setBehavior("slow.html", Behavior::make(Behavior::Kind::Fixture, {}, 3000));
  server_.setBehavior("drop.html", Behavior::make(Behavior::Kind::Drop));
  auto slow = std::make_shared<nettest::RecordingDelegate>(), drop = std::make_shared<nettest::RecordingDelegate>();
  auto slowApi = send(slow, 0, "slow.html", "1", 0.3);
  send(drop, 0, "drop.html");
  ASSERT_TRUE(pumpCalls({slow, drop}));
  ASSERT_EQ(slow->errors.size(), 1u);
  EXPECT_EQ(slow->errors[0].code, networks::kRequestTimedOutErrorType);
  EXPECT_EQ(slowApi->sr->dic->at("msg"), "网络超时");
  ASSERT_EQ(drop->errors.size(), 1u);
  EXPECT_EQ(drop->errors[0].code, networks::kConnectionFailureErrorType);

  PortalServer gone;
  const int port = gone.start();
  gone.stop();
  pointPortalAt("http://127.0.0.1:" + std::to_string(port));
  auto refused = std::make_shared<nettest::RecordingDelegate>();
  auto refusedApi = send(refused, 1, "reg.html");
  ASSERT_TRUE(pumpCalls({refused}));
  ASSERT_EQ(refused->errors.size(), 1u);
  EXPECT_EQ(refused->errors[0].code, networks::kConnectionFailureErrorType);
  EXPECT_EQ(refusedApi->sr->dic->at("msg"), "请检查网络");
}

class ProgressDelegate : public nettest::RecordingDelegate {
 public:
  void serverAPI_DownLoadSongProcess(float p) override { progress.push_back(p); }
  std::vector<float> progress;
};

TEST_F(RestClient, DownloadsSucceedWithTheRawBytesAndProgress) {
  std::string big(200000, 'z');
  server_.setBehavior("file.bin", Behavior::make(Behavior::Kind::Json, big));
  auto d = std::make_shared<ProgressDelegate>();
  send(d, 2, "file.bin");
  ASSERT_TRUE(pumpCalls({d}));
  ASSERT_EQ(d->successes.size(), 1u);  // a download succeeds whatever its body says
  const auto& bytes = d->successes[0].dic->at("responsedata").get_binary();
  EXPECT_EQ(bytes.size(), big.size() + 2);  // the JSON text of the string
  ASSERT_FALSE(d->progress.empty());
  EXPECT_FLOAT_EQ(d->progress.back(), 1.0f);
}

// A server configuration with a download cache folder.
class CachingInfo : public ServerInfo {
 public:
  explicit CachingInfo(std::string folder) : folder_(std::move(folder)) {}
  std::string webServerName(int32_t tag) override {
    return ServerQZInfo::sharedInstance().webServerName(tag);
  }
  std::string cachePath() override { return folder_; }

 private:
  std::string folder_;
};

class CachedDownloadApi : public TestApi {
 public:
  explicit CachedDownloadApi(ServerInfo* info) : TestApi(2, "cached.bin"), info_(info) {}
  ServerInfo* serverInfo() const override { return info_; }

 private:
  ServerInfo* info_;
};

TEST_F(RestClient, DownloadCacheLoadsOnlyWhatIsNotCachedYet) {
  CachingInfo info((home_ / "dlcache").string());
  server_.setBehavior("cached.bin", Behavior::make(Behavior::Kind::Echo));
  auto download = [&](bool useCache) {
    auto d = std::make_shared<ProgressDelegate>();
    auto api = ServerApi::initWithDelegate<CachedDownloadApi>(d, &info);
    api->setParam("k", std::string("v"));
    api->useCache = useCache;
    QZRestClient::execute(api);
    EXPECT_TRUE(pumpCalls({d}));
    EXPECT_EQ(d->successes.size(), 1u);
    return d->successes.empty() ? nlohmann::json() : d->successes[0].dic->at("seq");
  };
  const auto first = download(true);
  EXPECT_EQ(download(true), first);  // from the cache, no second request
  EXPECT_EQ(server_.requests().size(), 1u);
  EXPECT_NE(download(false), first);  // a descriptor that refuses the cache goes out
  EXPECT_EQ(server_.requests().size(), 2u);
  EXPECT_TRUE(QZRestClient::sharedInstance().allApis.empty());
}

TEST_F(RestClient, CancelledRequestEndsSilently) {
  server_.hold();
  auto d = std::make_shared<nettest::RecordingDelegate>();
  auto api = send(d, 0, "held.html");
  ASSERT_TRUE(server_.waitForArrivals(1));
  api->cancelRequest();
  server_.release();
  ASSERT_TRUE(pumpUntil([] { return QZRestClient::sharedInstance().allApis.empty(); }));
  EXPECT_EQ(d->calls, 0);
}

// An answer parsed by another HTTP client goes the road of any answer; its
// failure that of any failure, a cancel silently.
TEST_F(RestClient, AnAnswerParsedElsewhereIsReadLikeAnyOther) {
  auto d = std::make_shared<nettest::RecordingDelegate>();
  auto api = PortalApi::make("ServerNewsListApi", d);
  api->setParamList("setParamListWithEmployeeId:", {"e1"});
  api->handle->requestFinishedWithObject({{"status", 0}, {"data", {"a\nb"}}});
  ASSERT_EQ(d->successes.size(), 1u);
  EXPECT_EQ(d->successes[0].dic.value()["data"][0], "a\nb");  // written escaped: nothing to remove
  api->handle->requestFinishedWithObject({{"status", 3}, {"msg", "拒绝"}});
  ASSERT_EQ(d->failures.size(), 1u);
  EXPECT_EQ(d->failures[0].msg, "拒绝");
  api->handle->requestFinishedWithObject(nlohmann::json::array({1}));
  ASSERT_EQ(d->failures.size(), 2u);
  EXPECT_EQ(d->failures[1].status, kServerStatusNotObject);
  api->handle->requestFailedWithError({networks::kRequestCancelledErrorType, "cancelled"});
  EXPECT_TRUE(d->errors.empty());
  api->handle->requestFailedWithError({networks::kRequestTimedOutErrorType, "timed out"});
  ASSERT_EQ(d->errors.size(), 1u);
  EXPECT_EQ(d->errors[0].code, networks::kRequestTimedOutErrorType);
  EXPECT_EQ(api->sr->dic.value()["msg"], "网络超时");
}

TEST_F(RestClient, FormsAndMultipartUploads) {
  testsupport::writeFile(home_ / "doc.zip", "PK-zip-bytes");
  auto d = std::make_shared<nettest::RecordingDelegate>(), up = std::make_shared<nettest::RecordingDelegate>();
  auto feedback = PortalApi::make("ServerFeedBackApi", d);
  feedback->setParamList("setParamListWithUserid:email:content:", {"u1", "a@b.c", "内容 & more"});
  QZRestClient::execute(feedback);
  auto upload = PortalApi::make("REZAServerUploadDocumentApi", up);
  upload->setParamList(
      "setParamListWithUserId:UserChineseName:FileDocumentID:Title:Content:PossessorType:DocumentDic:",
      {"c1", "张三", "f1", "t", "c", "1", networks::FileParam{(home_ / "doc.zip").string(), "../../etc/doc.zip"}});
  QZRestClient::execute(upload);
  ASSERT_TRUE(pumpCalls({d, up}));
  auto records = server_.requests();
  ASSERT_EQ(records.size(), 2u);
  for (const auto& r : records) {
    EXPECT_EQ(r.method, "POST");
    if (r.path == "/tormi3v/h/addfeedback.html") {
      EXPECT_EQ(r.params.find("content")->second, "内容 & more");
      EXPECT_EQ(r.params.find("appname")->second, "quendal");
      EXPECT_NE(r.headers.find("content-type")->second.find("application/x-www-form-urlencoded"),
                std::string::npos);
    } else {
      EXPECT_EQ(r.path, "/tormi3v/m/m/addShareDocument.do");
      EXPECT_EQ(r.files.at("document"), "_.._etc_doc.zip");
      EXPECT_EQ(r.fileContents.at("document"), "PK-zip-bytes");
      EXPECT_EQ(r.params.find("sharername")->second, "张三");
    }
  }
}

TEST_F(RestClient, LoginCookiesSplitTheLongTokenAndServerCookiesComeBack) {
  std::string token;
  for (int i = 0; i < 1025; ++i) token += static_cast<char>('a' + i % 26);
  context_->cookies() = nlohmann::json::array(
      {{{"AuthUser_LoginId", ""}, {"AuthUser_AuthToken", token}, {"name", "张 三;x"}}});
  server_.setBehavior("newslist.html", Behavior::make(Behavior::Kind::Fixture, {}, 0, {"sid=server-1; Path=/"}));
  auto d = std::make_shared<nettest::RecordingDelegate>();
  auto news = PortalApi::make("ServerNewsListApi", d);
  news->setParamList("setParamListWithEmployeeId:", {"e1"});
  QZRestClient::execute(news);
  ASSERT_TRUE(pumpCalls({d}));
  auto d2 = std::make_shared<nettest::RecordingDelegate>();
  send(d2, 0, "next.html");  // cookie type 0: no login cookies, but the server's own
  ASSERT_TRUE(pumpCalls({d2}));

  auto records = server_.requests();
  ASSERT_EQ(records.size(), 2u);
  const auto& c = records[0].cookies;
  ASSERT_EQ(c.count("AuthUser_AuthToken"), 1u);
  EXPECT_EQ(c.at("AuthUser_AuthToken").size(), 341u);
  EXPECT_EQ(c.at("AuthUser_AuthToken2").size(), 341u);
  EXPECT_EQ(c.at("AuthUser_AuthToken3").size(), 343u);
  EXPECT_EQ(c.at("AuthUser_AuthToken") + c.at("AuthUser_AuthToken2") + c.at("AuthUser_AuthToken3"), token);
  EXPECT_EQ(c.at("AuthUser_LoginId"), "zhangsan");
  // (the test server decodes header values, so the encoded form is checked below)
  auto built = CookieWrapper::sharedInstance().cookiesForUrl(context_->cookies()[0], server_.baseUrl());
  ASSERT_EQ(built.size(), 5u);
  EXPECT_EQ(built.back().name, "name");
  EXPECT_EQ(built.back().value, "%E5%BC%A0%20%E4%B8%89%3Bx");
  EXPECT_EQ(context_->cookies()[0]["AuthUser_LoginId"], "zhangsan");
  const auto& c2 = records[1].cookies;
  EXPECT_EQ(c2.count("AuthUser_AuthToken"), 0u);
  EXPECT_EQ(c2.at("sid"), "server-1");
}

TEST_F(RestClient, NoLoginCookiesWithoutALoginOrOffThePortalsHosts) {
  auto d = std::make_shared<nettest::RecordingDelegate>();
  auto news = PortalApi::make("ServerNewsListApi", d);
  news->setParamList("setParamListWithEmployeeId:", {"e1"});
  QZRestClient::execute(news);
  ASSERT_TRUE(pumpCalls({d}));
  EXPECT_TRUE(server_.requests()[0].cookies.empty());

  nlohmann::json record = {{"AuthUser_LoginId", "zs"}, {"AuthUser_AuthToken", std::string(1024, 't')}};
  CookieWrapper& w = CookieWrapper::sharedInstance();
  ServerQZInfo::sharedInstance().setHosts(nettest::testHosts());
  struct Case {
    const char* url;
    size_t cookies;
    const char* domain;
  } cases[] = {
      {"http://portal.tormi.example/tormi3v/x", 2, ".tormi.example"},
      {"https://a.b.tormi.example/page", 2, ".tormi.example"},
      {"http://tormi.example/", 2, ".tormi.example"},
      {"http://oa.intranet.example/tormi3v/x", 2, "oa.intranet.example"},
      {"http://evil-tormi.example/", 0, ""},
      {"http://tormi.example.evil.com/", 0, ""},
      {"http://elsewhere.com/?u=portal.tormi.example", 0, ""},
      {"", 0, ""},
  };
  for (const Case& c : cases) {
    auto cookies = w.cookiesForUrl(record, c.url);
    EXPECT_EQ(cookies.size(), c.cookies) << c.url;  // a 1024-character token stays whole
    for (const auto& cookie : cookies) {
      EXPECT_EQ(cookie.domain, c.domain);
      EXPECT_EQ(cookie.path, "/");
    }
  }
  nlohmann::json notADictionary = nlohmann::json::array();
  EXPECT_TRUE(w.cookiesForUrl(notADictionary, "http://portal.tormi.example/").empty());
  EXPECT_EQ(w.getDeminWithHost("x.tormi.example"), ".tormi.example");
  EXPECT_EQ(w.getDeminWithHost("xtormi.example"), "xtormi.example");
}

// Only a key that is a cookie name becomes a cookie: one with a separator, a
// blank or a line break would split the Cookie header or add request lines.
TEST_F(RestClient, ARecordKeyThatIsNoCookieNameMakesNoCookie) {
  ServerQZInfo::sharedInstance().setHosts(nettest::testHosts());
  struct Case {
    const char* key;
    bool made;
  } cases[] = {{"sid", true},          {"AuthUser_Site-2.x", true}, {"a;b", false}, {"a=b", false},
               {"a b", false},         {"a\r\nX-Injected: 1", false}, {"", false},    {"名字", false},
               {"a\"b", false},        {"a,b", false}};
  for (const Case& c : cases) {
    nlohmann::json record = {{"AuthUser_LoginId", "zs"}, {c.key, "v"}};
    auto cookies = CookieWrapper::sharedInstance().cookiesForUrl(record, "http://portal.tormi.example/x");
    bool found = false;
    for (const auto& cookie : cookies) found = found || cookie.name == c.key;
    EXPECT_EQ(found, c.made) << c.key;
    EXPECT_EQ(cookies.size(), c.made ? 2u : 1u) << c.key;  // the login name's cookie stays
  }
}

// The login cookies go along a redirect that stays at the portal's own
// address and are left behind at the first hop that leaves it, for the rest
// of the way too.
TEST_F(RestClient, LoginCookiesNeverFollowARedirectToAnotherAddress) {
  PortalServer elsewhere;
  ASSERT_GT(elsewhere.start(), 0);
  elsewhere.setBehavior("", Behavior::make(Behavior::Kind::Echo));
  auto redirect = [](const std::string& to) {
    Behavior b = Behavior::make(Behavior::Kind::Empty);
    b.httpStatus = 302;
    b.location = to;
    return b;
  };
  struct Case {
    const char* name;
    std::vector<std::string> homeHops;  // keywords answered with a redirect, in turn
    bool thenElsewhere;
    size_t homeRequests, elsewhereRequests;
  } cases[] = {
      {"stays home", {"newslist.html", "moved.html"}, false, 3, 0},
      {"leaves after a home hop", {"newslist.html", "moved.html"}, true, 2, 2},
      {"leaves at once", {"newslist.html"}, true, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server_.clearBehaviors();
    server_.clearRecords();
    elsewhere.clearRecords();
    elsewhere.setBehavior("", Behavior::make(Behavior::Kind::Echo));
    elsewhere.setBehavior("landing.html", redirect(elsewhere.baseUrl() + "/final.html"));
    for (size_t i = 0; i < c.homeHops.size(); ++i) {
      const bool last = i + 1 == c.homeHops.size();
      const std::string to = last ? (c.thenElsewhere ? elsewhere.baseUrl() + "/landing.html"
                                                     : server_.baseUrl() + "/tormi3v/arrived.html")
                                  : server_.baseUrl() + "/tormi3v/" + c.homeHops[i + 1];
      server_.setBehavior(c.homeHops[i], redirect(to));
    }
    server_.setBehavior("arrived.html", Behavior::make(Behavior::Kind::Echo));
    context_->cookies() = nlohmann::json::array({{{"AuthUser_LoginId", "zs"}, {"AuthUser_AuthToken", "secret"}}});
    auto d = std::make_shared<nettest::RecordingDelegate>();
    auto news = PortalApi::make("ServerNewsListApi", d);
    news->setParamList("setParamListWithEmployeeId:", {"e1"});
    QZRestClient::execute(news);
    ASSERT_TRUE(pumpCalls({d}));
    EXPECT_EQ(d->successes.size(), 1u);  // the last hop's answer is the answer

    const auto home = server_.requests();
    ASSERT_EQ(home.size(), c.homeRequests);
    for (const auto& r : home) EXPECT_EQ(r.cookies.count("AuthUser_AuthToken"), 1u) << r.path;
    const auto away = elsewhere.requests();
    ASSERT_EQ(away.size(), c.elsewhereRequests);
    for (const auto& r : away) {
      EXPECT_EQ(r.cookies.count("AuthUser_AuthToken"), 0u) << r.path;
      EXPECT_EQ(r.cookies.count("AuthUser_LoginId"), 0u) << r.path;
    }
  }
}

class Tls : public RestClient {
 protected:
  static void SetUpTestSuite() {
    folder_ = new testsupport::TempDir();
    certs_ = portalserver::makeTestCertificates(folder_->str());
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  std::shared_ptr<nettest::RecordingDelegate> login(PortalServer& tls) {
    pointPortalAt(server_.baseUrl(), tls.baseUrl());
    auto d = std::make_shared<nettest::RecordingDelegate>();
    auto api = PortalApi::make("REZAServerMobileLoginApi", d);
    api->setParamList("setParamListWithUserName:Password:", {"zs", "pw"});
    EXPECT_EQ(api->fullUrlPrefix().rfind("https://localhost:", 0), 0u);
    QZRestClient::execute(api);
    EXPECT_TRUE(pumpCalls({d}));
    return d;
  }
  static testsupport::TempDir* folder_;
  static std::optional<portalserver::TestCertificates> certs_;
};
testsupport::TempDir* Tls::folder_ = nullptr;
std::optional<portalserver::TestCertificates> Tls::certs_;

TEST_F(Tls, TestCaIsAcceptedAndAStrangersCertificateRefused) {
  ASSERT_TRUE(certs_);
  networks::HttpQueue::shared().setCaInfo(certs_->caCert);
  PortalServer good({true, certs_->serverCert, certs_->serverKey});
  ASSERT_GT(good.start(), 0);
  auto ok = login(good);
  ASSERT_EQ(ok->successes.size(), 1u);
  EXPECT_EQ(ok->successes[0].dic->at("userId"), "10001");
  EXPECT_TRUE(good.requests().at(0).tls);
  EXPECT_EQ(good.requests().at(0).params.find("password")->second, "pw");

  PortalServer stranger({true, certs_->strangerCert, certs_->strangerKey});
  ASSERT_GT(stranger.start(), 0);
  auto refused = login(stranger);
  ASSERT_EQ(refused->errors.size(), 1u);
  EXPECT_EQ(refused->errors[0].code, networks::kConnectionFailureErrorType);

  networks::HttpQueue::shared().setCaInfo("");  // only the system's anchors: the test CA is unknown
  auto unknown = login(good);
  ASSERT_EQ(unknown->errors.size(), 1u);
  EXPECT_TRUE(stranger.requests().empty());
}

// The demo road: the deployment names the https base of the login and the
// CA of the test portal; the login goes to the TLS twin, the rest stays plain.
TEST_F(Tls, DemoLoginRunsOverTheDeploymentsHttpsBase) {
  ASSERT_TRUE(certs_);
  PortalServer secure({true, certs_->serverCert, certs_->serverKey});
  ASSERT_GT(secure.start(), 0);
  std::string error;
  auto settings = platform::DeploymentSettings::fromJson(
      {{"portal_base_urls", {{"production", server_.baseUrl()}}},
       {"portal_https_base_url", secure.baseUrl()},
       {"portal_ca_file", certs_->caCert},
       {"portal_cookie_domain", "tormi.example"}},
      &error);
  ASSERT_TRUE(settings) << error;
  const platform::DeploymentSettings previous = platform::DeploymentSettings::current();
  platform::DeploymentSettings::setCurrent(*settings);
  ServerQZInfo::sharedInstance().setHosts(networks::PortalHosts::fromDeploymentSettings());
  networks::HttpQueue::shared().setCaInfo(platform::DeploymentSettings::current().string("portal_ca_file"));
  platform::DeploymentSettings::setCurrent(previous);

  auto login = std::make_shared<nettest::RecordingDelegate>();
  auto api = PortalApi::make("REZAServerMobileLoginApi", login);
  api->setParamList("setParamListWithUserName:Password:", {"zhangsan", "pw"});
  QZRestClient::execute(api);
  auto plain = std::make_shared<nettest::RecordingDelegate>();
  send(plain, 0, "userinfo.html");
  ASSERT_TRUE(pumpCalls({login, plain}));
  ASSERT_EQ(login->successes.size(), 1u);
  EXPECT_EQ(login->successes[0].dic->at("AuthUser_LoginId"), "zhangsan");
  ASSERT_EQ(secure.requests().size(), 1u);
  EXPECT_TRUE(secure.requests()[0].tls);
  EXPECT_EQ(plain->successes.size(), 1u);
  EXPECT_EQ(server_.requests().size(), 1u);
}

}  // namespace
