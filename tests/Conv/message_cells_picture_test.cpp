// A chat table with one message of each kind, drawn as the console's
// picture draws the screen. Set ORVIX_CELLS_PICTURE to a folder to keep
// the pictures for looking at them.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Conv/render/message_cell_factory.h"
#include "Conv/render/talk_session_util.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view_controller.h"
#include "render/pango_text_measurer.h"
#include "render/picture_support.h"
#include "store/records/conv_record.h"
#include "support/screen_fixture.h"
#include "support/test_support.h"

namespace {

using namespace platform::ui;

// Serves two subfolders of the test's temporary folder. Every id reads as download state 3 and
// stored states are dropped, so no row can change what another one shows.
class PictureServices : public conv::RenderServices {
 public:
  explicit PictureServices(const testsupport::TempDir& dir) : dir_(dir) {
    std::filesystem::create_directories(dir_ / "r");
    std::filesystem::create_directories(dir_ / "t");
  }
  std::string receiveFolder() const override { return (dir_ / "r").string(); }
  std::string receiveTempFolder() const override { return (dir_ / "t").string(); }
  double chatFontSize() const override { return 16; }
  std::string displayTime(const std::string& t) const override { return t; }
  std::optional<int32_t> storedDownloadState(const std::string&) const override { return 3; }
  void storeDownloadState(const std::string&, int32_t) override {}

 private:
  // Held by reference, so the folder must outlive the services. The fixture declares dir before
  // services, and members are destroyed in reverse order.
  const testsupport::TempDir& dir_;
};

// Feeds the table straight from records, with the row number as the index and no range check.
// Height and cell both come from the record itself, so draw() prepares each record before the
// table asks for either.
class ChatRowSource : public TableViewDataSource, public TableViewDelegate {
 public:
  std::vector<std::shared_ptr<ConvRecord>> records;
  int tableViewNumberOfRowsInSection(TableView&, int) override { return static_cast<int>(records.size()); }
  double tableViewHeightForRowAtIndexPath(TableView&, IndexPath path) override {
    return conv::messageRowHeight(*records[static_cast<size_t>(path.row)]);
  }
  TableViewCellPtr tableViewCellForRowAtIndexPath(TableView& table, IndexPath path) override {
    const auto& r = *records[static_cast<size_t>(path.row)];
    auto cell = conv::messageCellForRecord(table, r);
    // The table may hand back a cell that showed another record, so the configuration runs for
    // every row, not just for new cells.
    conv::configureMessageCell(*cell, r);
    return cell;
  }
};

class MessageCellsPicture : public testsupport::ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    services = std::make_shared<PictureServices>(dir);
    conv::setRenderServices(services);
  }
  void TearDown() override {
    // The services are taken out before the fixture's members go, as they point into its temporary
    // folder.
    conv::setRenderServices(nullptr);
    ScreenFixture::TearDown();
  }

  // Appends a record and returns it, so a test can still set fields such as receiptTips until
  // draw() reads them. Ids count from 1 in the order of adding. A flag of 1 makes a received
  // message, 0 the user's own.
  std::shared_ptr<ConvRecord> add(int32_t type, int32_t flag, const std::string& body) {
    auto r = std::make_shared<ConvRecord>();
    r->msgId = static_cast<int32_t>(rows.records.size() + 1);
    r->msg_type = type;
    r->msg_flag = flag;
    r->msg_body = body;
    r->msg_time = "10:30";
    r->send_flag = 1;
    r->emp_sex = flag;
    r->setEmp_name(flag ? "王小明" : "我");
    rows.records.push_back(r);
    return r;
  }

  // Prepares the records, shows them in a table under a titled controller and snaps the window at
  // twice its size. The table is a local and gets only a pointer to rows, which belongs to the
  // fixture.
  rendertest::Picture draw(const char* name) {
    for (auto& r : rows.records) conv::talkSessionUtil::setPropertyOfConvRecord(*r);
    auto vc = std::make_shared<ViewController>();
    vc->view()->backgroundColor = Color::rgb255(235, 235, 235);
    auto table = std::make_shared<TableView>(Rect(0, 0, 320, 568), TableViewStyle::Plain);
    table->separatorStyle = TableViewCellSeparatorStyle::None;
    table->backgroundColor = Color::rgb255(235, 235, 235);
    table->setDataSource(&rows);
    table->setDelegate(&rows);
    vc->setTitle("王小明");
    showRoot(vc);
    // The view's bounds are read after showRoot has put the controller on screen; the 320 by 568
    // given to the table before is only a starting size.
    table->setFrame(vc->view()->bounds());
    vc->view()->addSubview(table);
    table->reloadData();
    auto picture = rendertest::snap(window(), 2);
    if (const char* folder = std::getenv("ORVIX_CELLS_PICTURE")) {
      picture.image->pngData();
      testsupport::writeFile(std::filesystem::path(folder) / name, *picture.image->pngData());
    }
    return picture;
  }

  testsupport::TempDir dir;
  std::shared_ptr<PictureServices> services;
  ChatRowSource rows;
  // As a member it is in place before SetUp runs, so row heights and drawing go by the same text
  // measurer. Declared last, it is the first to go.
  rendertest::ScopedMeasurer measurer{std::make_shared<render::PangoTextMeasurer>()};
};

// The tests use this count as a low floor, so text may shift a little without failing them, while
// a picture lacking the bubble's green does fail.
int greenish(const rendertest::Picture& p) {
  // The own bubble's fill.
  return p.count(Rect(0, 0, 320, 568), Color::rgb255(158, 234, 106), 0.05);
}

TEST_F(MessageCellsPicture, TextKinds) {
  add(0, 1, "你好，今天下午三点在三楼会议室开会，记得带上季度报告。")->isTimeDisplay = true;
  add(0, 0, "好的，收到[/wx][/ok]");
  add(0, 1, "资料在 http://intranet.example.com/docs 里，有事打 13800138000");
  add(8, 1, "张三邀请李四加入了群聊");
  auto tip = add(0, 0, "请大家周五前确认");
  tip->receiptMsgFlag = 1;
  tip->receiptTips = "3人未读";
  auto longMsg = add(7, 1, "LM1");
  longMsg->file_name = "会议纪要.txt";
  // A message of type 7 takes its text from a file named after its body, here LM1.txt in the
  // receive folder. It has to exist before draw() prepares the records.
  testsupport::writeFile(dir / "r" / "LM1.txt", "会议纪要：第一项，预算；第二项，人员安排；第三项，下周出差。");
  auto p = draw("cells_text.png");
  EXPECT_GT(greenish(p), 200);
}

TEST_F(MessageCellsPicture, NoticesAndLongTexts) {
  add(8, 1, "张三邀请李四、王五、赵六、孙七、周八、吴九、郑十加入了群聊，并把群名称改为“第四季度预算评审小组”")
      ->isTimeDisplay = true;
  auto read = add(0, 1, "已阅请回复");
  read->receiptMsgFlag = 1;
  read->receiptTips = "已读";
  read->readNoticeFlag = 1;
  // The one message of the user's own in this test, so its bubble has to supply the green counted
  // at the end.
  add(0, 0, "第一行\n第二行\n第三行");
  add(0, 1, "[/wx][/ok][/han]今天的天气真不错，我们下午一起去公园散步吧[/tx]");
  auto p = draw("cells_notices.png");
  EXPECT_GT(greenish(p), 100);
}

TEST_F(MessageCellsPicture, MediaAndFiles) {
  testsupport::writeFile(dir / "r" / "P1.png",
                         *Image::filled(Color::rgb255(70, 130, 180), Size{240, 160})->pngData());
  add(1, 1, "P1");
  add(1, 0, "P2");
  auto voice = add(2, 1, "V1");
  voice->file_name = "V1.amr";
  voice->file_size = "8";
  auto mine = add(2, 0, "V2");
  mine->file_name = "V2.amr";
  mine->file_size = "25";
  auto file = add(4, 1, "F1_x");
  file->file_name = "季度计划.docx";
  file->file_size = "123456";
  testsupport::writeFile(dir / "t" / ("5_" + conv::talkSessionUtil::getFileName(*file) + ".zip"), "p");
  auto sent = add(4, 0, "F2_x");
  sent->file_name = "预算.xlsx";
  sent->file_size = "2048";
  // On a file the user sends, 4 is the stopped upload, which adds a control for sending it again
  // beside the card.
  sent->send_flag = 4;
  auto p = draw("cells_media.png");
  EXPECT_GT(greenish(p), 100);
}

}  // namespace

namespace {

TEST_F(MessageCellsPicture, APictureCastsItsShadowAroundTheOutline) {
  const Color steel = Color::rgb255(70, 130, 180);
  testsupport::writeFile(dir / "r" / "P1.png", *Image::filled(steel, Size{240, 160})->pngData());
  add(1, 1, "P1");
  auto p = draw("cells_picture_shadow.png");
  // The picture's own pixels (in the 2x picture).
  int minY = 1 << 30, maxY = -1;
  for (int y = 0; y < p.image->pixelHeight(); ++y) {
    for (int x = 0; x < p.image->pixelWidth(); ++x) {
      if (rendertest::distance(p.image->pixelAt(x, y), steel) > 0.05) continue;
      minY = std::min(minY, y);
      maxY = std::max(maxY, y);
    }
  }
  // With no steel pixel found maxY is still -1, and the test stops here before any sample is
  // taken. A span of 60 rows keeps the two sampled rows at least 28 apart, since each lies 16 in
  // from its end.
  ASSERT_GE(maxY, minY + 60);
  // Just outside the picture's edge on the tail's side, above the tail and
  // below it, the shadow darkens the row's white.
  const Color background = Color::white();
  // The first pixel of the picture along a row.
  auto firstOfRow = [&](int y) {
    for (int x = 0; x < p.image->pixelWidth(); ++x) {
      if (rendertest::distance(p.image->pixelAt(x, y), steel) <= 0.05) return x;
    }
    return -1;
  };
  const struct {
    const char* where;
    int x, y;
  } cases[] = {
      {"left, above the tail", firstOfRow(minY + 16) - 2, minY + 16},
      {"left, below the tail", firstOfRow(maxY - 16) - 2, maxY - 16},
  };
  for (const auto& c : cases) {
    const Color got = p.image->pixelAt(c.x, c.y);
    // The limit is 0.9. The table's plain grey, 235/255 or about 0.92, is too light to pass for a
    // shadow.
    EXPECT_LT(got.red, background.red - 0.1) << c.where;
    // Steel has far more blue than red, so a sample that caught much of the picture's edge would
    // fail here.
    EXPECT_NEAR(got.red, got.blue, 0.02) << c.where << ": the shadow is grey";
  }
}

}  // namespace
