// Files forwarded from the file assistant, end to end: edit mode, the files
// chosen, the forward picker the app installs, a person confirmed; the chat
// opens on him and sends the copies one per second, each after the file
// service's check: a file it holds goes out with its key, one it no longer
// holds (and this device has no copy of) shows as expired.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Conv/forwarding_recent_view_controller.h"
#include "Conv/talk_session_view_controller.h"
#include "FileAssistant/file_assistant_view_controller.h"
#include "app/forward_openers.h"
#include "imserver/commands.h"
#include "imserver/file_service.h"
#include "imserver/message_files.h"
#include "platform/notification_center.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/table_view.h"
#include "session/conn.h"
#include "store/conv/orvix_dao.h"
#include "store/records/conv_record.h"
#include "support/screen_fixture.h"
#include "util/UserDefaults.h"

namespace {

using namespace platform::ui;
namespace cmd = imserver::cmd;

class FileAssistantForwardE2E : public testsupport::ImScreenFixture {
 protected:
  void SetUp() override {
    // The one chat screen outlives every test: made before the fixture
    // counts the screens.
    talkSessionViewController::getTalkSession();
    ImScreenFixture::SetUp();
    UserDefaults::setMaxSendFileSize(30);  // the resumable file service
    app::installForwardOpeners();
    // The chat the picker hands over to goes on the stack, as the
    // conversation list does.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, "BACK_TO_CONTACTVIEW_FROM_NEWCHOOSE", [this](const platform::Notification& n) {
          if (const auto* chat = std::any_cast<std::shared_ptr<talkSessionViewController>>(&n.object)) {
            navigation().pushViewController(*chat, false);
          }
        });
    ASSERT_TRUE(pumpUntil([&] { return OrvixDAO::getDatabase()->getFileConvRecordsCount() > 0; }));
    auto db = OrvixDAO::getDatabase();
    const std::string peer = std::to_string(peerId());
    target = userId() == 1004 ? 1005 : 1004;
    for (uint32_t id : {peerId(), target}) {
      db->addConversation(nlohmann::json::array({{{"conv_id", std::to_string(id)}, {"conv_type", "0"},
                                                  {"conv_title", id == target ? "target" : "peer"},
                                                  {"recv_flag", "0"}, {"create_emp_id", std::to_string(userId())},
                                                  {"create_time", "1700000000"}}}));
    }
    // Newest first: f0, f1 (gone from the service), f2.
    auto& files = servers().files().messageFiles();
    for (int i = 0; i < 3; ++i) {
      const std::string name = "f" + std::to_string(i) + ".txt";
      keys.push_back(files.putFile("bytes of " + name, name));
      db->addConvRecord(nlohmann::json::array(
          {{{"conv_id", peer}, {"emp_id", peer}, {"msg_type", "4"}, {"msg_body", keys.back()},
            {"msg_time", std::to_string(1900000000 - i)}, {"read_flag", "0"}, {"msg_flag", "1"},
            {"send_flag", "1"}, {"file_name", name}, {"file_size", "14"}}}));
    }
    files.expire(keys[1]);
    screen = std::make_shared<FileAssistantViewController>();
    showRoot(screen);
    settle();
  }
  void TearDown() override {
    while (ModalPanel::frontPanel()) ModalPanel::frontPanel()->tapButtonAtIndex(0);
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    auto chat = talkSessionViewController::getTalkSession();
    navigation().popToRootViewControllerAnimated(false);
    settle();
    chat->setConvId("");
    chat->removeConvNotification();
    app::removeForwardOpeners();
    screen.reset();
    advance(std::chrono::seconds(2));
    ImScreenFixture::TearDown();
  }

  // The chat's one-second ticks need the clock to run; the service's checks
  // need real time.
  bool runUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      settle();
      if (done()) return true;
      advance(std::chrono::milliseconds(100));
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    settle();
    return done();
  }

  uint32_t peerId() const { return userId() == 1002 ? 1003 : 1002; }

  TableView& table() {
    for (auto& v : screen->view()->subviews()) {
      if (auto* t = dynamic_cast<TableView*>(v.get())) return *t;
    }
    throw std::runtime_error("no table");
  }

  std::vector<nlohmann::json> sentFiles() const {
    std::vector<nlohmann::json> out;
    for (const auto& r : received(cmd::kSendMsg)) {
      if (r.fields.value("msgType", -1) == 4) out.push_back(r.fields);
    }
    return out;
  }

  uint32_t target = 0;
  std::vector<std::string> keys;
  std::shared_ptr<FileAssistantViewController> screen;
};

TEST_F(FileAssistantForwardE2E, ChosenFilesGoToAPersonCheckedOneByOneAndAGoneOneShowsExpired) {
  screen->navigationItem().rightBarButtonItems.back()->press();
  settle();
  ASSERT_TRUE(screen->isEditing());
  for (int row : {2, 0, 1}) ASSERT_TRUE(tapRow(table(), IndexPath{0, row}));
  ASSERT_TRUE(tap(*screen->bottomBar()->viewWithTag(FileAssistantViewController::kBarForwardTag)));
  settle();

  auto* nav = dynamic_cast<NavigationController*>(screen->presentedViewController());
  ASSERT_NE(nav, nullptr);
  auto* picker = dynamic_cast<ForwardingRecentViewController*>(nav->viewControllers().front().get());
  ASSERT_NE(picker, nullptr);
  EXPECT_TRUE(picker->isComeFromFileAssistant());
  ASSERT_EQ(picker->forwardRecordsArray().size(), 3u);
  int row = -1;
  for (size_t i = 0; i < picker->itemArray().size(); ++i) {
    if (picker->itemArray()[i]->conv_id.get() == std::to_string(target)) row = static_cast<int>(i);
  }
  ASSERT_GE(row, 0);
  picker->personTable()->scrollToRowAtIndexPath(IndexPath{1, row}, TableViewScrollPosition::Middle, false);
  ASSERT_TRUE(tapRow(*picker->personTable(), IndexPath{1, row}));
  auto alert = std::dynamic_pointer_cast<AlertView>(ModalPanel::frontPanel());
  ASSERT_TRUE(alert);
  alert->tapButtonAtIndex(1);
  settle();

  // The picker is gone, edit mode ended, and the chat shows the target
  // with the three copies waiting for their check.
  EXPECT_EQ(screen->presentedViewController(), nullptr);
  EXPECT_FALSE(screen->isEditing());
  auto chat = talkSessionViewController::getTalkSession();
  ASSERT_EQ(topScreen(), chat.get());
  EXPECT_EQ(chat->convId(), std::to_string(target));
  const auto copies = chat->forwardRecordsArray();
  ASSERT_EQ(copies.size(), 3u);
  std::vector<std::string> names;
  for (const auto& c : copies) {
    names.push_back(c->file_name.get());
    EXPECT_EQ(c->conv_id.get(), std::to_string(target));
    EXPECT_EQ(c->send_flag.get(), 6);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"f2.txt", "f0.txt", "f1.txt"}));

  // Nothing goes before the first tick; then the held ones go to the person
  // with their keys (the checks may answer in either order).
  EXPECT_TRUE(sentFiles().empty());
  ASSERT_TRUE(runUntil([&] { return sentFiles().size() == 2; }));
  std::set<std::string> sentKeys;
  for (const auto& f : sentFiles()) {
    sentKeys.insert(f.value("fileKey", ""));
    EXPECT_EQ(f.value("receiverId", 0u), target);
  }
  EXPECT_EQ(sentKeys, (std::set<std::string>{keys[0], keys[2]}));
  auto db = OrvixDAO::getDatabase();
  const std::string gone = std::to_string(copies[2]->msgId.get());
  ASSERT_TRUE(runUntil([&] { return db->getConvRecordByMsgId(gone)->send_flag.get() == 5; }));
  // The originals stay in their own conversation.
  EXPECT_EQ(db->getConvRecordByAndLimitAndOffset(std::to_string(peerId()), 50, 0).size() >= 3, true);
}

}  // namespace
