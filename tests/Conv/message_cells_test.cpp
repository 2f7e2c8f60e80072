/*
 * Builds message rows from records and checks, by view tag, which views show, what they say, which
 * picture they hold and where they sit. Records come from record() and go through show(), which
 * prepares the record, measures the row, and sizes and configures the cell. The cells find files
 * and download states through the services installed in SetUp, so whatever a case needs on disk or
 * in the states map is put there before show() runs. Several cases pass one cell through many
 * records, because a table reuses its cells and nothing of an earlier record may stay visible.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include "Conv/render/msg_cell_tags.h"
#include "Conv/render/message_cell_factory.h"
#include "Conv/render/msg_cells.h"
#include "Conv/render/talk_session_util.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"
#include "store/records/conv_record.h"
#include "support/screen_fixture.h"
#include "support/test_support.h"
#include "util/StringUtil.h"

namespace {

namespace tags = conv::tags;
using conv::talkSessionUtil;
using platform::ui::Image;
using platform::ui::ImageView;
using platform::ui::Label;
using platform::ui::Size;
using platform::ui::TableViewCell;
using platform::ui::View;

// Files in a temporary folder and download rows in a map; pictures and
// icons are the bundle's.
class CellServices : public conv::RenderServices {
 public:
  // Both folders are made up front, so a test can write into them at once and a lookup in an empty
  // one finds a real folder.
  explicit CellServices(const testsupport::TempDir& dir) : dir_(dir) {
    std::filesystem::create_directories(dir_ / "receiveFile");
    std::filesystem::create_directories(dir_ / "receiveTempFile");
  }
  std::string receiveFolder() const override { return (dir_ / "receiveFile").string(); }
  std::string receiveTempFolder() const override { return (dir_ / "receiveTempFile").string(); }
  double chatFontSize() const override { return 16; }
  std::string displayTime(const std::string& t) const override { return "今天 " + t; }
  std::optional<int32_t> storedDownloadState(const std::string& id) const override {
    const auto it = states.find(id);
    // An id without a row gives no value, which is kept apart from a stored state of 0.
    if (it == states.end()) return std::nullopt;
    return it->second;
  }
  void storeDownloadState(const std::string& id, int32_t state) override { states[id] = state; }

  // Keyed by the message id in decimal, such as "104", not by the body. Public, so a test can set
  // a state before the cell asks for it.
  std::map<std::string, int32_t> states;

 private:
  // Only a reference: the fixture declares its folder before the services, so the folder is
  // destroyed after them.
  const testsupport::TempDir& dir_;
};

// Expected wording is looked up by key, as a literal here would tie the tests to one language.
std::string text(const char* key) { return StringUtil::getLocalizableString(key); }

class MessageCellsTest : public testsupport::ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    services = std::make_shared<CellServices>(dir);
    conv::setRenderServices(services);
  }
  void TearDown() override {
    // Uninstalled while the temporary folder still exists, since the services hold a reference to
    // it.
    conv::setRenderServices(nullptr);
    ScreenFixture::TearDown();
  }

  // Path of a completely received file; partial downloads go to the temporary receive folder
  // instead.
  std::filesystem::path received(const std::string& name) const {
    return std::filesystem::path(services->receiveFolder()) / name;
  }

  // Makes a record with the fields every kind needs; flag 1 is received, 0 the user's own. Ids
  // start at 101 and the counter is shared by all tests of the fixture, so no two records of a run
  // share a download state or a partial file name. The send_flag of 1 is the finished state, which
  // cases for other states overwrite.
  static std::shared_ptr<ConvRecord> record(int32_t type, int32_t flag, const std::string& body) {
    auto r = std::make_shared<ConvRecord>();
    r->msgId = ++next_id_;
    r->msg_type = type;
    r->msg_flag = flag;
    r->msg_body = body;
    r->msg_time = "10:3" + std::to_string(next_id_ % 10);
    r->send_flag = 1;
    r->emp_id = 7;
    r->setEmp_name("王小明");
    return r;
  }

  // Prepared, sized and configured as a message list does it.
  std::shared_ptr<TableViewCell> show(ConvRecord& r, std::shared_ptr<TableViewCell> cell = nullptr) {
    // Preparation comes first because the height, and for a new cell its kind, are taken from the
    // prepared record.
    talkSessionUtil::setPropertyOfConvRecord(r);
    row_height = conv::messageRowHeight(r);
    // A cell passed in keeps whatever its last record left behind, which is how the reuse tests
    // work.
    if (!cell) cell = conv::newMessageCell(r);
    cell->setFrame(platform::ui::Rect(0, 0, 320, row_height));
    // Layout runs before the configuration so that the content view already has its final width,
    // 300 in a cell 320 wide, when the bubbles are placed.
    cell->layoutIfNeeded();
    conv::configureMessageCell(*cell, r);
    return cell;
  }

  testsupport::TempDir dir;
  std::shared_ptr<CellServices> services;
  // Height of the row last shown, kept for comparing with lowestShownEdge().
  double row_height = 0;
  static inline int32_t next_id_ = 100;
};

View* tagged(TableViewCell& cell, int tag) { return cell.contentView().viewWithTag(tag); }

// A view the cell doesn't have counts as hidden, so the same list of tags can be asked of every
// kind of cell.
bool shown(TableViewCell& cell, int tag) {
  View* v = tagged(cell, tag);
  return v && v->isVisibleInTree();
}

std::string labelText(TableViewCell& cell, int tag) {
  auto* l = dynamic_cast<Label*>(tagged(cell, tag));
  // The marker text keeps a missing label apart from one that is there but empty.
  return l ? l->text : "<no label>";
}

std::string imageName(TableViewCell& cell, int tag) {
  auto* v = dynamic_cast<ImageView*>(tagged(cell, tag));
  // A missing view and a view without a picture both give an empty name.
  return v && v->image ? v->image->name : "";
}

// The views a person tells apart in a message row.
const std::vector<int> kWatched = {tags::kDateBubble, tags::kHead,      tags::kName,       tags::kOwnBubble,
                                   tags::kRcvBubble,  tags::kText,      tags::kFaceText,   tags::kLinkText,
                                   tags::kPicture,    tags::kVoiceButton, tags::kFileCard, tags::kFileControl,
                                   tags::kGroupBox,   tags::kReceiptBox};

// Returning the whole set lets a test catch views that should be hidden as well as those that are
// missing. Tags outside kWatched, such as the voice length or the file state, are not reported and
// need their own checks.
std::set<int> shownOf(TableViewCell& cell) {
  std::set<int> out;
  for (int tag : kWatched) {
    if (shown(cell, tag)) out.insert(tag);
  }
  return out;
}

// The lowest edge of everything shown, in the cell's content view.
double lowestShownEdge(TableViewCell& cell) {
  double bottom = 0;
  for (int tag : kWatched) {
    if (!shown(cell, tag)) continue;
    View* v = tagged(cell, tag);
    // A picture's bubble holds no image: nothing of it shows.
    if (auto* image = dynamic_cast<ImageView*>(v); image && !image->image) continue;
    // Views can be nested, so the edge is converted first: a label ending at 30 inside a bubble
    // that starts at 20 ends at 50 in the content view.
    bottom = std::max(bottom, v->convertRectToView(v->bounds(), &cell.contentView()).maxY());
  }
  return bottom;
}

TEST_F(MessageCellsTest, EveryKindShowsWhatItHolds) {
  // Only PK1 and LK1 are put on the device. PK2 and LK2 have no file, so their rows must fall back
  // to default_pic.png and to the record's file_name.
  testsupport::writeFile(received("PK1.png"), *Image::filled(platform::ui::Color::gray(), Size{200, 100})->pngData());
  testsupport::writeFile(received("LK1.txt"), "会议纪要：第一项，预算；第二项，人员安排；第三项，下周的出差计划。");
  struct Case {
    const char* name;
    // A function and not a record, so each record is made only when its case runs.
    std::function<std::shared_ptr<ConvRecord>()> make;
    std::string cellId;
    std::set<int> visible;
    std::map<int, std::string> texts;
    std::map<int, std::string> pictures;
    int side;  // 1 right (own), -1 left (received), 0 centred
  };
  using R = std::shared_ptr<ConvRecord>;
  // Received rows show the sender's name and the user's own do not; a group notice has neither
  // head nor bubble. Type 0 is spread over three cells by its content: plain text, text with face
  // codes, and text with a link or a phone number.
  const std::vector<Case> cases = {
      {"received text", [] { return record(0, 1, "你好，今天下午开会吗？"); }, "normalTextCellID",
       {tags::kHead, tags::kName, tags::kRcvBubble, tags::kText}, {{tags::kText, "你好，今天下午开会吗？"}, {tags::kName, "王小明"}}, {}, -1},
      {"own text with time", [] { R r = record(0, 0, "好的"); r->isTimeDisplay = true; return r; }, "normalTextCellID",
       {tags::kDateBubble, tags::kHead, tags::kOwnBubble, tags::kText}, {{tags::kText, "好的"}}, {}, 1},
      {"faces", [] { return record(0, 0, "收到[/wx][/ok]"); }, "faceTextCellID",
       {tags::kHead, tags::kOwnBubble, tags::kFaceText}, {}, {}, 1},
      {"link", [] { return record(0, 1, "资料在 http://intranet.example.com/docs 里"); }, "linkTextCellID",
       {tags::kHead, tags::kName, tags::kRcvBubble, tags::kLinkText}, {}, {}, -1},
      {"phone", [] { return record(0, 1, "有事打我电话 13800138000"); }, "linkTextCellID",
       {tags::kHead, tags::kName, tags::kRcvBubble, tags::kLinkText}, {}, {}, -1},
      {"received picture", [] { return record(1, 1, "PK1"); }, "picMsgCellID",
       {tags::kHead, tags::kName, tags::kRcvBubble, tags::kPicture}, {}, {{tags::kPicture, "PK1.png"}}, -1},
      {"own picture not on the device", [] { return record(1, 0, "PK2"); }, "picMsgCellID",
       {tags::kHead, tags::kOwnBubble, tags::kPicture}, {}, {{tags::kPicture, "default_pic.png"}}, 1},
      {"received voice", [] { R r = record(2, 1, "VK1"); r->file_name = "VK1.amr"; r->file_size = "12"; return r; },
       "audioMsgCellID", {tags::kHead, tags::kName, tags::kRcvBubble, tags::kVoiceButton},
       {{tags::kVoiceLength, "12\""}}, {{tags::kSpeaker, "voice_rcv_default.png"}}, -1},
      {"own voice", [] { R r = record(2, 0, "VK2"); r->file_name = "VK2.amr"; r->file_size = "3"; return r; },
       "audioMsgCellID", {tags::kHead, tags::kOwnBubble, tags::kVoiceButton},
       {{tags::kVoiceLength, "3\""}}, {{tags::kSpeaker, "voice_send_default.png"}}, 1},
      {"long message", [] { R r = record(7, 1, "LK1"); r->file_name = "长消息.txt"; return r; }, "normalTextCellID",
       {tags::kHead, tags::kName, tags::kRcvBubble, tags::kText},
       {{tags::kText, "会议纪要：第一项，预算；第二项，人员安排；第三项，下周的出差计划。"}}, {}, -1},
      {"long message not on the device", [] { R r = record(7, 0, "LK2"); r->file_name = "长消息.txt"; return r; },
       "normalTextCellID", {tags::kHead, tags::kOwnBubble, tags::kText}, {{tags::kText, "长消息.txt"}}, {}, 1},
      {"group notice", [] { return record(8, 1, "张三邀请李四加入了群聊"); }, "groupInfoMsgCellID",
       {tags::kGroupBox}, {{tags::kGroupLabel, "张三邀请李四加入了群聊"}}, {}, 0},
      {"receipt", [] { R r = record(0, 1, "请确认收到"); r->receiptMsgFlag = 1; r->receiptTips = "回执"; return r; },
       "normalTextCellID", {tags::kHead, tags::kName, tags::kRcvBubble, tags::kText, tags::kReceiptBox},
       {{tags::kReceiptLabel, "回执"}}, {}, -1},
      {"own receipt", [] { R r = record(0, 0, "周五前交"); r->receiptMsgFlag = 1; r->receiptTips = "2人未读"; return r; },
       "normalTextCellID", {tags::kHead, tags::kOwnBubble, tags::kText, tags::kReceiptBox},
       {{tags::kReceiptLabel, "2人未读"}}, {}, 1},
      {"public service", [] { R r = record(0, 1, "本周服务号推送"); r->recordType = 1; return r; }, "normalTextCellID",
       {tags::kHead, tags::kName, tags::kRcvBubble, tags::kText}, {}, {}, -1},
      {"broadcast record", [] { R r = record(0, 0, "通知：明天放假"); r->recordType = 2; return r; }, "normalTextCellID",
       {tags::kHead, tags::kOwnBubble, tags::kText}, {}, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    R r = c.make();
    auto cell = show(*r);
    EXPECT_EQ(cell->reuseIdentifier(), c.cellId);
    EXPECT_EQ(shownOf(*cell), c.visible);
    for (const auto& [tag, expected] : c.texts) EXPECT_EQ(labelText(*cell, tag), expected) << tag;
    for (const auto& [tag, expected] : c.pictures) EXPECT_EQ(imageName(*cell, tag), expected) << tag;
    // The row holds everything it shows.
    EXPECT_LE(lowestShownEdge(*cell), row_height + 0.5);
    const int bubbleTag = c.side > 0 ? tags::kOwnBubble : tags::kRcvBubble;
    if (c.side != 0) {
      const auto bubble = tagged(*cell, bubbleTag)->frame();
      const auto head = tagged(*cell, tags::kHead)->frame();
      // The content is 300 wide, so 150 is its middle: the user's own head lies wholly in the
      // right half, a received one within the first 60 points. The bubble may reach 4 or 5 points
      // into the head's frame, but no further.
      if (c.side > 0) {
        EXPECT_GT(head.minX(), 150);
        EXPECT_LE(bubble.maxX(), head.minX() + 4);
      } else {
        EXPECT_LT(head.maxX(), 60);
        EXPECT_GE(bubble.minX(), head.maxX() - 5);
      }
    }
    // A picture shows the picture itself, not a bubble image behind it.
    if (r->msg_type.get() == 1) {
      EXPECT_EQ(dynamic_cast<ImageView*>(tagged(*cell, bubbleTag))->image, nullptr);
    } else if (c.side != 0) {
      // Group notices, with side 0, are left out, as they show no bubble.
      EXPECT_NE(dynamic_cast<ImageView*>(tagged(*cell, bubbleTag))->image, nullptr);
    }
  }
}

TEST_F(MessageCellsTest, FileStatesShowTheirTextAndControl) {
  struct Case {
    int32_t flag;         // msg_flag
    int32_t state;        // the stored download state (received) or send_flag (own)
    bool partial;         // a part of the download is on the device
    const char* key;
    const char* control;  // the control's picture; nullptr: hidden
  };
  // The same number means different things by direction: 3 is a running download but a failed
  // upload, and 4 a failed download but a stopped upload. Received states without an entry of
  // their own, here 2 and 9, read like a file not yet fetched, even with a part on the device.
  const std::vector<Case> cases = {
      {1, 0, false, "click_to_download", nullptr},
      {1, 3, true, "downloading", "file_stop_btn.png"},
      {1, 4, true, "download_failure", "send_fail.png"},
      {1, 5, true, "sent_stop", "re_download_btn.png"},
      {1, 2, true, "click_to_download", nullptr},
      {1, 9, true, "click_to_download", nullptr},
      {0, 0, false, "sending", nullptr},
      {0, 1, false, "sent", nullptr},
      {0, 2, false, "sending", "file_stop_btn.png"},
      {0, 3, false, "send_failure", "send_fail.png"},
      {0, 4, false, "sent_stop", "re_upload_btn.png"},
      {0, 5, false, "file_has_expired", nullptr},
      {0, 6, false, "file_upload_waiting", nullptr},
      {0, -1, false, "file_upload_waiting", nullptr},
  };
  // One cell serves every case in turn, as a table reuses it.
  std::shared_ptr<TableViewCell> cell;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.flag) + "/" + std::to_string(c.state));
    auto r = record(4, c.flag, "FK" + std::to_string(c.state) + "_x");
    r->file_name = "季度计划.docx";
    r->file_size = "123456";
    // For a received file the state goes into the services' map below instead, and send_flag keeps
    // the 1 from record().
    if (c.flag == 0) r->send_flag = c.state;
    // The partial file and the stored state are both found by message id: record 105 has the file
    // 105_4.zip and the key "105". Both have to be there before show() prepares the record.
    if (c.partial) {
      testsupport::writeFile(std::filesystem::path(services->receiveTempFolder()) /
                                 (std::to_string(r->msgId.get()) + "_4.zip"),
                             "part");
      services->states[std::to_string(r->msgId.get())] = c.state;
    }
    // The first round makes the cell and the later ones get it back, so a control left over from
    // one state would show up in the next case that expects none.
    cell = show(*r, cell);
    EXPECT_EQ(cell->reuseIdentifier(), "fileMsgCellID");
    // Without this a missing key could pass unnoticed, an empty expected text matching an empty
    // label.
    EXPECT_FALSE(text(c.key).empty());
    EXPECT_EQ(labelText(*cell, tags::kFileState), text(c.key));
    EXPECT_EQ(labelText(*cell, tags::kFileName), "季度计划.docx");
    EXPECT_TRUE(shown(*cell, tags::kFileCard));
    EXPECT_EQ(shown(*cell, tags::kFileControl), c.control != nullptr);
    if (c.control) {
      EXPECT_EQ(imageName(*cell, tags::kFileControl), c.control);
    }
    // The control sits beside the bubble on the bubble's outer side.
    const auto bubble = tagged(*cell, c.flag ? tags::kRcvBubble : tags::kOwnBubble)->frame();
    // The place is checked even where the control is hidden, so it has to be laid out in every
    // state. A received bubble sits on the left, which makes its right side the outer one; for the
    // user's own it is the left.
    const auto control = tagged(*cell, tags::kFileControl)->frame();
    EXPECT_TRUE(c.flag ? control.minX() >= bubble.maxX() : control.maxX() <= bubble.minX());
  }
  // A received file already downloaded; and one the server no longer holds.
  auto done = record(4, 1, "FKD_x");
  done->file_name = "a.pdf";
  // No state is stored for this record; the complete file in the receive folder is enough to count
  // as downloaded.
  testsupport::writeFile(received(talkSessionUtil::getFileName(*done)), "pdf");
  cell = show(*done, cell);
  EXPECT_EQ(labelText(*cell, tags::kFileState), text("downloaded"));
  EXPECT_FALSE(shown(*cell, tags::kFileControl));
  auto expired = record(4, 1, "FKE_x");
  expired->file_name = "b.pdf";
  // 5 means expired on a received file too, as it does for the user's own in the table above.
  expired->send_flag = 5;
  cell = show(*expired, cell);
  EXPECT_EQ(labelText(*cell, tags::kFileState), text("file_has_expired"));
}

TEST_F(MessageCellsTest, ReusedCellsKeepNothingOfTheirPreviousRecord) {
  // A downloading file, then a state update alone once it is done: the stop
  // control goes away without a full configuration.
  auto file = record(4, 1, "FR_x");
  file->file_name = "r.zip";
  testsupport::writeFile(std::filesystem::path(services->receiveTempFolder()) /
                             (std::to_string(file->msgId.get()) + "_4.zip"),
                         "p");
  services->states[std::to_string(file->msgId.get())] = 3;
  auto cell = show(*file);
  ASSERT_TRUE(shown(*cell, tags::kFileControl));
  // Only the record's flag changes here: the test leaves the stored state at 3 and the partial
  // file in place, and does not prepare the record again.
  file->download_flag = 1;
  talkSessionUtil::configureFileDownOrUpLoadSateLabelCellConvRecord(*cell, *file);
  EXPECT_EQ(labelText(*cell, tags::kFileState), text("downloaded"));
  EXPECT_FALSE(shown(*cell, tags::kFileControl));

  // A voice cell: received, then own: the length moves to the other side
  // and is no longer right-aligned.
  auto in = record(2, 1, "VR1");
  in->file_size = "30";
  auto voice = show(*in);
  auto out = record(2, 0, "VR2");
  out->file_size = "4";
  // The returned cell is the one passed in, so the checks go on reading voice.
  show(*out, voice);
  auto* length = dynamic_cast<Label*>(tagged(*voice, tags::kVoiceLength));
  EXPECT_EQ(length->text, "4\"");
  EXPECT_EQ(length->textAlignment, platform::ui::TextAlignment::Left);
  EXPECT_EQ(imageName(*voice, tags::kSpeaker), "voice_send_default.png");
  EXPECT_TRUE(shown(*voice, tags::kOwnBubble));
  EXPECT_FALSE(shown(*voice, tags::kRcvBubble));
  EXPECT_FALSE(shown(*voice, tags::kName));

  // The all-kinds cell: a picture, then a text, then a receipt-less text
  // with a time: the bubble image is back, the picture and tip are gone.
  auto any = talkSessionUtil::tableViewCellWithReuseIdentifier("any");
  show(*record(1, 0, "PX"), any);
  EXPECT_TRUE(shown(*any, tags::kPicture));
  auto tip = record(0, 0, "第一条");
  tip->receiptMsgFlag = 1;
  tip->receiptTips = "1人未读";
  show(*tip, any);
  EXPECT_FALSE(shown(*any, tags::kPicture));
  EXPECT_NE(dynamic_cast<ImageView*>(tagged(*any, tags::kOwnBubble))->image, nullptr);
  EXPECT_TRUE(shown(*any, tags::kReceiptBox));
  auto plain = record(0, 1, "第二条");
  plain->isTimeDisplay = true;
  show(*plain, any);
  // The exact set also rules out the own bubble and the receipt box of the message before.
  EXPECT_EQ(shownOf(*any), (std::set<int>{tags::kDateBubble, tags::kHead, tags::kName, tags::kRcvBubble, tags::kText}));
  EXPECT_EQ(labelText(*any, tags::kText), "第二条");
}

TEST_F(MessageCellsTest, TreesCarryEveryTag) {
  using Make = std::function<std::shared_ptr<TableViewCell>()>;
  // Tags are given as plain numbers and not through the tags constants, so renumbering a view
  // makes this test fail.
  const std::vector<int> common = {100, 101, 200, 202, 203, 204, 205, 300, 301, 302, 303, 910, 911};
  const std::vector<std::pair<Make, std::vector<int>>> cases = {
      {[] { return std::make_shared<conv::NormalTextMsgCell>(); }, {600}},
      {[] { return std::make_shared<conv::FaceTextMsgCell>(); }, {601}},
      {[] { return std::make_shared<conv::LinkTextMsgCell>(); }, {700}},
      {[] { return std::make_shared<conv::PicMsgCell>(); }, {400, 401, 402}},
      {[] { return std::make_shared<conv::AudioMsgCell>(); }, {500, 501, 502}},
      {[] { return std::make_shared<conv::NewFileMsgCell>(); }, {310, 311, 312, 314, 316, 317, 318}},
      {[] { return std::make_shared<conv::FileMsgCell>(); }, {310, 311, 312, 313}},
      {[] { return talkSessionUtil::tableViewCellWithReuseIdentifier("all"); },
       {310, 311, 312, 313, 400, 401, 500, 501, 502, 600, 601, 700, 900, 901}},
  };
  for (const auto& [make, own] : cases) {
    // The cells are checked as built, with no record and no configuration, so the views have to be
    // there from construction on. The lists name what must exist; a further tag in a cell is no
    // failure.
    auto cell = make();
    for (int tag : common) EXPECT_NE(tagged(*cell, tag), nullptr) << cell->reuseIdentifier() << " " << tag;
    for (int tag : own) EXPECT_NE(tagged(*cell, tag), nullptr) << cell->reuseIdentifier() << " " << tag;
  }
  // The file's control is beside the card, not in it.
  conv::NewFileMsgCell file;
  // As a direct child of the content view its frame is in that view's coordinates, and hiding the
  // card does not hide it.
  EXPECT_EQ(tagged(file, 318)->superview(), &file.contentView());
  // The content view is inset by 10 points on both sides.
  file.setFrame(platform::ui::Rect(0, 0, 320, 80));
  file.layoutIfNeeded();
  // The inset is read after layout: 320 less 10 on each side leaves 300.
  EXPECT_EQ(file.contentView().frame().minX(), 10);
  EXPECT_EQ(file.contentView().frame().width(), 300);
  conv::DateCell date;
  EXPECT_NE(tagged(date, 100), nullptr);
  EXPECT_NE(tagged(date, 101), nullptr);
}

TEST_F(MessageCellsTest, TableHandsOutOneCellPerKindAndReusesIt) {
  platform::ui::TableView table(platform::ui::Rect(0, 0, 320, 480), platform::ui::TableViewStyle::Plain);
  int created = 0;
  auto text = record(0, 1, "hi");
  // Type 0 can end in a plain, face or link cell, so this record is prepared before a cell is
  // asked for. The two further down go in unprepared.
  talkSessionUtil::setPropertyOfConvRecord(*text);
  // The table is new and has no cell to hand back, so one must be made and the callback runs once.
  auto cell = conv::messageCellForRecord(table, *text, [&](TableViewCell&, const ConvRecord&) { ++created; });
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(created, 1);
  auto notice = record(8, 1, "x");
  EXPECT_EQ(conv::messageCellForRecord(table, *notice)->reuseIdentifier(), "groupInfoMsgCellID");
  // A kind no cell shows still gets a row.
  auto odd = record(42, 1, "?");
  EXPECT_NE(conv::messageCellForRecord(table, *odd), nullptr);
}

}  // namespace
