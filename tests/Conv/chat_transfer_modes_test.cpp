// The roads of the chat's files through the test file service in the two
// transfer modes: each kind (file, picture, voice clip, long message) sent
// from the chat screen goes up by the addresses of the mode and is announced
// with the key the service gave, and each kind received comes down by them.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "Conv/chat_file_transfers.h"
#include "Conv/render/talk_session_util.h"
#include "Conv/talk_session_view_controller.h"
#include "imserver/file_service.h"
#include "imserver/message_files.h"
#include "platform/atomic_file.h"
#include "platform/audio_session.h"
#include "platform/audio_source.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/window.h"
#include "session/conn.h"
#include "store/conv/orvix_dao.h"
#include "store/file_assistant_doa.h"
#include "store/records/conv_record.h"
#include "support/chat_fixture.h"
#include "util/StringUtil.h"
#include "util/UserDefaults.h"
#include "util/ui/UIAdapterUtil.h"

namespace {

using namespace platform::ui;
namespace fs = std::filesystem;
using std::chrono::milliseconds;

constexpr int kLegacyMode = 20;
constexpr int kResumableMode = 30;

std::string modesSeededBytes(size_t n, uint32_t seed) {
  std::mt19937 gen(seed);
  std::string out(n, '\0');
  for (auto& c : out) c = static_cast<char>(gen() & 0xff);
  return out;
}

std::string modesFileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class ChatTransferModes : public testsupport::ChatScreenFixture {
 protected:
  void SetUp() override {
    ChatScreenFixture::SetUp();
    platform::AudioSession::sharedInstance().reset();
    platform::Microphone::setSource(std::make_shared<platform::ToneAudioSource>(440, 0.5));
  }
  void TearDown() override {
    platform::Microphone::setSource(nullptr);
    advance(std::chrono::seconds(2));
    ChatScreenFixture::TearDown();
  }
  imserver::MessageFiles& files() { return servers().files().messageFiles(); }
  uint32_t peerId() const { return userId() == 1002 ? 1003 : 1002; }
  void open() {
    UIAdapterUtil::openConversationAndEmp(*navigation().viewControllers().front(), static_cast<int>(peerId()), "peer");
    settle();
    ASSERT_EQ(topScreen(), chat.get());
  }

  // A person holds the talk button for a little over two seconds.
  void recordClip() {
    if (chat->pressButton()->hidden) {
      ASSERT_TRUE(tap(*chat->talkButton()));
    }
    ASSERT_FALSE(chat->pressButton()->hidden);
    const Rect b = chat->pressButton()->bounds();
    const Point p = chat->pressButton()->convertPointToView(Point{b.width() / 2, b.height() / 2}, nullptr);
    ASSERT_TRUE(window().touchDown(p));
    settle();
    for (int i = 0; i < 22; ++i) advance(milliseconds(100));
    window().touchUp(p);
    settle();
  }

  // Sends one message of the kind from the chat screen, as its sender does.
  void sendKind(int type, int mode) {
    switch (type) {
      case 4: {
        const fs::path source = home.path() / ("plan" + std::to_string(mode) + ".bin");
        std::ofstream(source, std::ios::binary) << modesSeededBytes(40000, static_cast<uint32_t>(mode));
        ASSERT_TRUE(chat->sendLocalFile(source.string()));
        break;
      }
      case 1: {
        auto jpeg = Image::filled(Color::rgb255(mode * 4, 90, 200), Size{120, 80}, 1)->jpegData(0.5);
        ASSERT_TRUE(jpeg);
        ASSERT_TRUE(chat->displayAndUploadPic(*jpeg));
        break;
      }
      case 2:
        recordClip();
        break;
      case 7:
        // Back from the voice input to the text input.
        if (!chat->pressButton()->hidden) {
          ASSERT_TRUE(tap(*chat->talkButton()));
        }
        ASSERT_TRUE(tap(*chat->messageTextField()));
        chat->messageTextField()->setText(longText(mode));
        pressReturn();
        break;
      default:
        FAIL() << type;
    }
  }
  static std::string longText(int mode) { return std::string(2000, static_cast<char>('a' + mode % 26)) + "尾"; }

  // The upload requests the service saw from the index on: method and path.
  std::vector<std::string> uploadsSince(size_t from, std::vector<imserver::MessageFiles::Request>* picked = nullptr) {
    std::vector<std::string> out;
    const auto all = files().requests();
    for (size_t i = from; i < all.size(); ++i) {
      const auto& r = all[i];
      if (r.path.find("upload") == std::string::npos && r.path.find("token") == std::string::npos) continue;
      out.push_back(r.method + " " + r.path);
      if (picked) picked->push_back(r);
    }
    return out;
  }
  std::vector<imserver::MessageFiles::Request> downloadsSince(size_t from) {
    std::vector<imserver::MessageFiles::Request> out;
    const auto all = files().requests();
    for (size_t i = from; i < all.size(); ++i) {
      if (all[i].method == "GET") out.push_back(all[i]);
    }
    return out;
  }

  // A received message of the kind whose file the service holds.
  int32_t storeReceived(int type, const std::string& body, const std::string& fileName, size_t size) {
    auto answer = OrvixDAO::getDatabase()->addConvRecord(nlohmann::json::array(
        {{{"conv_id", std::to_string(peerId())}, {"emp_id", std::to_string(peerId())},
          {"msg_type", std::to_string(type)}, {"msg_body", body},
          {"msg_time", std::to_string(conn::getConn()->getCurrentTime())}, {"read_flag", "0"}, {"msg_flag", "1"},
          {"send_flag", "1"}, {"file_name", fileName}, {"file_size", std::to_string(size)}}}));
    if (!answer) return -1;
    const auto& v = (*answer)["msg_id"];
    return v.is_string() ? std::stoi(v.get<std::string>()) : v.get<int32_t>();
  }
};

TEST_F(ChatTransferModes, EachKindGoesUpByTheAddressesOfTheModeAndIsAnnouncedWithTheKey) {
  open();
  struct Road {
    int mode;
    int type;
    std::vector<std::string> requests;
  };
  const std::vector<std::string> resumable = {"GET /FilesService/token/", "POST /FilesService/upload/"};
  // The resumable mode first: a file the service already holds would be
  // committed from the token answer alone, with no post to see.
  const std::vector<Road> roads = {
      {kResumableMode, 4, resumable},
      {kResumableMode, 1, resumable},
      {kResumableMode, 2, resumable},
      {kResumableMode, 7, resumable},
      {kLegacyMode, 4, {"POST /fileupload"}},
      {kLegacyMode, 1, {"POST /image/upload"}},
      {kLegacyMode, 2, {"POST /fileupload"}},
      {kLegacyMode, 7, {"POST /fileupload"}},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE("mode " + std::to_string(road.mode) + ", type " + std::to_string(road.type));
    UserDefaults::setMaxSendFileSize(road.mode);
    const size_t seen = files().requests().size();
    const size_t before = sentOfType(road.type).size();
    sendKind(road.type, road.mode);
    ASSERT_TRUE(pumpUntil([&] {
      settle();
      return sentOfType(road.type).size() == before + 1;
    }));
    std::vector<imserver::MessageFiles::Request> picked;
    EXPECT_EQ(uploadsSince(seen, &picked), road.requests);
    if (road.mode == kLegacyMode && picked.size() == 1) {
      // The service reads the file part as form data, whatever the file.
      EXPECT_EQ(picked[0].partType, "multipart/form-data");
    }
    if (road.mode == kResumableMode && picked.size() == 2) {
      // Pictures are uploads of type 1, every other kind of type 2.
      EXPECT_EQ(picked[1].params["type"], road.type == 1 ? "1" : "2");
    }

    // The notice carries the key the service gave, and the local copy is
    // named after it and holds what the service holds.
    const auto announced = sentOfType(road.type).back();
    const std::string key = announced.value("fileKey", "");
    ASSERT_FALSE(key.empty());
    auto record = chat->convRecordArray().back();
    EXPECT_EQ(record->msg_type.get(), road.type);
    EXPECT_EQ(record->msg_body.get(), key);
    auto stored = OrvixDAO::getDatabase()->getConvRecordByMsgId(std::to_string(record->msgId.get()));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->msg_body.get(), key);
    const fs::path folder = StringUtil::newRcvFilePath();
    fs::path local;
    switch (road.type) {
      case 1:
        local = folder / (key + ".png");
        EXPECT_EQ(stored->file_name.get(), key + ".png");
        break;
      case 2:
        local = folder / (key + ".amr");
        EXPECT_EQ(stored->file_name.get(), key + ".amr");
        break;
      case 4:
        local = folder / conv::talkSessionUtil::getFileName(*stored);
        EXPECT_EQ(announced.value("fileName", ""), "plan" + std::to_string(road.mode) + ".bin");
        break;
      case 7:
        local = folder / (key + ".txt");
        EXPECT_EQ(announced.value("head", ""), longText(road.mode).substr(0, 16));
        EXPECT_EQ(announced.value("fileSize", 0u), longText(road.mode).size());
        EXPECT_EQ(modesFileText(local), longText(road.mode));
        break;
    }
    ASSERT_TRUE(fs::exists(local)) << local;
    ASSERT_TRUE(files().fileBytes(key));
    EXPECT_EQ(*files().fileBytes(key), modesFileText(local));
    EXPECT_TRUE(pumpUntil([&] { return record->send_flag.get() == 1; }));
  }
}

// A legacy upload that the service keeps refusing goes again three times,
// then fails: the row shows its failure mark and nothing is announced.
TEST_F(ChatTransferModes, ALegacyUploadRefusedFourTimesFails) {
  open();
  UserDefaults::setMaxSendFileSize(kLegacyMode);
  files().setUploadStatus(500);
  const size_t seen = files().requests().size();
  sendKind(1, kLegacyMode);
  auto record = chat->convRecordArray().back();
  ASSERT_TRUE(pumpUntil([&] {
    settle();
    return record->send_flag.get() == 3;
  }));
  files().setUploadStatus(0);
  EXPECT_EQ(uploadsSince(seen), std::vector<std::string>(4, "POST /image/upload"));
  EXPECT_TRUE(sentOfType(1).empty());
  EXPECT_EQ(OrvixDAO::getDatabase()->getConvRecordByMsgId(std::to_string(record->msgId.get()))->send_flag.get(), 3);
  const int n = static_cast<int>(chat->convRecordArray().size());
  auto cell = chat->chatTableView()->cellForRowAtIndexPath(chat->getIndexPathByIndex(n - 1));
  ASSERT_TRUE(cell);
  View* mark = cell->contentView().viewWithTag(301);
  ASSERT_TRUE(mark);
  EXPECT_FALSE(mark->hidden);
}

TEST_F(ChatTransferModes, EachReceivedKindComesDownByTheAddressesOfTheMode) {
  open();
  struct Road {
    int mode;
    int type;
    std::string path;
    std::string keyParam;  // the query value that names the file
  };
  const std::vector<Road> roads = {
      {kLegacyMode, 1, "/image/download", "key"},
      {kLegacyMode, 2, "/filedown", "key"},
      {kLegacyMode, 4, "/filedown", "key"},
      {kLegacyMode, 7, "/filedown", "key"},
      {kResumableMode, 1, "/FilesService/download/", "token"},
      {kResumableMode, 2, "/FilesService/download/", "token"},
      {kResumableMode, 4, "/FilesService/download/", "token"},
      {kResumableMode, 7, "/FilesService/download/", "token"},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE("mode " + std::to_string(road.mode) + ", type " + std::to_string(road.type));
    UserDefaults::setMaxSendFileSize(road.mode);
    const std::string bytes = modesSeededBytes(3000, static_cast<uint32_t>(road.mode * 10 + road.type));
    const std::string key = files().putFile(bytes, "held.bin");
    // A clip's body may carry more after its key; the key alone is asked for.
    const std::string body = road.type == 2 ? key + "_4" : key;
    const std::string name = road.type == 2   ? "clip" + std::to_string(road.mode) + ".amr"
                             : road.type == 4 ? "doc" + std::to_string(road.mode) + ".bin"
                                              : "";
    const int32_t id = storeReceived(road.type, body, name, bytes.size());
    ASSERT_GT(id, 0);
    ChatFileTransfers& transfers = road.type == 4 ? chat->fileTransfers() : chat->mediaTransfers();
    const size_t seen = files().requests().size();
    // The chat shows the record: only a shown record downloads.
    chat->addOneRecordAndScrollToEnd(OrvixDAO::getDatabase()->getConvRecordByMsgId(std::to_string(id)), false);
    transfers.startDownload(id);
    ASSERT_TRUE(pumpUntil([&] { return !transfers.isTransferring(id); }));

    auto got = downloadsSince(seen);
    if (road.type == 1) {
      // The shown picture's thumbnail may come meanwhile, by its own type.
      const std::string thumbnail = road.mode == kLegacyMode ? "1" : "2";
      std::erase_if(got, [&](const auto& g) { return g.params.count("type") && g.params.at("type") == thumbnail; });
    }
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].path, road.path);
    EXPECT_EQ(got[0].params.at(road.keyParam), key);
    if (road.type == 1) {
      EXPECT_EQ(got[0].params.at("type"), road.mode == kLegacyMode ? "0" : "1");
    }

    auto stored = OrvixDAO::getDatabase()->getConvRecordByMsgId(std::to_string(id));
    ASSERT_TRUE(stored);
    const fs::path folder = StringUtil::newRcvFilePath();
    const fs::path destination = road.type == 1   ? folder / (key + ".png")
                                 : road.type == 2 ? folder / name
                                 : road.type == 4 ? folder / conv::talkSessionUtil::getFileName(*stored)
                                                  : folder / (key + ".txt");
    EXPECT_EQ(modesFileText(destination), bytes) << destination;
    // A resumable download keeps its "file_download" row; a legacy one makes
    // none.
    const auto row = FileAssistantDOA::getDatabase()->getDownloadFileWithUploadid(std::to_string(id));
    if (road.mode == kLegacyMode) {
      EXPECT_TRUE(row.download_id.empty());
    } else {
      EXPECT_EQ(row.download_state, 1);
    }
  }
}

}  // namespace
