// The history screen's transfers and forwards against the test IM and file
// servers: a downloaded picture is kept at most 1280 pixels on its longer
// side as JPEG under its ".png" name, the gallery of a mass conversation
// holds all of its pictures, the re-send confirmation does nothing while
// the user is offline, a forward into the shown conversation is sent when
// the screen shows again with the short "sent" notice, and a long message
// whose text is gone is not forwarded.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Conv/chat_file_transfers.h"
#include "Conv/forwarding_recent_view_controller.h"
#include "Conv/history/chat_history_view.h"
#include "Conv/render/msg_cell_tags.h"
#include "Conv/render/talk_session_util.h"
#include "FileAssistant/trevik_view_controller.h"
#include "imserver/commands.h"
#include "platform/atomic_file.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/image.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/simple_controls.h"
#include "platform/ui/table_view_cell.h"
#include "session/conn.h"
#include "store/conv/mass_dao.h"
#include "store/conv/orvix_dao.h"
#include "store/file_assistant_doa.h"
#include "store/records/conv_record.h"
#include "store/records/server_config.h"
#include "Conv/talk_session_util2.h"
#include "support/demo_groups.h"
#include "support/history_fixture.h"
#include "util/StringUtil.h"
#include "util/UserDefaults.h"
#include "util/ui/KRVLoadingView.h"

namespace {

using namespace platform::ui;
namespace fs = std::filesystem;

constexpr const char* kTransfersGroup = testsupport::kDemoDevGroup;
constexpr const char* kTransfersMass = "mass-transfers";

class HistoryTransfers : public testsupport::HistoryScreenFixture {
 protected:
  HistoryTransfers() : HistoryScreenFixture(8400000) {}

  imserver::MessageFiles& files() { return servers().files().messageFiles(); }

  // A picture message states the bytes of its picture.
  int32_t storePicture(const std::string& body, int32_t sender, const std::string& fileName, int sendFlag = 1,
                       size_t bytes = 1000) {
    nlohmann::json row = recordRow(body, kTransfersGroup, sender, 1);
    row["file_name"] = fileName;
    row["file_size"] = std::to_string(bytes);
    row["send_flag"] = std::to_string(sendFlag);
    return storeRow(row);
  }
  std::shared_ptr<ConvRecord> stored(int32_t msgId) {
    return OrvixDAO::getDatabase()->getConvRecordByMsgId(std::to_string(msgId));
  }
  size_t uploadRequests() {
    size_t n = 0;
    for (const auto& r : files().requests()) n += r.method == "POST" ? 1 : 0;
    return n;
  }
  // The request lines ("GET /path") the file service saw since `from`.
  std::vector<std::string> requestsSince(size_t from) {
    std::vector<std::string> out;
    const auto requests = files().requests();
    for (size_t i = from; i < requests.size(); ++i) out.push_back(requests[i].method + " " + requests[i].path);
    return out;
  }
  // A tap on the row's re-send: its failure mark, or a file's own failure
  // control; false when neither shows.
  bool tapResend(int32_t id) {
    auto cell = cellOf(id);
    if (!cell) return false;
    View* mark = cell->contentView().viewWithTag(conv::tags::kFailMark);
    View* control = cell->contentView().viewWithTag(conv::tags::kFileControl);
    View* target = mark && !mark->hidden ? mark : control && !control->hidden ? control : nullptr;
    if (!target) return false;
    // Scrolled into sight, as a person does below a tall row.
    table().scrollRectToVisible(target->convertRectToView(target->bounds(), &table()), false);
    settle();
    return tap(*target);
  }
  // The re-send tapped and its confirmation confirmed; false when either
  // does not show.
  bool confirmResend(int32_t id) {
    if (!tapResend(id)) return false;
    auto alert = std::dynamic_pointer_cast<AlertView>(ModalPanel::frontPanel());
    if (!alert) return false;
    alert->tapButtonAtIndex(1);
    settle();
    return true;
  }
  // The short "sent" notice shows, and is gone half a second later.
  void expectSentNotice() {
    auto& indicator = KRVLoadingView::currentIndicator();
    EXPECT_TRUE(indicator.isShowing());
    ASSERT_TRUE(indicator.centerMsg());
    EXPECT_EQ(indicator.centerMsg()->text, StringUtil::getLocalizableString("sent"));
    advance(std::chrono::milliseconds(600));
    EXPECT_FALSE(indicator.isShowing());
  }
  // Forwards the shown record into the group as a person does: the menu's
  // forward, the group's row in the picker, the confirmation. The history
  // shows again afterwards.
  void forwardIntoTheGroup(int32_t id) {
    auto cell = cellOf(id);
    ASSERT_TRUE(cell && longPress(*cell));
    settle();
    ASSERT_TRUE(choose("forward"));
    auto* nav = dynamic_cast<NavigationController*>(history->presentedViewController());
    ASSERT_NE(nav, nullptr);
    auto* picker = dynamic_cast<ForwardingRecentViewController*>(nav->viewControllers().front().get());
    ASSERT_NE(picker, nullptr);
    int row = -1;
    for (size_t i = 0; i < picker->itemArray().size(); ++i) {
      if (picker->itemArray()[i]->conv_id.get() == kTransfersGroup) row = static_cast<int>(i);
    }
    ASSERT_GE(row, 0);
    picker->personTable()->scrollToRowAtIndexPath(IndexPath{1, row}, TableViewScrollPosition::Middle, false);
    ASSERT_TRUE(tapRow(*picker->personTable(), IndexPath{1, row}));
    auto alert = std::dynamic_pointer_cast<AlertView>(ModalPanel::frontPanel());
    ASSERT_TRUE(alert);
    alert->tapButtonAtIndex(1);
    settle();
    // The picker closed and the history showed again.
    ASSERT_EQ(topScreen(), history.get());
  }
};

bool historyPictureIsJpeg(const std::string& bytes) {
  return bytes.size() > 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xD8;
}

TEST_F(HistoryTransfers, ADownloadedPictureIsKeptAtMost1280PixelsAsJpegUnderItsName) {
  struct Case {
    Size served, kept;
  };
  const std::vector<Case> cases = {
      {{2560, 1920}, {1280, 960}},
      {{1920, 2560}, {960, 1280}},
      {{800, 600}, {800, 600}},  // re-encoded at its own size
  };
  std::vector<int32_t> ids;
  for (const auto& c : cases) {
    auto png = Image::filled(Color::rgb255(40, 120, 200), c.served, 1)->pngData();
    ASSERT_TRUE(png);
    const std::string key = files().putFile(*png, "pic.png");
    ids.push_back(storePicture(key, 1002, key + ".png", 1, png->size()));
  }
  // The pictures are not on the device: their rows fetch their thumbnails
  // as they show, the download fetches the pictures.
  openAt(ids.front(), kTransfersGroup, 1, "研发讨论组");
  for (size_t i = 0; i < cases.size(); ++i) {
    ASSERT_TRUE(cellOf(ids[i]));
    auto record = history->convRecordArray()[static_cast<size_t>(history->getArrayIndexByMsgId(ids[i]))];
    ASSERT_TRUE(pumpUntil([&] { return !record->isDownLoading.get(); }));
    history->downloadFile(ids[i]);
    const std::string path = conv::talkSessionUtil::getBigPicPath(*record);
    ASSERT_TRUE(pumpUntil([&] {
      auto bytes = fs::exists(path) ? platform::readWholeFile(path) : std::nullopt;
      return bytes && historyPictureIsJpeg(*bytes) && !history->transfers().isTransferring(ids[i]);
    })) << path;
    EXPECT_EQ(fs::path(path).extension(), ".png");
    auto kept = Image::fromFile(path);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->size().width, cases[i].kept.width) << i;
    EXPECT_EQ(kept->size().height, cases[i].kept.height) << i;
  }
}

// Whatever mode the chat transfers in, the history fetches a file whole by
// the plain address of its kind, from the menu's download, a tap on the
// file or a forward's fetch, and leaves no "file_download" row behind.
TEST_F(HistoryTransfers, DownloadsComeWholeByThePlainAddressesAndLeaveNoDownloadRow) {
  UserDefaults::setMaxSendFileSize(30);  // the chat's resumable mode
  struct Case {
    const char* name;
    int type;
    std::string path;  // the plain address of the kind
    std::function<void(int32_t)> start;
  };
  const std::vector<Case> cases = {
      {"the menu's download", 4, "/filedown",
       [this](int32_t id) {
         auto cell = cellOf(id);
         ASSERT_TRUE(cell && longPress(*cell));
         settle();
         ASSERT_TRUE(choose("download"));
       }},
      {"a tap on the file", 4, "/filedown",
       [this](int32_t id) { history->onClickFile(history->getArrayIndexByMsgId(id)); }},
      {"a forward's fetch of a picture", 1, "/image/download",
       [this](int32_t id) { history->downloadFile(id); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = std::string(4000, 'p') + c.name;
    if (c.type == 1) bytes = *Image::filled(Color::rgb255(10, 90, 30), Size{64, 48}, 1)->pngData();
    const std::string key = files().putFile(bytes, c.type == 1 ? "p.png" : "plain.bin");
    nlohmann::json row = recordRow(key, kTransfersGroup, 1002, c.type);
    row["file_name"] = c.type == 1 ? key + ".png" : "plain.bin";
    row["file_size"] = std::to_string(bytes.size());
    const int32_t id = storeRow(row);
    openAt(id, kTransfersGroup, 1, "研发讨论组");
    auto record = history->convRecordArray()[static_cast<size_t>(history->getArrayIndexByMsgId(id))];
    ASSERT_TRUE(cellOf(id));
    // A picture's row fetches its thumbnail first.
    ASSERT_TRUE(pumpUntil([&] { return !record->isDownLoading.get(); }));
    const size_t seen = files().requests().size();
    c.start(id);
    const std::string local = c.type == 1 ? conv::talkSessionUtil::getBigPicPath(*record)
                                          : conv::talkSessionUtil::getFilePath(*record);
    ASSERT_TRUE(pumpUntil([&] { return fs::exists(local) && !history->transfers().isTransferring(id); })) << local;
    std::vector<std::string> paths;
    const auto requests = files().requests();
    for (size_t i = seen; i < requests.size(); ++i) {
      if (requests[i].method == "GET") paths.push_back(requests[i].path);
    }
    EXPECT_EQ(paths, std::vector<std::string>{c.path});
    EXPECT_TRUE(FileAssistantDOA::getDatabase()->getDownloadFileWithUploadid(std::to_string(id)).download_id.empty());
    closeHistory();
  }
}

TEST_F(HistoryTransfers, TheGalleryOfAMassConversationHoldsAllItsPicturesNotOnlyTheShownOnes) {
  auto mass = MassDAO::getDatabase();
  mass->addConversation({{"conv_id", kTransfersMass}, {"conv_title", "群发"}, {"conv_type", "7"},
                         {"create_emp_id", std::to_string(userId())}, {"create_time", "0"}});
  auto add = [&](int msgType, const std::string& body) {
    next_time_ += 60;
    auto row = mass->addConvRecord({{"conv_id", kTransfersMass},
                                    {"emp_id", std::to_string(userId())},
                                    {"msg_type", std::to_string(msgType)},
                                    {"msg_body", body},
                                    {"msg_time", std::to_string(next_time_)},
                                    {"msg_flag", "0"},
                                    {"read_flag", "0"},
                                    {"send_flag", "1"},
                                    {"file_name", msgType == 1 ? body + ".png" : ""},
                                    {"file_size", "2"}});
    if (!row) return -1;
    const auto& id = (*row)["msg_id"];
    return id.is_string() ? std::stoi(id.get<std::string>()) : id.get<int32_t>();
  };
  add(1, "mass-pic-early");
  for (int i = 0; i < 25; ++i) add(0, "通知 " + std::to_string(i));
  const int32_t hit = add(1, "mass-pic-hit");
  ASSERT_GT(hit, 0);
  openAt(hit, kTransfersMass, 7, "群发");
  // The early picture is far above what the window holds.
  for (const auto& r : history->convRecordArray()) ASSERT_NE(r->msg_body.get(), "mass-pic-early");
  const int i = history->getArrayIndexByMsgId(hit);
  ASSERT_GE(i, 0);
  history->enterLargePhotoesViewWithCurrentConvRecord(*history->convRecordArray()[static_cast<size_t>(i)]);
  settle();
  auto* gallery = dynamic_cast<fileassistant::TrevikViewController*>(topScreen());
  ASSERT_NE(gallery, nullptr);
  ASSERT_EQ(history->networkImagesArr().size(), 2u);
  ASSERT_EQ(history->networkThumbnailImagesArr().size(), 2u);
  EXPECT_NE(history->networkImagesArr()[0].find("mass-pic-early"), std::string::npos);
  EXPECT_NE(history->networkImagesArr()[1].find("mass-pic-hit"), std::string::npos);
  EXPECT_EQ(gallery->currentIndex(), 1);
  gallery->backButtonPressed();
  settle();
  EXPECT_EQ(topScreen(), history.get());
}

TEST_F(HistoryTransfers, TheResendConfirmationDoesNothingWhileTheUserIsOffline) {
  // An own picture whose upload failed; its file is on the device.
  // Named as a forwarded copy is before its upload: its body is the stem.
  const std::string stem = "resend-" + std::to_string(next_origin_);
  const std::string name = stem + ".png";
  auto png = Image::filled(Color::rgb255(200, 60, 60), Size{64, 48}, 1)->pngData();
  ASSERT_TRUE(png);
  ASSERT_TRUE(platform::writeFileAtomically(fs::path(StringUtil::newRcvFilePath()) / name, *png));
  const int32_t id = storePicture(stem, static_cast<int32_t>(userId()), name, 3);
  ASSERT_GT(id, 0);
  openAt(id, kTransfersGroup, 1, "研发讨论组");
  auto confirmResend = [&] {
    auto cell = cellOf(id);
    EXPECT_TRUE(cell) << "no row";
    if (!cell) return false;
    View* mark = cell->contentView().viewWithTag(conv::tags::kFailMark);
    EXPECT_TRUE(mark && !mark->hidden) << "no failure mark";
    if (!mark || !tap(*mark)) return false;
    auto alert = std::dynamic_pointer_cast<AlertView>(ModalPanel::frontPanel());
    EXPECT_TRUE(alert) << "no confirmation";
    if (!alert) return false;
    EXPECT_EQ(alert->title, StringUtil::getLocalizableString("chats_talksession_message_retransmit"));
    alert->tapButtonAtIndex(1);
    settle();
    return true;
  };
  const size_t uploadsBefore = uploadRequests();
  auto c = conn::getConn();
  const int32_t status = c->userStatus.load();
  c->userStatus = 2;
  const bool offlineConfirmed = confirmResend();
  c->userStatus = status;
  ASSERT_TRUE(offlineConfirmed);
  EXPECT_EQ(ModalPanel::frontPanel(), nullptr);
  EXPECT_EQ(stored(id)->send_flag.get(), 3);
  EXPECT_FALSE(history->transfers().isTransferring(id));
  EXPECT_EQ(uploadRequests(), uploadsBefore);
  // Online again, the same confirmation sends the picture again.
  ASSERT_TRUE(confirmResend());
  EXPECT_NE(stored(id)->send_flag.get(), 3);
  ASSERT_TRUE(pumpUntil([&] { return uploadRequests() > uploadsBefore && !history->transfers().isTransferring(id); }));
  ASSERT_TRUE(pumpUntil([&] { return stored(id)->msg_body.get() != stem; }));
  EXPECT_NE(stored(id)->send_flag.get(), 3);
}

// Sent again from the history, a record goes up in one request to the
// plain address of its kind, whatever mode the chat transfers in: no token
// is asked for.
TEST_F(HistoryTransfers, ARecordSentAgainGoesUpInOneRequestInEitherMode) {
  const int32_t modeBefore = UserDefaults::getMaxSendFileSize();
  for (const int32_t mode : {20, 30}) {  // the legacy mode, the resumable one
    UserDefaults::setMaxSendFileSize(mode);
    const std::string stem = "again-" + std::to_string(mode) + "-" + std::to_string(next_origin_);
    const std::string name = stem + ".png";
    auto png = Image::filled(Color::rgb255(60, 160, 60), Size{64, 48}, 1)->pngData();
    ASSERT_TRUE(png);
    ASSERT_TRUE(platform::writeFileAtomically(fs::path(StringUtil::newRcvFilePath()) / name, *png));
    const int32_t id = storePicture(stem, static_cast<int32_t>(userId()), name, 3);
    openAt(id, kTransfersGroup, 1, "研发讨论组");
    const size_t before = files().requests().size();
    ASSERT_TRUE(confirmResend(id)) << mode;
    ASSERT_TRUE(pumpUntil([&] { return stored(id)->msg_body.get() != stem && !history->transfers().isTransferring(id); }))
        << mode;
    const auto requests = files().requests();
    std::vector<std::string> paths;
    for (size_t i = before; i < requests.size(); ++i) paths.push_back(requests[i].method + " " + requests[i].path);
    ASSERT_EQ(paths.size(), 1u) << mode;
    EXPECT_NE(paths[0].find("POST"), std::string::npos) << paths[0];
    EXPECT_NE(paths[0].find("image/upload"), std::string::npos) << paths[0];
    closeHistory();
  }
  UserDefaults::setMaxSendFileSize(modeBefore);
}

TEST_F(HistoryTransfers, AForwardIntoTheShownConversationIsSentWhenTheScreenShowsAgain) {
  const int32_t hit = storeRow(recordRow("再说一遍", kTransfersGroup, 1002));
  openAt(hit, kTransfersGroup, 1, "研发讨论组");
  const size_t shown = history->convRecordArray().size();
  ASSERT_NO_FATAL_FAILURE(forwardIntoTheGroup(hit));
  // The picker closed and the history showed again: the copy went out.
  EXPECT_TRUE(history->rollToEnd);
  EXPECT_FALSE(history->sendForwardMsgFlag);
  ASSERT_TRUE(history->forwardRecord);
  EXPECT_EQ(history->forwardRecord->conv_id.get(), kTransfersGroup);
  EXPECT_NE(history->forwardRecord->msgId.get(), hit);
  ASSERT_NO_FATAL_FAILURE(expectSentNotice());
  ASSERT_TRUE(pumpUntil([&] {
    for (const auto& r : received(imserver::cmd::kSendMsg)) {
      if (r.fields.value("text", "") == "再说一遍" && r.fields.value("groupId", "") == kTransfersGroup) return true;
    }
    return false;
  }));
  // The list still shows what it showed.
  EXPECT_EQ(history->convRecordArray().size(), shown);
  history->rollToEnd = false;
}

TEST_F(HistoryTransfers, ALongMessageWhoseTextIsGoneIsNotForwarded) {
  nlohmann::json row = recordRow("long-gone-" + std::to_string(next_origin_), kTransfersGroup, 1002, 7);
  row["file_name"] = "长消息";
  row["file_size"] = "3000";
  const int32_t id = storeRow(row);
  openAt(id, kTransfersGroup, 1, "研发讨论组");
  auto copy = std::make_shared<ConvRecord>(*stored(id));
  ASSERT_FALSE(fs::exists(conv::talkSessionUtil::getLongMsgPath(*copy)));
  const int32_t before = OrvixDAO::getDatabase()->getConvRecordCountBy(kTransfersGroup);
  copy->conv_id = kTransfersGroup;
  copy->conv_type = 1;
  EXPECT_FALSE(ChatHistoryView::forwardFromPicker(copy));
  EXPECT_FALSE(history->sendForwardMsgFlag);
  EXPECT_EQ(OrvixDAO::getDatabase()->getConvRecordCountBy(kTransfersGroup), before);
  // The row's own fetch of the missing text ends before the test does.
  EXPECT_TRUE(pumpUntil([&] { return !history->transfers().isTransferring(id); }));
}

// A picture row with neither picture on the device fetches its thumbnail
// once however often it shows, and shows it; a thumbnail the server does
// not have leaves no file and no record marked downloading.
TEST_F(HistoryTransfers, APictureRowWithNeitherPictureFetchesItsThumbnailOnce) {
  auto png = Image::filled(Color::rgb255(200, 40, 40), Size{300, 200}, 1)->pngData();
  ASSERT_TRUE(png);
  const std::string held = files().putFile(*png, "thumb.png");
  const std::string missing = "nosuchthumbnail";
  const int32_t heldId = storePicture(held, 1002, held + ".png");
  const int32_t missingId = storePicture(missing, 1002, missing + ".png");
  openAt(heldId, kTransfersGroup, 1, "研发讨论组");
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(cellOf(heldId));
    table().reloadData();
    settle();
  }
  const fs::path folder = StringUtil::newRcvFilePath();
  ASSERT_TRUE(pumpUntil([&] { return fs::exists(folder / ("small" + held + ".png")); }));
  auto recordOf = [&](int32_t id) {
    return history->convRecordArray()[static_cast<size_t>(history->getArrayIndexByMsgId(id))];
  };
  ASSERT_TRUE(pumpUntil([&] { return !recordOf(heldId)->isDownLoading.get() && !recordOf(missingId)->isDownLoading.get(); }));
  settle();
  size_t fetches = 0;
  for (const auto& r : files().requests()) {
    auto key = r.params.find("key");
    if (r.method == "GET" && key != r.params.end() && key->second == held) ++fetches;
  }
  EXPECT_EQ(fetches, 1u);
  EXPECT_TRUE(recordOf(heldId)->isSmallPicExist.get());
  // Only the thumbnail came: the full picture waits for a tap.
  EXPECT_FALSE(fs::exists(conv::talkSessionUtil::getBigPicPath(*recordOf(heldId))));
  EXPECT_FALSE(fs::exists(folder / ("small" + missing + ".png")));
}

// Each thumbnail is fetched on its own: one the server holds up keeps no
// other row waiting for its picture.
TEST_F(HistoryTransfers, AThumbnailHeldUpByTheServerKeepsNoOtherWaiting) {
  auto png = Image::filled(Color::rgb255(40, 120, 200), Size{200, 100}, 1)->pngData();
  ASSERT_TRUE(png);
  const std::string slow = files().putFile(*png, "slow.png");
  const std::string quick = files().putFile(*png, "quick.png");
  files().pauseNextDownloadAfter(0, slow);
  const int32_t slowId = storePicture(slow, 1002, slow + ".png");
  storePicture(quick, 1002, quick + ".png");
  openAt(slowId, kTransfersGroup, 1, "研发讨论组");
  const fs::path folder = StringUtil::newRcvFilePath();
  EXPECT_TRUE(pumpUntil([&] { return fs::exists(folder / ("small" + quick + ".png")); }, std::chrono::seconds(10)));
  EXPECT_FALSE(fs::exists(folder / ("small" + slow + ".png")));
  files().releaseHeldDownload();
  EXPECT_TRUE(pumpUntil([&] { return fs::exists(folder / ("small" + slow + ".png")); }));
  auto record = history->convRecordArray()[static_cast<size_t>(history->getArrayIndexByMsgId(slowId))];
  EXPECT_TRUE(pumpUntil([&] { return !record->isDownLoading.get(); }));
}

// A file the server no longer has marks only the record fetched from the
// history failed (-1), whatever its kind, and shows no notice: other
// records of the same file keep their state.
TEST_F(HistoryTransfers, AFileGoneFromTheServerMarksOnlyItsRecordFailed) {
  for (const int type : {1, 4}) {
    SCOPED_TRACE(type);
    const std::string key = "gone-" + std::to_string(type) + "-" + std::to_string(next_origin_);
    auto row = [&] {
      nlohmann::json r = recordRow(key, kTransfersGroup, 1002, type);
      r["file_name"] = type == 1 ? key + ".png" : "gone.pdf";
      r["file_size"] = "1000";
      r["send_flag"] = "1";
      return r;
    };
    const int32_t other = storeRow(row());
    const int32_t id = storeRow(row());
    openAt(id, kTransfersGroup, 1, "研发讨论组");
    auto record = history->convRecordArray()[static_cast<size_t>(history->getArrayIndexByMsgId(id))];
    ASSERT_TRUE(cellOf(id));
    ASSERT_TRUE(pumpUntil([&] { return !record->isDownLoading.get(); }));
    history->downloadFile(id);
    ASSERT_TRUE(pumpUntil([&] { return stored(id)->send_flag.get() == -1; }));
    settle();
    EXPECT_EQ(record->send_flag.get(), -1);
    EXPECT_EQ(stored(other)->send_flag.get(), 1);
    EXPECT_EQ(ModalPanel::frontPanel(), nullptr) << "a notice showed";
    closeHistory();
  }
}

// Forwarded from the history, a picture, a long message and a file go up
// in one request each to the plain address of their kind, whatever mode
// the chat transfers in: the picture and the text from a copy of their
// own, the file from the file of the record it was made from, which stays.
// The copy is announced with the key it got, and "sent" shows.
TEST_F(HistoryTransfers, AForwardedMediaRecordGoesUpByThePlainAddressAndIsAnnouncedWithItsKey) {
  UserDefaults::setMaxSendFileSize(30);  // the chat's resumable mode
  struct Case {
    int type;
    const char* uploadPath;
  };
  const fs::path folder = StringUtil::newRcvFilePath();
  for (const Case& c : {Case{1, "/image/upload"}, Case{7, "fileupload"}, Case{4, "fileupload"}}) {
    SCOPED_TRACE(c.type);
    const std::string key = "fwd-src-" + std::to_string(c.type) + "-" + std::to_string(next_origin_);
    nlohmann::json row = recordRow(key, kTransfersGroup, 1002, c.type);
    row["file_name"] = c.type == 1 ? key + ".png" : c.type == 7 ? "长消息" : "plan.pdf";
    row["file_size"] = "4096";
    row["send_flag"] = "1";
    const int32_t id = storeRow(row);
    auto source = stored(id);
    const std::string sourcePath = c.type == 1   ? conv::talkSessionUtil::getBigPicPath(*source)
                                   : c.type == 7 ? conv::talkSessionUtil::getLongMsgPath(*source)
                                                 : conv::talkSessionUtil::getFilePath(*source);
    const std::string bytes = c.type == 1 ? *Image::filled(Color::rgb255(9, 99, 199), Size{64, 48}, 1)->pngData()
                                          : std::string(4096, c.type == 7 ? 't' : 'f');
    ASSERT_TRUE(platform::writeFileAtomically(sourcePath, bytes));
    openAt(id, kTransfersGroup, 1, "研发讨论组");
    const size_t seen = files().requests().size();
    const size_t announced = received(imserver::cmd::kSendMsg).size();
    ASSERT_NO_FATAL_FAILURE(forwardIntoTheGroup(id));
    ASSERT_TRUE(history->forwardRecord);
    const int32_t copyId = history->forwardRecord->msgId.get();
    ASSERT_NE(copyId, id);
    ASSERT_TRUE(pumpUntil([&] { return stored(copyId)->send_flag.get() != 2 && !history->transfers().isTransferring(copyId); }));
    auto copy = stored(copyId);
    // Sent (0), or acknowledged by now (1).
    EXPECT_TRUE(copy->send_flag.get() == 0 || copy->send_flag.get() == 1) << copy->send_flag.get();
    // One post and nothing else of the file's (no token, no check).
    std::vector<std::string> posts;
    for (const auto& line : requestsSince(seen)) {
      EXPECT_EQ(line.find("token"), std::string::npos) << line;
      EXPECT_EQ(line.find("FilesService"), std::string::npos) << line;
      if (line.rfind("POST", 0) == 0) posts.push_back(line);
    }
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_NE(posts[0].find(c.uploadPath), std::string::npos) << posts[0];
    const std::string newKey = copy->msg_body.get();
    ASSERT_TRUE(files().fileBytes(newKey)) << newKey;
    EXPECT_EQ(*files().fileBytes(newKey), bytes);
    if (c.type == 4) {
      EXPECT_EQ(copy->file_name.get(), conv::talkSessionUtil::getFileName(*source));
    } else if (c.type == 1) {
      EXPECT_EQ(copy->file_name.get(), newKey + ".png");
    }
    // The copy's file is there under its key's name; the source keeps its own.
    EXPECT_TRUE(fs::exists(sourcePath));
    const std::string copyPath = c.type == 1   ? conv::talkSessionUtil::getBigPicPath(*copy)
                                 : c.type == 7 ? conv::talkSessionUtil::getLongMsgPath(*copy)
                                               : conv::talkSessionUtil::getFilePath(*copy);
    EXPECT_TRUE(fs::exists(copyPath)) << copyPath;
    ASSERT_TRUE(pumpUntil([&] { return received(imserver::cmd::kSendMsg).size() > announced; }));
    const auto sends = received(imserver::cmd::kSendMsg);
    EXPECT_EQ(sends.back().fields.value("groupId", ""), kTransfersGroup) << sends.back().fields.dump();
    EXPECT_NE(sends.back().fields.dump().find(newKey), std::string::npos) << sends.back().fields.dump();
    ASSERT_NO_FATAL_FAILURE(expectSentNotice());
    history->rollToEnd = false;
    closeHistory();
  }
}

// The history's uploads run to their end: they are not in the list of
// running uploads, whose entries a stop control or a deletion cancels.
TEST_F(HistoryTransfers, AFileSentAgainFromTheHistoryIsNotInTheListOfRunningUploads) {
  nlohmann::json row = recordRow("again-file-" + std::to_string(next_origin_), kTransfersGroup,
                                 static_cast<int32_t>(userId()), 4);
  row["file_name"] = "again.pdf";
  row["file_size"] = "2048";
  row["send_flag"] = "3";
  const int32_t id = storeRow(row);
  ASSERT_TRUE(platform::writeFileAtomically(conv::talkSessionUtil::getFilePath(*stored(id)), std::string(2048, 'a')));
  openAt(id, kTransfersGroup, 1, "研发讨论组");
  files().setAnswerDelayMillis(3000);
  ASSERT_TRUE(confirmResend(id));
  ASSERT_TRUE(history->transfers().isTransferring(id));
  EXPECT_EQ(conv::talkSessionUtil2::getTalkSessionUtil().uploadingRecord(id), nullptr);
  // Nothing here stops it: no stop control beside the file.
  auto cell = cellOf(id);
  ASSERT_TRUE(cell);
  View* control = cell->contentView().viewWithTag(conv::tags::kFileControl);
  EXPECT_TRUE(!control || control->hidden);
  files().setAnswerDelayMillis(0);
  EXPECT_TRUE(pumpUntil([&] { return !history->transfers().isTransferring(id); }, std::chrono::seconds(20)));
}

// The re-send confirmation is made once; each showing names the record
// whose mark was tapped, and only that one goes up again.
TEST_F(HistoryTransfers, TheResendConfirmationIsKeptAndSendsTheTappedRecord) {
  std::vector<int32_t> ids;
  std::vector<std::string> stems;
  for (int k = 0; k < 2; ++k) {
    stems.push_back("resend-kept-" + std::to_string(k) + "-" + std::to_string(next_origin_));
    auto png = Image::filled(Color::rgb255(90, 60, 160), Size{64, 48}, 1)->pngData();
    ASSERT_TRUE(png);
    ASSERT_TRUE(platform::writeFileAtomically(fs::path(StringUtil::newRcvFilePath()) / (stems[k] + ".png"), *png));
    ids.push_back(storePicture(stems[k], static_cast<int32_t>(userId()), stems[k] + ".png", 3));
  }
  openAt(ids[0], kTransfersGroup, 1, "研发讨论组");
  std::vector<std::shared_ptr<ModalPanel>> shown;
  for (int k = 0; k < 2; ++k) {
    auto cell = cellOf(ids[static_cast<size_t>(k)]);
    ASSERT_TRUE(cell);
    View* mark = cell->contentView().viewWithTag(conv::tags::kFailMark);
    ASSERT_TRUE(mark && !mark->hidden);
    ASSERT_TRUE(tap(*mark));
    auto alert = std::dynamic_pointer_cast<AlertView>(ModalPanel::frontPanel());
    ASSERT_TRUE(alert);
    shown.push_back(alert);
    alert->tapButtonAtIndex(k);  // the first cancelled, the second confirmed
    settle();
  }
  EXPECT_EQ(shown[0], shown[1]);
  ASSERT_TRUE(pumpUntil([&] { return stored(ids[1])->msg_body.get() != stems[1] && !history->transfers().isTransferring(ids[1]); }));
  EXPECT_EQ(stored(ids[0])->send_flag.get(), 3);
  EXPECT_EQ(stored(ids[0])->msg_body.get(), stems[0]);
}

// The gallery shows the pictures by the plain picture addresses, whatever
// mode the chat transfers in.
TEST_F(HistoryTransfers, TheGalleryUsesThePlainPictureAddressesInEitherMode) {
  const int32_t modeBefore = UserDefaults::getMaxSendFileSize();
  for (const int32_t mode : {20, 30}) {
    SCOPED_TRACE(mode);
    UserDefaults::setMaxSendFileSize(mode);
    const std::string key = "gallery-" + std::to_string(mode) + "-" + std::to_string(next_origin_);
    const int32_t id = storePicture(key, 1002, key + ".png");
    openAt(id, kTransfersGroup, 1, "研发讨论组");
    const int i = history->getArrayIndexByMsgId(id);
    ASSERT_GE(i, 0);
    history->enterLargePhotoesViewWithCurrentConvRecord(*history->convRecordArray()[static_cast<size_t>(i)]);
    settle();
    ASSERT_FALSE(history->networkImagesArr().empty());
    const std::string full = history->networkImagesArr().back();
    const std::string small = history->networkThumbnailImagesArr().back();
    EXPECT_EQ(full.rfind(ServerConfig::getPicDownloadUrl() + key, 0), 0u) << full;
    EXPECT_EQ(small.rfind(ServerConfig::getSmallPicDownloadUrl() + key, 0), 0u) << small;
    closeHistory();
  }
  UserDefaults::setMaxSendFileSize(modeBefore);
}

// An own long message sent again from the history is announced with its
// head (the name it keeps) and the key its text got.
TEST_F(HistoryTransfers, ALongMessageSentAgainIsAnnouncedWithItsHeadAndNewKey) {
  const std::string stem = "long-again-" + std::to_string(next_origin_);
  const std::string head = "长消息的开头";
  ASSERT_TRUE(platform::writeFileAtomically(fs::path(StringUtil::newRcvFilePath()) / (stem + ".txt"),
                                            std::string(3000, 'L')));
  nlohmann::json row = recordRow(stem, kTransfersGroup, static_cast<int32_t>(userId()), 7);
  row["file_name"] = head;
  row["file_size"] = "3000";
  row["send_flag"] = "3";
  const int32_t id = storeRow(row);
  openAt(id, kTransfersGroup, 1, "研发讨论组");
  const size_t announced = received(imserver::cmd::kSendMsg).size();
  ASSERT_TRUE(confirmResend(id));
  ASSERT_TRUE(pumpUntil([&] { return received(imserver::cmd::kSendMsg).size() > announced; }));
  const std::string key = stored(id)->msg_body.get();
  EXPECT_NE(key, stem);
  const auto fields = received(imserver::cmd::kSendMsg).back().fields;
  EXPECT_EQ(fields.value("msgType", -1), 7) << fields.dump();
  EXPECT_EQ(fields.value("head", ""), head) << fields.dump();
  EXPECT_EQ(fields.value("fileKey", ""), key) << fields.dump();
  EXPECT_TRUE(fs::exists(fs::path(StringUtil::newRcvFilePath()) / (key + ".txt")));
}

// A forwarded file copy whose upload failed names no file on the service:
// a tap on its card, the menu's download or its own control asks to send
// it again and fetches nothing; confirmed, it goes up from the file of the
// record it was made from.
TEST_F(HistoryTransfers, AFailedFileCopyIsSentAgainAndNeverFetched) {
  nlohmann::json src = recordRow("copy-src-" + std::to_string(next_origin_), kTransfersGroup, 1002, 4);
  src["file_name"] = "report.pdf";
  src["file_size"] = "2048";
  auto source = stored(storeRow(src));
  ASSERT_TRUE(source);
  const std::string bytes(2048, 'c');
  ASSERT_TRUE(platform::writeFileAtomically(conv::talkSessionUtil::getFilePath(*source), bytes));
  nlohmann::json row = recordRow("copy-" + std::to_string(next_origin_) + "_", kTransfersGroup,
                                 static_cast<int32_t>(userId()), 4);
  row["file_name"] = conv::talkSessionUtil::getFileName(*source);
  row["file_size"] = "2048";
  row["send_flag"] = "3";
  const int32_t id = storeRow(row);
  openAt(id, kTransfersGroup, 1, "研发讨论组");
  struct Case {
    const char* name;
    std::function<bool()> start;
  };
  const std::vector<Case> cases = {
      {"a tap on its card",
       [&] {
         auto cell = cellOf(id);
         View* card = cell ? cell->contentView().viewWithTag(conv::tags::kFileCard) : nullptr;
         return card && tap(*card);
       }},
      {"the menu's download",
       [&] {
         auto cell = cellOf(id);
         if (!cell || !longPress(*cell)) return false;
         settle();
         return choose("download");
       }},
      {"its control", [&] { return tapResend(id); }},
  };
  const size_t seen = files().requests().size();
  for (size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE(cases[k].name);
    ASSERT_TRUE(cases[k].start());
    settle();
    auto alert = std::dynamic_pointer_cast<AlertView>(ModalPanel::frontPanel());
    ASSERT_TRUE(alert) << "no confirmation";
    EXPECT_EQ(alert->title, StringUtil::getLocalizableString("chats_talksession_message_retransmit"));
    const bool last = k + 1 == cases.size();
    alert->tapButtonAtIndex(last ? 1 : 0);  // the last one confirmed
    settle();
    if (!last) {
      EXPECT_TRUE(requestsSince(seen).empty());
      EXPECT_EQ(stored(id)->send_flag.get(), 3);
    }
  }
  ASSERT_TRUE(pumpUntil([&] { return stored(id)->send_flag.get() != 2 && !history->transfers().isTransferring(id); }));
  const auto lines = requestsSince(seen);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("POST", 0), 0u) << lines[0];
  auto copy = stored(id);
  EXPECT_TRUE(copy->send_flag.get() == 0 || copy->send_flag.get() == 1) << copy->send_flag.get();
  ASSERT_TRUE(files().fileBytes(copy->msg_body.get())) << copy->msg_body.get();
  EXPECT_EQ(*files().fileBytes(copy->msg_body.get()), bytes);
}

// While a received clip or long message comes down its row's spinner
// turns, and it stops once the record is here; a file coming down shows no
// stop control (nothing here stops a transfer).
TEST_F(HistoryTransfers, ARecordComingDownShowsItsSpinnerAndNoStopControl) {
  for (const int type : {2, 7, 4}) {
    SCOPED_TRACE(type);
    const std::string bytes = type == 2 ? "#!AMR\n" + std::string(4000, 'a') : std::string(4000, 'd');
    const std::string key = files().putFile(bytes, type == 4 ? "down.pdf" : "down.bin");
    nlohmann::json row = recordRow(key, kTransfersGroup, 1002, type);
    row["file_name"] = type == 2 ? key + ".amr" : type == 7 ? "长消息" : "down.pdf";
    row["file_size"] = std::to_string(bytes.size());
    const int32_t id = storeRow(row);
    files().pauseNextDownloadAfter(1000, key);
    openAt(id, kTransfersGroup, 1, "研发讨论组");
    if (type == 4) {
      auto cell = cellOf(id);
      View* card = cell ? cell->contentView().viewWithTag(conv::tags::kFileCard) : nullptr;
      ASSERT_TRUE(card && tap(*card));
    }
    ASSERT_TRUE(pumpUntil([&] { return history->transfers().isTransferring(id); }));
    settle();
    auto spinnerOf = [&] {
      auto cell = cellOf(id);
      return cell ? dynamic_cast<ActivityIndicatorView*>(cell->contentView().viewWithTag(conv::tags::kSpinner))
                  : nullptr;
    };
    if (type == 4) {
      auto cell = cellOf(id);
      ASSERT_TRUE(cell);
      View* control = cell->contentView().viewWithTag(conv::tags::kFileControl);
      EXPECT_TRUE(!control || control->hidden);
    } else {
      auto* spinner = spinnerOf();
      ASSERT_TRUE(spinner);
      EXPECT_TRUE(spinner->isAnimating() && !spinner->hidden);
    }
    files().releaseHeldDownload();
    ASSERT_TRUE(pumpUntil([&] { return !history->transfers().isTransferring(id); }, std::chrono::seconds(20)));
    settle();
    if (type != 4) {
      auto* spinner = spinnerOf();
      ASSERT_TRUE(spinner);
      EXPECT_FALSE(spinner->isAnimating());
    }
    closeHistory();
  }
}

// An own picture going up again shows its upload view.
TEST_F(HistoryTransfers, APictureGoingUpShowsItsUploadView) {
  const std::string stem = "up-view-" + std::to_string(next_origin_);
  auto png = Image::filled(Color::rgb255(30, 60, 90), Size{64, 48}, 1)->pngData();
  ASSERT_TRUE(png);
  ASSERT_TRUE(platform::writeFileAtomically(fs::path(StringUtil::newRcvFilePath()) / (stem + ".png"), *png));
  const int32_t id = storePicture(stem, static_cast<int32_t>(userId()), stem + ".png", 3);
  openAt(id, kTransfersGroup, 1, "研发讨论组");
  auto uploadView = [&] {
    auto cell = cellOf(id);
    return cell ? cell->contentView().viewWithTag(conv::tags::kPicLabel) : nullptr;
  };
  ASSERT_TRUE(uploadView());
  EXPECT_TRUE(uploadView()->hidden);
  files().setAnswerDelayMillis(3000);
  ASSERT_TRUE(confirmResend(id));
  ASSERT_TRUE(history->transfers().isTransferring(id));
  EXPECT_FALSE(uploadView()->hidden);
  files().setAnswerDelayMillis(0);
  EXPECT_TRUE(pumpUntil([&] { return !history->transfers().isTransferring(id); }, std::chrono::seconds(20)));
}

}  // namespace
