// The static helpers the portal screens share: date texts, the signed-in
// user's facts, bar buttons as a screen taps them, pictures, and the
// document archive of a task upload.
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>

#include <gtest/gtest.h>
#include <minizip/unzip.h>

#include "Utils/grouped_card_view.h"
#include "Utils/qz_utils.h"
#include "platform/app_info.h"
#include "platform/atomic_file.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/screen.h"
#include "platform/ui/table_view.h"
#include "platform/ui/table_view_cell.h"
#include "platform/ui/view.h"
#include "platform/ui/web_view.h"
#include "platform/run_loop.h"
#include "platform/user_defaults.h"
#include "support/test_support.h"
#include "support/time_zone.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// QZUtils keeps its readers in static state and works out dates from the local zone and the clock,
// so each test runs with a fixed zone, a stopped clock and an empty home folder of its own. The
// members are built before SetUp runs and destroyed after TearDown, so home_ already exists when
// its path is handed over.
class QZUtilsScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Paths::setHomeFolder(home_.path());
  }
  // The account reader is static and would outlive the test that set it. Clearing it here lets a
  // later test start with nobody signed in, which the first expectations of
  // SignedInUserAndPictureRecords depend on.
  void TearDown() override { QZUtils::setAccountReader(nullptr); }
  // 2026-03-05 (a Thursday) 10:00:00 in Shanghai, in seconds.
  static constexpr int64_t kMorning = 1772676000;
  // Day borders and hours follow the local zone. kMorning is 02:00 UTC, so a machine running in
  // UTC would print 02:00 where the texts below expect 10:00.
  testsupport::ScopedTimeZone zone_{"Asia/Shanghai"};
  // The clock counts milliseconds while kMorning is in seconds, hence the factor of 1000. The
  // expectations below mix both units, depending on the helper.
  platform::ScopedManualClock clock_{kMorning * 1000};
  testsupport::TempDir home_;
};

TEST_F(QZUtilsScreens, DateTexts) {
  // An end three hours later falls on the same day, so the range shrinks to one date marked as
  // valid that day. The next case crosses midnight and names both days.
  EXPECT_EQ(QZUtils::timeStringWithStartTimeEndTime(kMorning, kMorning + 3 * 3600), "3月5日 周四 当天有效");
  EXPECT_EQ(QZUtils::timeStringWithStartTimeEndTime(kMorning, kMorning + 86400), "3月5日 周四 至 3月6日 周五");
  // Unlike the weekday form above, this helper does not fold a range within one day: it prints the
  // same date twice. Here the short form appears when start and end are the same second.
  EXPECT_EQ(QZUtils::startTimeEndTime(kMorning, kMorning + 3 * 3600), "03月05日 至 03月05日");
  EXPECT_EQ(QZUtils::startTimeEndTime(kMorning, kMorning), "03月05日 当天有效");
  // Times of a broken answer that no clock reaches show no date.
  constexpr int64_t kFar = INT64_MAX / 10;
  // kFar is about 9.2e17 seconds. Turned into milliseconds it would be about 9.2e20, far beyond
  // the 9.2e18 a signed 64-bit integer holds, so the range has to be tested before any
  // multiplication.
  EXPECT_EQ(QZUtils::startTimeEndTime(kMorning, kFar), "");
  EXPECT_EQ(QZUtils::timeStringWithStartTimeEndTime(1e300, kMorning), "");
  EXPECT_EQ(QZUtils::timeStringWithStartTimeEndTime(kMorning, std::nan("")), "");
  EXPECT_EQ(QZUtils::timeStringWithTime(kFar), "");
  EXPECT_EQ(QZUtils::hoursStringWithTime(-kFar), "");
  EXPECT_EQ(QZUtils::timeStringWithTimeYearEnableMonthEnableDayEnableHourEnableMinuteEnableWeekdayEnable(
                1e300, true, true, true, true, true, true),
            "");
  EXPECT_EQ(QZUtils::timeStringWithTime(kMorning), "03月05日");
  EXPECT_EQ(QZUtils::hoursStringWithTime(kMorning + 7 * 60), "03月05日 10:07");
  // The parameter is a 32-bit count of seconds. 1772676000 is below 2147483647, so the cast loses
  // nothing.
  EXPECT_EQ(QZUtils::confromTimespStrToDate(static_cast<int32_t>(kMorning)), "10:00");
  // The number in the brackets is milliseconds since 1970 in UTC, so zero shows as 08:00 in
  // Shanghai.
  EXPECT_EQ(QZUtils::obtainDateFromstring("/Date(0)/"), "1970-01-01 08:00");
  // The +0800 suffix does not move the time. The milliseconds already name the instant, which is
  // 10:00 in the local zone; adding the offset again would give 18:00.
  EXPECT_EQ(QZUtils::obtainDateFromstring("/Date(1772676000000+0800)/"), "2026-03-05 10:00");
  EXPECT_EQ(QZUtils::obtainDateFromstring("no bracket"), std::nullopt);
  EXPECT_EQ(QZUtils::obtainDateFromstring(std::nullopt), std::nullopt);
  EXPECT_EQ(QZUtils::timeStringWithTimeYearEnableMonthEnableDayEnableHourEnableMinuteEnableWeekdayEnable(
                kMorning, true, true, true, true, true, true),
            "2026年3月5日10时0分周四");
  EXPECT_EQ(QZUtils::timeStringWithTimeYearEnableMonthEnableDayEnableHourEnableMinuteEnableWeekdayEnable(
                kMorning, false, false, false, false, false, false),
            "");

  // The parsers return unsigned milliseconds. Zero therefore stands for a text that does not parse
  // and also for a time before 1970, which an unsigned value cannot hold.
  EXPECT_EQ(QZUtils::timeFromTimeString("2026-03-05 10:00:00"), static_cast<uint64_t>(kMorning) * 1000);
  // Midnight is ten hours before kMorning. The date parser and currentDayTimestamp both return
  // this local midnight, not the UTC one, which would be two hours before kMorning.
  EXPECT_EQ(QZUtils::timeFromDateString("2026-03-05"), static_cast<uint64_t>(kMorning - 10 * 3600) * 1000);
  EXPECT_EQ(QZUtils::currentDayTimestamp(), static_cast<uint64_t>(kMorning - 10 * 3600) * 1000);
  EXPECT_EQ(QZUtils::timeFromTimeString("5 March"), 0u);
  EXPECT_EQ(QZUtils::timeFromTimeString("1969-12-31 00:00:00"), 0u);  // before 1970
  // This one answers in seconds, while currentDayTimestamp above answers in milliseconds.
  EXPECT_EQ(QZUtils::timeStampFromCurrentTime(), kMorning);
  // The time may arrive as a number or as decimal text. The extra 999 milliseconds are cut off,
  // not rounded up to 10:00:01.
  for (const json& millis : {json(kMorning * 1000 + 999), json(std::to_string(kMorning * 1000))}) {
    EXPECT_EQ(QZUtils::dateStringWithTimeDateFormat(millis, "yyyy-MM-dd HH:mm:ss"), "2026-03-05 10:00:00");
  }
  // Times out of any clock's range show no date.
  for (const json& millis : {json(1e300), json(-1e300), json(9.3e18)}) {
    // 9.3e18 is just above the signed 64-bit maximum of about 9.22e18. Converting such a double to
    // an integer is undefined in C++, so it must be refused while still a double.
    EXPECT_EQ(QZUtils::dateStringWithTimeDateFormat(millis, "yyyy-MM-dd HH:mm:ss"), "") << millis.dump();
  }
  EXPECT_EQ(QZUtils::timeStringWithTime(std::numeric_limits<int64_t>::max()), "");
  EXPECT_EQ(QZUtils::timeStringWithTime(std::numeric_limits<int64_t>::min()), "");
  EXPECT_EQ(QZUtils::DateStringFromDateFormatToDateFormat("2026-03-05", "yyyy-MM-dd", "MM/dd"), "03/05");
  // A date text that does not match its source format gives no value at all, where the
  // number-based helpers above give an empty text.
  EXPECT_EQ(QZUtils::DateStringFromDateFormatToDateFormat("March", "yyyy-MM-dd", "MM/dd"), std::nullopt);
  EXPECT_EQ(QZUtils::DateWithDateStringDateFormat("2026-03-05 10:00", "yyyy-MM-dd HH:mm"), kMorning * 1000);
  // Whole days are counted towards zero. Two days and one hour give 2, and in the next line minus
  // one day and one hour gives -1, where rounding down would give -2.
  EXPECT_EQ(QZUtils::dayFromEndDayToNowDay((kMorning + 86400 * 2 + 3600) * 1000, kMorning * 1000), 2);
  EXPECT_EQ(QZUtils::dayFromEndDayToNowDay((kMorning - 86400 - 3600) * 1000, kMorning * 1000), -1);

  struct Case {
    // The targets are measured from the stopped clock at kMorning. The first is 86400 + 7200 + 300
    // + 30 seconds away: 1 day, 2 hours, 5 minutes, with the 30 seconds dropped. Units that are
    // zero are left out, so exactly three hours shows hours alone, and half a minute shows
    // nothing, just like a time already past.
    double target;
    const char* text;
  } remaining[] = {{kMorning + 86400 + 2 * 3600 + 5 * 60 + 30, "1天2小时5分"},
                   {kMorning + 3 * 3600, "3小时"},
                   {kMorning + 30, ""},
                   {kMorning - 60, ""}};
  for (const Case& c : remaining) EXPECT_EQ(QZUtils::remainingTimeWithTime(c.target), c.text) << c.target;
  EXPECT_EQ(QZUtils::remainingTimeWithTime(std::nullopt), "");
  for (double target : {std::nan(""), 1e300, -1e300, std::numeric_limits<double>::infinity()}) {
    EXPECT_EQ(QZUtils::remainingTimeWithTime(target), "") << target;
  }
  // Dates too far apart for a 64-bit difference stop at the 32-bit limits.
  EXPECT_EQ(QZUtils::dayFromEndDayToNowDay(INT64_MAX, INT64_MIN), INT32_MAX);
  // The plain subtraction would overflow a signed 64-bit integer. Even the true distance, about
  // 1.8e19 milliseconds or 2.1e11 days, does not fit the 32-bit result, so it is held at the limit
  // on the matching side.
  EXPECT_EQ(QZUtils::dayFromEndDayToNowDay(INT64_MIN, INT64_MAX), INT32_MIN);
}

TEST_F(QZUtilsScreens, SignedInUserAndPictureRecords) {
  EXPECT_EQ(QZUtils::getLoginName(), "");  // nobody signed in
  EXPECT_EQ(QZUtils::getLoginNameWithPlaceholderString("访客"), "访客");
  QZUtils::setAccountReader([] {
    return QZUtils::AccountFacts{"zhangsan", "张三", std::nullopt, "http://portal.example/tormi3v"};
  });
  EXPECT_EQ(QZUtils::getLoginName(), "zhangsan");
  EXPECT_EQ(QZUtils::getChineseName(), "张三");
  EXPECT_EQ(QZUtils::getUnitCode(), std::nullopt);
  // The picture address is the portal root from the account facts, followed by a fixed path and
  // the given name as the query value.
  EXPECT_EQ(QZUtils::getUserIconUrlWithRtxName("zhangsan"),
            "http://portal.example/tormi3v/m/headPortrait.do?userInfo=zhangsan");

  const json row = {{"name", "a.png"}, {"scale", 2}};
  const std::optional<Picture> p = QZUtils::pictureFromDictonary(&row);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->name, "a.png");
  // JSON equality compares an integer and a floating-point number by value, so this checks that
  // the scale survives the round trip, not which number type it is stored as.
  EXPECT_EQ(p->dictionary(), (json{{"name", "a.png"}, {"scale", 2.0}}));
  const json text = "a.png";
  EXPECT_FALSE(QZUtils::pictureFromDictonary(&text));
}

TEST_F(QZUtilsScreens, BarButtonsSendTheirActionOnTouchUpAndTakeTheirLook) {
  int taps = 0;
  auto item = QZUtils::triangleBarButtonItemWithTargetActionTitle([&taps] { ++taps; }, "全部");
  auto button = std::dynamic_pointer_cast<platform::ui::Button>(item->customView);
  ASSERT_TRUE(button);
  button->sendActionsForControlEvents(platform::ui::kTouchUpInside);
  EXPECT_EQ(taps, 1);
  struct Case {
    const char* title;
    // Two characters give 45 and three give 55, while five characters and the single letter both
    // give 67, so a shorter title does not always mean a narrower button. The rows are ordered by
    // width because the loop also checks that widths never shrink from one row to the next.
    double width;
  } widths[] = {{"全部", 45}, {"已完成", 55}, {"进行中任务", 67}, {"a", 67}};
  double last = 0;
  for (const Case& c : widths) {
    auto b = std::dynamic_pointer_cast<platform::ui::Button>(
        QZUtils::triangleBarButtonItemWithTargetActionTitle(nullptr, c.title)->customView);
    EXPECT_EQ(b->frame().size.width, c.width) << c.title;
    EXPECT_GE(b->frame().size.width, last);
    last = b->frame().size.width;
  }
  // This button shares the counter with the triangle button, so its one tap must bring the total
  // from 1 to 2.
  auto pellix = std::dynamic_pointer_cast<platform::ui::Button>(
      QZUtils::pellixBarButtonItemWithTargetActionTitle([&taps] { ++taps; }, "完成")->customView);
  EXPECT_EQ(pellix->titleForState(platform::ui::kStateNormal), "完成");
  EXPECT_TRUE(pellix->titleLabel().font.bold);
  pellix->sendActionsForControlEvents(platform::ui::kTouchUpInside);
  EXPECT_EQ(taps, 2);
  // A picture that does not exist gives a button of no size.
  auto missing = QZUtils::buttonWithTargetActionImageName(nullptr, "no_such_picture_here");
  // A missing picture still gives a button, not null, so a caller can use the result without a
  // test. The picture's name becomes its accessibility label.
  EXPECT_EQ(missing->frame().size, (platform::ui::Size{0, 0}));
  EXPECT_EQ(missing->accessibilityLabel, "no_such_picture_here");
}

TEST_F(QZUtilsScreens, PicturesAndARowOfOptionalIcons) {
  auto image = platform::ui::Image::filled(platform::ui::Color::white(), {30, 20}, 2);
  auto scaled = QZUtils::rescaleImageToSizeWithImage({100, 50}, *image);
  // The result has exactly the requested pixels, although the source has a ratio of 3:2 and the
  // target 2:1. The source's scale of 2 does not double them either.
  EXPECT_EQ(scaled->pixelWidth(), 100);
  EXPECT_EQ(scaled->pixelHeight(), 50);
  EXPECT_EQ(QZUtils::imageWithContentFileName("no_such_resource"), nullptr);

  platform::ui::View a(platform::ui::Rect(0, 5, 16, 16)), b(platform::ui::Rect(0, 5, 20, 16)),
      c(platform::ui::Rect(0, 5, 12, 16));
  // Each call returns the left edge for the next icon. Starting at 10, the first icon spans 10 to
  // 26 and returns 30. The second is hidden and hands 30 back unchanged. The third spans 30 to 42
  // and returns 46.
  double left = QZUtils::loadCellImageViewLeftHasBoolSpacing(a, 10, true, 4);
  left = QZUtils::loadCellImageViewLeftHasBoolSpacing(b, left, false, 4);
  left = QZUtils::loadCellImageViewLeftHasBoolSpacing(c, left, true, 4);
  EXPECT_FALSE(a.hidden);
  EXPECT_TRUE(b.hidden);
  EXPECT_EQ(c.frame().origin.x, a.frame().maxX() + 4);  // the hidden one takes no room
  EXPECT_EQ(left, c.frame().maxX() + 4);
}

// The archive arrives as bytes but unzOpen64 takes a path, so the bytes go through a scratch file
// first. A failed write or open returns an empty map, and the caller's at() then throws and fails
// the test.
std::map<std::string, std::string> entriesOf(const std::string& bytes, const fs::path& scratch) {
  std::map<std::string, std::string> out;
  if (!platform::writeFileAtomically(scratch, bytes)) return out;
  unzFile uf = unzOpen64(scratch.c_str());
  if (!uf) return out;
  for (int r = unzGoToFirstFile(uf); r == UNZ_OK; r = unzGoToNextFile(uf)) {
    // minizip ends the name with a zero only if it is shorter than the buffer, so archives read
    // here need entry names below 512 bytes.
    char name[512];
    unz_file_info64 info;
    unzGetCurrentFileInfo64(uf, &info, name, sizeof name, nullptr, 0, nullptr, 0);
    std::string content(info.uncompressed_size, '\0');
    unzOpenCurrentFile(uf);
    // An entry of no length has nothing to read but still goes into the map. That lets the test
    // tell an empty entry from one that is absent.
    if (!content.empty()) unzReadCurrentFile(uf, content.data(), static_cast<unsigned>(content.size()));
    unzCloseCurrentFile(uf);
    out[name] = content;
  }
  unzClose(uf);
  return out;
}

TEST_F(QZUtilsScreens, DocumentArchiveHoldsEachDocumentAndTheManifest) {
  const fs::path zips = platform::Paths::documentsFolder() / "zip";
  fs::create_directories(zips);
  // Sources are looked up in the zip folder as the document's identifier plus ".zip". Their
  // content is copied as it is, so this plain text serves as well as a real archive.
  ASSERT_TRUE(platform::writeFileAtomically(zips / "d1.zip", "first"));
  EXPECT_EQ(QZUtils::zipDocumentTaskNameTaskDes({}, "t", "d"), std::nullopt);

  // Each pair holds the identifier to look up and the name to use inside the archive: d1 becomes
  // a.zip. The third pair tries to leave the folder on both sides, once for reading and once for
  // the entry's name.
  const auto bytes = QZUtils::zipDocumentTaskNameTaskDes(
      {{"d1", "a"}, {"missing", "b"}, {"../../x", "../evil"}}, "周报", "本周工作");
  ASSERT_TRUE(bytes);
  const auto entries = entriesOf(*bytes, home_.path() / "read.zip");
  EXPECT_EQ(entries.at("a.zip"), "first");
  EXPECT_EQ(entries.at("b.zip"), "");  // a missing source gives an empty entry
  for (const auto& [name, content] : entries) {
    EXPECT_EQ(name.find('/'), std::string::npos) << name;  // no entry climbs out of the receiver's folder
  }
  const json manifest = json::parse(entries.at("document.json"));
  EXPECT_EQ(manifest["title"], "周报");
  EXPECT_EQ(manifest["content"], "本周工作");
  // The manifest lists all three documents, including the one whose source is missing, so it
  // agrees with the entries and not with the files found.
  EXPECT_EQ(manifest["document"].size(), 3u);
  EXPECT_EQ(manifest["document"][0], "a.zip");
  EXPECT_EQ(manifest["image"], json::array());
  EXPECT_EQ(platform::readWholeFile(zips / "周报"), bytes);  // the archive is kept beside the documents
  EXPECT_FALSE(fs::exists(home_.path() / "tmp" / "周报"));
}

TEST_F(QZUtilsScreens, PicturesFromStoredObjectsAndDictionaries) {
  // The reader answers for "picsrc" alone. It holds its own copy of the value, because the JSON
  // passed in is a temporary of the calling expression.
  auto stored = [](std::optional<json> value) {
    return QZUtils::EntityReader([value](const std::string& property) {
      return property == "picsrc" ? value : std::nullopt;
    });
  };
  // A stored object's property holds JSON text: one record or a list.
  QZUtils::PictureResult one = QZUtils::pictureFromEntity(stored(json(R"({"name":"a.png","scale":2})")));
  ASSERT_TRUE(std::holds_alternative<Picture>(one));
  EXPECT_EQ(std::get<Picture>(one).name, "a.png");
  EXPECT_EQ(std::get<Picture>(one).scale, 2.0f);
  QZUtils::PictureResult list =
      QZUtils::pictureFromEntity(stored(json(R"([{"name":"a.png"},"stray",{"name":"b.png","scale":1.5}])")));
  ASSERT_TRUE(std::holds_alternative<std::vector<Picture>>(list));
  const auto& pictures = std::get<std::vector<Picture>>(list);
  ASSERT_EQ(pictures.size(), 2u);  // the element that is no record is left out
  EXPECT_EQ(pictures[0].name, "a.png");
  EXPECT_EQ(pictures[1].scale, 1.5f);
  // Four ways to have no picture: text that does not parse, text that parses to a number, a value
  // that is not text, and no value.
  for (const std::optional<json>& bad : {std::optional<json>(json("not json {")), std::optional<json>(json("12")),
                                         std::optional<json>(json(7)), std::optional<json>()}) {
    EXPECT_TRUE(std::holds_alternative<std::monostate>(QZUtils::pictureFromEntity(stored(bad))));
  }
  EXPECT_TRUE(std::holds_alternative<std::monostate>(
      QZUtils::pictureFromEntityProperty(stored(json(R"({"name":"a.png"})")), "icon")));  // not answered

  // A dictionary: the record under the property, else the dictionary itself;
  // a text under the property is not read as JSON.
  const json wrapped = {{"picsrc", {{"name", "w.png"}}}};
  const json bare = {{"name", "b.png"}, {"scale", 3}};
  // A text under the property also stops the fall back to the dictionary itself. The key being
  // present decides, even though its value is unusable.
  const json textual = {{"picsrc", R"({"name":"t.png"})"}};
  EXPECT_EQ(std::get<Picture>(QZUtils::pictureFromEntity(&wrapped)).name, "w.png");
  EXPECT_EQ(std::get<Picture>(QZUtils::pictureFromEntity(&bare)).name, "b.png");
  EXPECT_TRUE(std::holds_alternative<std::monostate>(QZUtils::pictureFromEntity(&textual)));
  const json array = json::array({bare});
  EXPECT_TRUE(std::holds_alternative<std::monostate>(QZUtils::pictureFromEntity(&array)));
  // The cast picks the dictionary overload, since the same name also accepts a reader.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(QZUtils::pictureFromEntity(static_cast<const json*>(nullptr))));
}

// One section with a single row and one with three are enough to produce all four places a card
// can have.
class QZUtilsGroupedRows : public platform::ui::TableViewDataSource {
 public:
  int numberOfSectionsInTableView(platform::ui::TableView&) override { return 2; }
  int tableViewNumberOfRowsInSection(platform::ui::TableView&, int section) override { return section == 0 ? 1 : 3; }
};

TEST_F(QZUtilsScreens, GroupedCellsLookLikeRoundedCardsFromSystemSevenOn) {
  // The system version is shared by the whole process, so it is saved here and put back at the end
  // for the tests that follow.
  const std::string savedVersion = platform::ui::Device::current().systemVersion;
  QZUtilsGroupedRows rows;
  struct Case {
    int section, row;
    utils::GroupedCardPlace place;
  } cases[] = {{0, 0, utils::GroupedCardPlace::Alone},
               {1, 0, utils::GroupedCardPlace::First},
               {1, 1, utils::GroupedCardPlace::Middle},
               {1, 2, utils::GroupedCardPlace::Last}};
  platform::ui::Device::current().systemVersion = "7.0";
  for (const Case& c : cases) {
    // The styling call changes the table's separators as well as the cell, so each case gets a
    // fresh table and cannot pass on what an earlier case left behind.
    platform::ui::TableView table(platform::ui::Rect(0, 0, 320, 480), platform::ui::TableViewStyle::Grouped);
    table.setDataSource(&rows);
    table.reloadData();
    platform::ui::TableViewCell cell;
    cell.setFrame(platform::ui::Rect(0, 0, 320, 44));
    QZUtils::iOS6GroupedTableViewCellForRowAtIndexPath(&table, cell, {c.section, c.row});
    auto* card = dynamic_cast<utils::GroupedCardView*>(cell.backgroundView.get());
    ASSERT_NE(card, nullptr) << c.row;
    EXPECT_EQ(card->place(), c.place) << c.section << "," << c.row;
    EXPECT_EQ(card->frame(), platform::ui::Rect(0, 0, 320, 44));
    // The card view fills the cell while the drawn border is narrower: 320 less 8 on each side
    // leaves 304.
    EXPECT_EQ(card->borderPath().bounds(), platform::ui::Rect(8, 0, 304, 44));  // inset 8 on each side
    EXPECT_EQ(cell.backgroundColor, platform::ui::Color::clear());
    // A bounds origin of -8 moves the cell's content 8 to the right, so it lines up with the inset
    // card.
    EXPECT_EQ(cell.contentView().bounds().origin.x, -8);
    EXPECT_EQ(cell.subviews().back().get(), &cell.detailTextLabel());  // the detail text above the card
    EXPECT_EQ(table.separatorStyle, platform::ui::TableViewCellSeparatorStyle::None);
  }
  // The two ends differ: only the last row's border closes along its top.
  utils::GroupedCardView first(platform::ui::Rect(0, 0, 320, 44), 8, utils::GroupedCardPlace::First);
  utils::GroupedCardView last(platform::ui::Rect(0, 0, 320, 44), 8, utils::GroupedCardPlace::Last);
  EXPECT_EQ(first.borderPath(), first.maskPath());
  EXPECT_NE(last.borderPath(), last.maskPath());
  // The closing line ends at the card's top left corner, which lies at x = 8 because of the inset.
  EXPECT_EQ(last.borderPath().elements.back().to, (platform::ui::Point{8, 0}));

  // Before 7.0, or without a table, the cell keeps its own look.
  for (const char* version : {"6.1", "7.0"}) {
    platform::ui::Device::current().systemVersion = version;
    platform::ui::TableView table(platform::ui::Rect(0, 0, 320, 480), platform::ui::TableViewStyle::Grouped);
    table.setDataSource(&rows);
    platform::ui::TableViewCell cell;
    // The two reasons are tested apart: 6.1 comes with a table, and 7.0 comes without one.
    QZUtils::iOS6GroupedTableViewCellForRowAtIndexPath(std::string(version) == "6.1" ? &table : nullptr, cell, {0, 0});
    EXPECT_EQ(cell.backgroundView, nullptr) << version;
    EXPECT_EQ(table.separatorStyle, platform::ui::TableViewCellSeparatorStyle::SingleLine);
  }
  platform::ui::Device::current().systemVersion = savedVersion;
}

TEST_F(QZUtilsScreens, WebViewsSendTheApplicationsUserAgent) {
  const std::string savedVersion = platform::ui::Device::current().systemVersion;
  platform::ui::Device::current().systemVersion = "7.0.4";
  QZUtils::setClientFactsReader([] { return QZUtils::ClientFacts{"zh-Hans", "iPhone 5s", "640*1136"}; });
  QZUtils::setUserAgentForAppWebView();
  const platform::AppInfo& app = platform::AppInfo::current();
  // The version goes through a number: "7.0.4" is read as 7.0 and printed with six decimals. The
  // device name appears twice, inside the brackets and again at the end.
  const std::string expected =
      app.bundleIdentifier + "/" + app.shortVersion + "(iOS 7.000000;zh-Hans;iPhone 5s)640*1136 iPhone 5s";
  EXPECT_EQ(platform::UserDefaults::standard().stringForKey("UserAgent"), expected);

  std::vector<std::string> agents;
  platform::ui::WebView::setFetcher(
      [&agents](const platform::ui::WebRequest& r, std::function<void(platform::ui::WebResponse)> done) {
        agents.push_back(r.userAgent);
        platform::ui::WebResponse out;
        out.status = 200;
        out.body = "<html><body>ok</body></html>";
        done(out);
      });
  auto web = std::make_shared<platform::ui::WebView>(platform::ui::Rect(0, 0, 320, 480));
  web->loadRequest("http://portal.example/page.html");
  platform::RunLoop::main().runUntilIdle();
  // The fetcher refers to the local list of agents, so it must be gone before the test returns.
  // The clean-up stands ahead of the ASSERT below, because a failing ASSERT leaves the function at
  // once and would skip it.
  platform::ui::WebView::setFetcher(nullptr);
  QZUtils::setClientFactsReader(nullptr);
  platform::UserDefaults::standard().removeObjectForKey("UserAgent");
  platform::ui::Device::current().systemVersion = savedVersion;
  ASSERT_EQ(agents.size(), 1u);
  EXPECT_EQ(agents[0], expected);
}

}  // namespace
