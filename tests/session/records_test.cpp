// Result texts, the state monitor and the file-service URLs.
#include "session/conn_result.h"
#include "session_fixture.h"
#include "store/records/server_config.h"
#include "util/digest.h"

namespace sessiontest {
namespace {

// Conversions that turn codes, states and settings into text are compared with expected strings:
// binary digits, the message for a login result, the tip for a connection state and the
// file-service URLs. Except for the digits, the tests run on the session fixture, because they
// read process-wide objects such as StatusMonitor and ServerConfig and the connection c. Values
// written to c or to the configuration are read back through those objects, so within a test the
// order of writes and checks matters.
TEST(ConnText, ToBinaryWritesTheDigitsMostSignificantFirst) {
  struct Case {
    int32_t value;
    std::string digits;
  };
  // Zero must give one digit, not an empty string, and INT32_MAX gives 31 ones with no leading
  // zero for the sign bit.
  for (const Case& k : {Case{0, "0"}, Case{1, "1"}, Case{6, "110"}, Case{INT32_MAX, std::string(31, '1')}}) {
    EXPECT_EQ(conn::toBinary(k.value), k.digits) << k.value;
  }
}

TEST_F(SessionE2E, ResultTextsByCode) {
  const std::string server = "text of the server";
  struct Case {
    int code;
    std::string text;
    std::string expected;
  };
  // The first five codes have a text of their own that wins over the server's. Code 7 has none and
  // passes the server's text on; code 0 with an empty server text falls back to the general error.
  const Case cases[] = {
      {4, server, StringUtil::getLocalizableString("connResult_invalidUser")},
      {1, server, StringUtil::getLocalizableString("connResult_noLogin")},
      {3, server, StringUtil::getLocalizableString("connResult_invalidPasswd")},
      {5, server, StringUtil::getLocalizableString("connResult_reqtimeout")},
      {12, server, StringUtil::getLocalizableString("connResult_forbiddenUser")},
      {7, server, server},
      {0, "", StringUtil::getLocalizableString("connResult_unkonwmError")},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(ConnResult(k.code, k.text).getResultMsg(), k.expected) << k.code;
    // rfind with position 0 matches at the start only, so this fails when the lookup hands back
    // the key itself in place of a text.
    EXPECT_NE(k.expected.rfind("connResult_", 0), 0u) << "no text for " << k.code;
  }
  // Both the code and the server's own text must survive the JSON round trip, not the localized
  // message.
  const ConnResult back = ConnResult::fromJson(ConnResult(3, "x").toJson());
  EXPECT_EQ(back.resultCode(), 3);
  EXPECT_EQ(back.serverRetMsg(), "x");
}

TEST_F(SessionE2E, MonitorMirrorsEveryWriteAndTipsFollowTheState) {
  int notified = 0;
  StatusMonitor::getStatusMonitor().addObserver("connStatus", [&](const std::string&) { ++notified; });
  c->setConnStatus(1);
  c->setConnStatus(1);
  // The second write repeats the value 1 and still notifies: observers hear of writes, not of
  // changes.
  EXPECT_EQ(notified, 2);
  EXPECT_EQ(StatusMonitor::getStatusMonitor().connStatus(), 1);
  c->setDownloadOrgTips("downloading 40%");
  EXPECT_EQ(StatusMonitor::getStatusMonitor().downloadOrgTips(), "downloading 40%");
  // State 2 shows the download text set just above, and a state without a text, such as 7, gives
  // an empty tip.
  const std::pair<int, std::string> tips[] = {
      {0, StringUtil::getLocalizableString("contact_noConnecting")},
      {1, StringUtil::getLocalizableString("contact_connecting")},
      {2, "downloading 40%"},
      {3, StringUtil::getLocalizableString("contact_loading")},
      {4, StringUtil::getLocalizableString("main_chats")},
      {7, ""}};
  for (const auto& [state, text] : tips) {
    c->setConnStatus(state);
    EXPECT_EQ(c->getTips(), text) << state;
    EXPECT_EQ(StatusMonitor::getStatusMonitor().getTips(), text) << state;
  }
  // Equal department stamps lead to state 3. Moving empDeptUpdateTime alone to 6 is then enough
  // for state 2, the one that shows the download tip.
  c->deptUpdateTime = 5;
  c->oldDeptUpdateTime = 5;
  c->setCurConnStatus();
  EXPECT_EQ(c->connStatus(), 3);
  c->empDeptUpdateTime = 6;
  c->setCurConnStatus();
  EXPECT_EQ(c->connStatus(), 2);
}

TEST_F(SessionE2E, FileServiceUrls) {
  {
    // The lock ends with this block, before the URL getters run; a getter that takes this
    // non-recursive mutex itself would otherwise block.
    std::lock_guard<std::mutex> lock(ServerConfig::shareServerConfigMutex());
    auto& config = ServerConfig::shareServerConfig();
    config.fileServer = "files.example";
    config.fileServerPort = 8080;
    config.fileServerUrl = "/im/";
  }
  EXPECT_EQ(ServerConfig::getAudioFileUploadUrl(), "http://files.example:8080/im/fileupload");
  // The picture URLs start at the server's root, while the others carry the configured "/im/"
  // path.
  EXPECT_EQ(ServerConfig::getPicUploadUrl(), "http://files.example:8080/image/upload");
  EXPECT_EQ(ServerConfig::getSmallPicDownloadUrl(), "http://files.example:8080/image/download?type=1&key=");
  EXPECT_EQ(ServerConfig::getFileDownloadUrl(), "http://files.example:8080/im/FilesService/download/");
  EXPECT_EQ(ServerConfig::getOrgDbDownloadUrl(), "http://files.example:8080/im/download/Orvix_encrypt.zip");

  // Without a user: no portrait URLs.
  EXPECT_EQ(ServerConfig::getLogoUrlByEmpId("1002"), "");
  EXPECT_EQ(ServerConfig::getTormiLogoUploadUrlWithNewTimestamp(5), "");
  c->userId = "1001";
  // The check value covers the user's id followed by the other person's, here "1001" and "1002"
  // joined.
  EXPECT_EQ(ServerConfig::getBigLogoUrlByEmpId("1002"),
            "http://files.example:8080/im/FilesService/headdown?srcid=1001&type=0&rc=" +
                CRCUtil::getCrc8("10011002") + "&dstid=1002");
  // A CRC of 0 gives an empty check value; one below 16 a single digit.
  std::string zero, small;
  // The check value has only 256 possible results, so trying ids in turn finds one of each wanted
  // kind; the asserts below report it if the range should ever be too short.
  for (int id = 1; id < 5000 && (zero.empty() || small.empty()); ++id) {
    const std::string text = "1001" + std::to_string(id);
    const unsigned char crc = util::crc8(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    if (crc == 0 && zero.empty()) zero = std::to_string(id);
    if (crc > 0 && crc < 16 && small.empty()) small = std::to_string(id);
  }
  ASSERT_FALSE(zero.empty());
  ASSERT_FALSE(small.empty());
  EXPECT_NE(ServerConfig::getLogoUrlByEmpId(zero).find("&rc=&dstid=" + zero), std::string::npos);
  const std::string url = ServerConfig::getLogoUrlByEmpId(small);
  // Cuts out what lies between "&rc=", four characters long, and "&dstid".
  const auto rc = url.substr(url.find("&rc=") + 4, url.find("&dstid") - url.find("&rc=") - 4);
  EXPECT_EQ(rc.size(), 1u);
  // For the upload the check value covers the user's id and the timestamp: "1001" and "42" joined.
  EXPECT_EQ(ServerConfig::getTormiLogoUploadUrlWithNewTimestamp(42),
            "http://files.example:8080/im/FilesService/headupload?userid=1001&t=42&rc=" +
                CRCUtil::getCrc8("100142"));
}

}  // namespace
}  // namespace sessiontest
