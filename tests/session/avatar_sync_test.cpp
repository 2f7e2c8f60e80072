// Avatar changes and the portal's avatar by account against the test IM
// server and its file service.
#include "imserver/commands.h"
#include "platform/atomic_file.h"
#include "session/avatars/emp_logo_conn.h"
#include "session/login_chain.h"
#include "session_fixture.h"
#include "store/conv/orvix_dao.h"
#include "util/image_codec.h"

namespace sessiontest {
namespace {

// Every pixel has the same colour, so reading any one of them later tells which picture a file
// holds.
util::Image solid(unsigned char r, unsigned char g, unsigned char b) {
  util::Image img;
  img.width = 8;
  img.height = 8;
  for (int i = 0; i < 64; ++i) img.rgb.insert(img.rgb.end(), {r, g, b});
  return img;
}

// JPEG loses a little even at full quality, so the tests compare red levels with ranges, never
// with the exact value put in.
std::string jpegOf(const util::Image& img) { return util::encodeJpeg(img, 1.0); }

// The red level of the avatar file on the device, -1 when there is none.
int redOf(const std::string& empId) {
  // Reads only the first pixel. A file that cannot be loaded gives -1 just as a missing one does.
  auto img = util::loadImageFile(StringUtil::getLogoFilePathByAndLogo(empId, "0"));
  return img && !img->rgb.empty() ? img->rgb[0] : -1;
}

// Sends the client's file service to the test server and collects the paths that portrait
// notifications carry. The portraits list is shared with the observer and guarded by seen_mutex.
class AvatarSync : public SessionE2E {
 protected:
  void SetUp() override {
    SessionE2E::SetUp();
    // Keeps the login from fetching the own avatar, which would add to the request counts for 1001
    // that the tests compare.
    session::setLoginChainHooks(std::make_shared<QuietChain>());
    auto userDb = OrvixUser::getDatabase();
    // The stored configuration is read, changed and saved back, so that its other fields keep
    // their values.
    ServerConfig config = userDb->getServerConfig();
    config.fileServer = "127.0.0.1";
    config.fileServerPort = servers.files().port();
    config.fileServerUrl = "/";
    userDb->saveServerConfig(config);
    platform::NotificationCenter::defaultCenter().addObserver(this, "com_tormi_orvix_im_getportrait",
                                                              [this](const platform::Notification& n) {
                                                                std::lock_guard<std::mutex> lock(seen_mutex);
                                                                portraits.push_back(n.userInfo.value("logo_path", "?"));
                                                              });
  }
  // Waits for the background downloads while serving the main run loop,
  // where their notifications are delivered.
  void waitForDownloads() {
    // The zero wait only asks whether the tasks are done. Blocking here would stop the main loop
    // that has to deliver their notifications.
    ASSERT_TRUE(pumpUntil([] { return util::BackgroundTasks::shared().waitUntilIdle(0ms); }))
        << "the avatar downloads did not end";
  }
  void TearDown() override {
    // The order matters: the downloads end while the observer and the session still exist, then
    // the observer goes, because its callback holds this fixture, and the store is closed last.
    waitForDownloads();
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    SessionE2E::TearDown();
    session::setLoginChainHooks(nullptr);
    OrvixDAO::getDatabase()->closeSqliteDatabase();
    OrvixDAO::getDatabase()->setLastUserId("");
  }
  struct QuietChain : session::LoginChainHooks {
    void downloadOwnAvatar() override {}
  };
  // The update stamp stored for the own user, 0 when there is no row or no such column. The value
  // may come back as a number or as text, and both are read.
  int64_t storedStamp() {
    auto row = OrvixUser::getDatabase()->searchUserByUserid("1001");
    if (!row || !row->contains("emp_logo_updatetime")) return 0;
    const auto& v = (*row)["emp_logo_updatetime"];
    return v.is_number() ? v.get<int64_t>() : std::atoll(v.get<std::string>().c_str());
  }
  void putAvatarOnDevice(const std::string& empId, const util::Image& img) {
    std::filesystem::create_directories(StringUtil::newLogoPath());
    ASSERT_TRUE(platform::writeFileAtomically(StringUtil::getLogoFilePathByAndLogo(empId, "0"), jpegOf(img)));
  }
  std::vector<std::string> portraits;
};

TEST_F(AvatarSync, ChangedAvatarsOnTheDeviceAreFetchedOnceAndReplacedOnlyByAGoodPicture) {
  ASSERT_TRUE(loginToState4());
  putAvatarOnDevice("1002", solid(10, 10, 10));
  putAvatarOnDevice("1003", solid(20, 20, 20));
  servers.files().setAvatar(1002, jpegOf(solid(250, 0, 0)));
  servers.files().setAvatar(1003, "this is no picture");
  servers.files().setAvatar(1004, jpegOf(solid(250, 0, 0)));
  // Three pages, 1002 listed twice, the own user and one never shown.
  im().roaming().setAvatarChanges({1002, 1003, 1004, 1001, 1002}, 2);
  // A known old stamp and a newer one make the client ask for the changes. The five entries at two
  // a page come in three pages.
  c->oldEmpLogoUpdateTime = 3;
  c->newEmpLogoUpdateTime = 5;
  ASSERT_TRUE(EmpLogoConn::getConn()->syncEmpLogo());
  ASSERT_TRUE(pumpUntil([&] { return storedStamp() == 5; }));
  waitForDownloads();
  // One request brings all three pages; the client does not ask page by page.
  EXPECT_EQ(im().requests().count(imserver::cmd::kUserLogoList), 1u);
  EXPECT_EQ(EmpLogoConn::getConn()->empLogoPage, 3);
  EXPECT_EQ(servers.files().avatarRequests(1002), 1u);
  EXPECT_EQ(servers.files().avatarRequests(1003), 1u);
  // Nobody has a picture of 1004 on the device, so its change is skipped although the server could
  // serve one. The own user is skipped as well.
  EXPECT_EQ(servers.files().avatarRequests(1004), 0u);
  EXPECT_EQ(servers.files().avatarRequests(1001), 0u);
  EXPECT_GT(redOf("1002"), 200);
  EXPECT_LT(redOf("1003"), 40);  // the old picture stays
  // Above zero tells the old dark picture, at about 20, from the -1 of a missing file.
  EXPECT_GT(redOf("1003"), 0);
  EXPECT_EQ(redOf("1004"), -1);
  EXPECT_TRUE(EmpLogoConn::getConn()->isDownloadLogoFailEmp("1003"));
  EXPECT_FALSE(EmpLogoConn::getConn()->isDownloadLogoFailEmp("1002"));
}

TEST_F(AvatarSync, AFirstSyncOnlyStoresTheStampAndAPageThatDoesNotParseKeepsIt) {
  ASSERT_TRUE(loginToState4());
  // An old stamp of 0 means that nothing was synced before: the new stamp is stored at once, no
  // list is requested, and the call answers false.
  c->oldEmpLogoUpdateTime = 0;
  c->newEmpLogoUpdateTime = 9;
  EXPECT_FALSE(EmpLogoConn::getConn()->syncEmpLogo());
  EXPECT_EQ(storedStamp(), 9);
  EXPECT_EQ(im().requests().count(imserver::cmd::kUserLogoList), 0u);

  // A page whose record count disagrees with its area: nothing is stored.
  c->oldEmpLogoUpdateTime = 9;
  c->newEmpLogoUpdateTime = 12;
  // The server's own answer is held back, so that the page pushed below is the only one the client
  // gets.
  im().silence(imserver::cmd::kUserLogoList);
  ASSERT_TRUE(EmpLogoConn::getConn()->syncEmpLogo());
  ASSERT_TRUE(im().requests().waitFor(imserver::cmd::kUserLogoList, 2s));
  imserver::ByteWriter w;
  // The count says 3 records, but the area's length of 9 is 4 for the length text itself and 5 for
  // a single record, an id of four bytes and one flag.
  w.u16(0).u32(0).u16(0).u16(3).bytes(std::string("0009")).u32(1002).u8('1');
  ASSERT_TRUE(im().pushPacket(imserver::cmd::kUserLogoListAck, w.take(), imserver::kFrameAnswer));
  // The condition never holds, so the loop runs the full 200 ms and a wrongly stored stamp would
  // have time to appear.
  pumpUntil([] { return false; }, 200ms);
  EXPECT_EQ(storedStamp(), 9);
}

// An avatar page may use all of its 2,492-byte area, past the 1,904 bytes
// of the other directory pages: 400 records of 5 bytes read whole.
TEST_F(AvatarSync, APageUsingMoreThanTheOtherPagesAreaIsReadWhole) {
  ASSERT_TRUE(loginToState4());
  c->oldEmpLogoUpdateTime = 9;
  c->newEmpLogoUpdateTime = 12;
  im().silence(imserver::cmd::kUserLogoList);
  ASSERT_TRUE(EmpLogoConn::getConn()->syncEmpLogo());
  ASSERT_TRUE(im().requests().waitFor(imserver::cmd::kUserLogoList, 2s));
  constexpr int kRecords = 400;
  imserver::ByteWriter w;
  // The length comes to 4 + 400 * 5 = 2004, past the 1,904 of the other pages and within the 2,492
  // allowed here. It has four digits, as the length text needs.
  w.u16(0).u32(0).u16(0).u16(kRecords).bytes(std::to_string(4 + kRecords * 5));
  for (int i = 0; i < kRecords; ++i) w.u32(50000 + i).u8('1');
  ASSERT_TRUE(im().pushPacket(imserver::cmd::kUserLogoListAck, w.take(), imserver::kFrameAnswer));
  // A page that does not parse leaves the stamp at 9, so reaching 12 shows that all of it was
  // accepted.
  EXPECT_TRUE(pumpUntil([&] { return storedStamp() == 12; }));
}

// A single chat with an employee whose details are stored fetches his
// avatar from the file service at once.
TEST_F(AvatarSync, ANewSingleChatWithAKnownEmployeeFetchesHisAvatar) {
  ASSERT_TRUE(loginToState4());
  std::filesystem::create_directories(StringUtil::newLogoPath());
  auto db = OrvixDAO::getDatabase();
  // The row may exist already; then only the flag is changed. The flag 'Y' marks the details as
  // stored, the condition for the download.
  ASSERT_TRUE(db->operateSqlDatabaseToResult(
      SqlStatement{"insert into employee(emp_id, emp_name, emp_code, emp_info_flag, emp_logo) "
                   "values (4321, 'Known', 'known', 'Y', '0') on conflict(emp_id) do update set emp_info_flag = 'Y'",
                   {}},
      db->getDbHandle(), nullptr));
  servers.files().setAvatar(4321, jpegOf(solid(240, 0, 0)));
  db->getUserInfoAndDownloadLogo("4321");
  waitForDownloads();
  EXPECT_EQ(servers.files().avatarRequests(4321), 1u);
  EXPECT_GT(redOf("4321"), 200);
}

TEST_F(AvatarSync, TheAvatarByAccountAnswersAPathInEveryCase) {
  ASSERT_TRUE(loginToState4());
  UserDefaults::setUserLogoPath("/stored/own.png");
  auto logos = EmpLogoConn::getConn();
  // Four calls, four answers in order: an unknown account gets the stored own path, a broken
  // picture an empty one, a good picture its file's path, and the last call the same path from the
  // device.
  logos->downloadLogoByUserAccount("nobody");
  servers.files().setAvatar(1001, "broken");
  logos->downloadLogoByUserAccount("demo");
  // The download has to end before the server's picture is replaced, or this call could already
  // get the good one.
  waitForDownloads();
  servers.files().setAvatar(1001, jpegOf(solid(200, 0, 0)));
  logos->downloadLogoByUserAccount("demo");
  waitForDownloads();
  logos->downloadLogoByUserAccount("demo");  // now on the device: no download
  ASSERT_TRUE(pumpUntil([&] {
    std::lock_guard<std::mutex> lock(seen_mutex);
    return portraits.size() == 4;
  }));
  const std::string path = StringUtil::getLogoFilePathByAndLogo("1001", "0");
  EXPECT_EQ(portraits, (std::vector<std::string>{"/stored/own.png", "", path, path}));
  EXPECT_EQ(servers.files().avatarRequests(1001), 2u);
  EXPECT_GT(redOf("1001"), 150);
}

// The conversation store asks for avatars through the session's directory
// connection: a group's logo faces without a picture on the device, and the
// first sender of a conversation whose details the directory holds.
TEST_F(AvatarSync, TheStoreStartsTheAvatarDownloadsItAsksFor) {
  ASSERT_TRUE(loginToState4());
  auto db = OrvixDAO::getDatabase();
  // Without this the red level at the end could come from a picture that was there before.
  ASSERT_EQ(redOf("1003"), -1);
  servers.files().setAvatar(1003, jpegOf(solid(250, 0, 0)));
  db->querySql({"update employee set emp_info_flag = 'Y' where emp_id = 1003"});
  db->getUserInfoAndDownloadLogo("1003");
  waitForDownloads();
  EXPECT_EQ(servers.files().avatarRequests(1003), 1u);
  EXPECT_GT(redOf("1003"), 200);

  // Only 1004 has a picture, and it is added second, so finding it first below shows a sorting and
  // not the order of insertion.
  putAvatarOnDevice("1004", solid(20, 20, 20));
  db->addConversation(
      nlohmann::json::array({{{"conv_id", "faces"}, {"conv_type", 1}, {"conv_title", "F"}, {"create_time", "1"}}}));
  db->addConvEmp(nlohmann::json::array({{{"conv_id", "faces"}, {"emp_id", 1002}},
                                        {{"conv_id", "faces"}, {"emp_id", 1004}},
                                        {{"conv_id", "faces"}, {"emp_id", 1005}}}));
  ASSERT_EQ(db->getAllConvEmpNumByConvId("faces"), 3);
  // The call returns the faces and also starts the downloads for those without a picture.
  auto faces = db->getGroupLogoEmpArrayBy("faces");
  ASSERT_EQ(faces.size(), 3u);
  EXPECT_EQ(faces[0]->emp_id(), 1004);  // the one with a picture first
  waitForDownloads();
  // 1002 and 1005 are asked for once each, although this test gives the server no picture for
  // them: the requests count, not their outcome.
  EXPECT_EQ(servers.files().avatarRequests(1002), 1u);
  EXPECT_EQ(servers.files().avatarRequests(1005), 1u);
  EXPECT_EQ(servers.files().avatarRequests(1004), 0u);
}

}  // namespace
}  // namespace sessiontest
