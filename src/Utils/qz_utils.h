// The portal's static helpers: reading values out of parsed JSON answers
// without tripping over missing or mistyped fields, and a few text, number
// and time tests and formats the portal screens share.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform::ui {
struct IndexPath;
class TableView;
class TableViewCell;
class Button;
class BarButtonItem;
class Image;
class Label;
class View;
struct Size;
}  // namespace platform::ui

// The small record some list answers carry for an image.
struct Picture {
  std::string name;
  float scale = 0;
  std::string description() const;
  nlohmann::json dictionary() const;
};

// A document packed by zipDocument: its id names the source file.
struct ZipDocumentRecord {
  std::string documentID;
  std::string title;
};

class QZUtils {
 public:
  // The signed-in user as the shell knows it; the shell installs the reader
  // (nobody is signed in until it does).
  struct AccountFacts {
    std::optional<std::string> loginName;
    std::optional<std::string> employeeName;
    std::optional<std::string> unitCode;
    std::string portalBaseUrl;
  };
  static void setAccountReader(std::function<AccountFacts()> reader);

  // The shared instance holds the week-day names: index 0 is empty, then
  // "周日" (1, Sunday) to "周六" (7).
  static QZUtils& sharedInstance();
  std::vector<std::optional<std::string>> weekday;

  // The value under a key of an object (nullptr when missing or when the
  // value is no object): the "nothing" the readers below accept.
  static const nlohmann::json* member(const nlohmann::json& object, const std::string& key);

  // Nothing gives ""; a string itself; null gives nothing; an array or an
  // object its JSON text; a number its decimal text (a boolean "1"/"0").
  static std::optional<std::string> stringFromObject(const nlohmann::json* value);
  // An object itself, or a text that parses as JSON to an object.
  static std::optional<nlohmann::json> dictionaryFromObject(const nlohmann::json* value);
  // An array itself, or a text that parses as JSON to an array.
  static std::optional<nlohmann::json> arrayFromObject(const nlohmann::json* value);
  // A number itself (a boolean as 1/0); a text its double value (0 when it
  // is no number); anything else nothing.
  static std::optional<double> numberFromObject(const nlohmann::json* value);
  static std::optional<double> doubleNumberFromObject(const nlohmann::json* value) { return numberFromObject(value); }

  // Tests.
  static bool isAValidChinaMobileNumber(const std::string& text);
  static bool isValidateEmail(const std::string& text);
  static bool stringIsNumber(const std::string& text);
  static bool isValidateDocument(const std::string& name);
  static bool hasPrefixWithWhiteSpaeOrPageHtml(const std::string& text);
  // The trimmed text as a "tel://" address the system can open; NO for
  // nothing or blanks.
  static bool canTel(const std::optional<std::string>& text);
  // The device's internet reachability (the shell installs the reader;
  // reachable until it does).
  static bool isNetworkReachable();
  static void setReachabilityReader(std::function<bool()> reader);
  // A camera exists and the application may use it.
  static bool isCaptureDevice();

  // The client facts the web views' user agent names; the shell installs
  // the reader (empty texts until it does).
  struct ClientFacts {
    std::string localLanguages;
    std::string modelName;
    std::string screenSize;
  };
  static void setClientFactsReader(std::function<ClientFacts()> reader);
  // Registers "<bundle id>/<short version>(iOS <system version>;<languages>;
  // <model>)<screen size> <model>" as the user-defaults "UserAgent", which
  // every web view sends.
  static void setUserAgentForAppWebView();
  static std::string userAgentForAppWebView();

  // Texts.
  static std::string stringFromIntPrice(int32_t hundredths);
  static std::string stringFromIntPoint(int32_t hundredths);
  // Nothing and "(null)" give ""; anything else its text.
  static std::string safeFormatString(const nlohmann::json* value);
  // The label shows the text (the caller's format already applied) when the
  // object is not empty by safeFormatString, else nothing; the answer says
  // which.
  static bool safeFormatWithObjectLabelText(const nlohmann::json* value, platform::ui::Label& label,
                                            const std::string& text);
  // The same with the format's "%@" and "%d" marks filled, in order, from
  // the texts that follow it.
  static bool safeFormatWithObjectLabelFormat(const nlohmann::json* value, platform::ui::Label& label,
                                              const std::string& format, const std::vector<std::string>& args);
  static std::string stringFromTel(const nlohmann::json* value);
  static std::optional<std::string> numberStringWithString(const std::optional<std::string>& text);
  static std::string stringToNumberString(const std::string& text);
  static std::string removePrefixWhiteSpaeAndPageTag(const std::string& text);

  static std::optional<Picture> pictureFromDictonary(const nlohmann::json* value);
  // One picture, a list of them, or nothing.
  using PictureResult = std::variant<std::monostate, Picture, std::vector<Picture>>;
  // A stored object's value of a property, when the object answers it.
  using EntityReader = std::function<std::optional<nlohmann::json>(const std::string& property)>;
  // A stored object: its property holds JSON text of one picture record or
  // of a list of them (elements that are no record are left out).
  static PictureResult pictureFromEntityProperty(const EntityReader& entity, const std::string& property);
  // A dictionary: the record under the property when it has that key, else
  // the dictionary itself; no JSON text is read on this path.
  static PictureResult pictureFromEntityProperty(const nlohmann::json* entity, const std::string& property);
  static PictureResult pictureFromEntity(const nlohmann::json* entity) {
    return pictureFromEntityProperty(entity, "picsrc");
  }
  static PictureResult pictureFromEntity(const EntityReader& entity) {
    return pictureFromEntityProperty(entity, "picsrc");
  }
  // The signed-in user.
  static std::string getLoginNameWithPlaceholderString(const std::string& placeholder);
  static std::string getLoginName() { return getLoginNameWithPlaceholderString(""); }
  static std::optional<std::string> getChineseName();
  static std::optional<std::string> getUnitCode();
  static std::string getUserIconUrlWithRtxName(const std::string& loginName);

  // Times. "seconds" and "milliseconds" count from 1970 (UTC); the zone is
  // "Asia/Shanghai" where the name says so, else the device's.
  static uint64_t currentDayTimestamp();
  static int64_t timeStampFromCurrentTime();
  // Milliseconds of the text read with the pattern in Asia/Shanghai; 0 when
  // it does not match or lies before 1970.
  static uint64_t timeFromTimeStringDateFormat(const std::string& text, const std::string& pattern);
  static uint64_t timeFromTimeString(const std::string& text);
  static uint64_t timeFromDateString(const std::string& text);
  // Milliseconds as a number or a numeric text, formatted in Asia/Shanghai.
  static std::string dateStringWithTimeDateFormat(const nlohmann::json& millis, const std::string& pattern);
  static std::string timeStringWithTime(int64_t seconds);   // "03月05日"
  static std::string hoursStringWithTime(int64_t seconds);  // "03月05日 14:07", Asia/Shanghai
  static std::string confromTimespStrToDate(int32_t seconds);  // "HH:mm"
  static std::string timeStringWithStartTimeEndTime(double start, double end);
  static std::string startTimeEndTime(int64_t start, int64_t end);
  static std::string timeStringWithTimeYearEnableMonthEnableDayEnableHourEnableMinuteEnableWeekdayEnable(
      double seconds, bool year, bool month, bool day, bool hour, bool minute, bool weekday);
  static std::string remainingTimeWithTime(std::optional<double> seconds);
  static std::string remainingTimeWithNewTimeEndTime(double now, double end);
  static float progressFromBeginTimeEndTimeCurrentTime(float begin, float end, float current);
  // The server's "/Date(<milliseconds>)/" as "yyyy-MM-dd HH:mm".
  static std::optional<std::string> obtainDateFromstring(const std::optional<std::string>& text);
  static std::optional<std::string> DateStringFromDateFormatToDateFormat(const std::string& text,
                                                                       const std::string& from,
                                                                       const std::string& to);
  // Milliseconds, or nothing when the text does not match.
  static std::optional<int64_t> DateWithDateStringDateFormat(const std::string& text, const std::string& pattern);
  // Whole days from the second date to the first (milliseconds), toward zero.
  static int32_t dayFromEndDayToNowDay(int64_t endDay, int64_t nowDay);

  // Bar buttons and buttons: custom buttons sending the action on touch-up.
  using Action = std::function<void()>;
  static std::shared_ptr<platform::ui::Button> buttonWithTargetActionImageNameHighlightedImageName(
      Action action, const std::string& imageName, const std::string& highlightedImageName);
  static std::shared_ptr<platform::ui::Button> buttonWithTargetActionImageName(Action action,
                                                                               const std::string& imageName);
  static std::shared_ptr<platform::ui::BarButtonItem> ulvaneBarButtonItemWithTargetActionImageNameHighlightedImageName(
      Action action, const std::string& imageName, const std::string& highlightedImageName);
  static std::shared_ptr<platform::ui::BarButtonItem> ulvaneBarButtonItemWithTargetActionImageName(
      Action action, const std::string& imageName);
  static std::shared_ptr<platform::ui::BarButtonItem> ulvaneBarButtonItemWithTargetActionTitleBackgroundImageName(
      Action action, const std::string& title, const std::string& backgroundImageName);
  static std::shared_ptr<platform::ui::BarButtonItem> pellixBarButtonItemWithTargetActionTitle(
      Action action, const std::string& title);
  static std::shared_ptr<platform::ui::BarButtonItem> triangleBarButtonItemWithTargetActionTitle(
      Action action, const std::string& title);

  // Images and views.
  static std::shared_ptr<const platform::ui::Image> rescaleImageToSizeWithImage(const platform::ui::Size& size,
                                                                           const platform::ui::Image& image);
  static std::shared_ptr<const platform::ui::Image> imageWithContentFileNameOfType(const std::string& name,
                                                                              const std::string& type);
  static std::shared_ptr<const platform::ui::Image> imageWithContentFileName(const std::string& name) {
    return imageWithContentFileNameOfType(name, "png");
  }
  static std::shared_ptr<const platform::ui::Image> imageInMemoryEffectiveWithImageName(const std::string& name);
  // Lays out a row of optional icons from left to right: the next left edge.
  static double loadCellImageViewLeftHasBoolSpacing(platform::ui::View& view, double left, bool has, double spacing);
  // From system version 7.0 on, gives a grouped table's cell the look of a
  // rounded section card: a background card inset 8 points on each side,
  // rounded at the corners its place in the section calls for, and no
  // separator lines on the table.
  static void iOS6GroupedTableViewCellForRowAtIndexPath(platform::ui::TableView* tableView,
                                                        platform::ui::TableViewCell& cell,
                                                        const platform::ui::IndexPath& indexPath);

  // The documents packed for an upload: one stored entry "<title>.zip" per
  // document (its <Documents>/zip/<id>.zip) and "document.json"; the bytes,
  // or nothing for no documents or when the archive cannot be made. The
  // archive is left at <Documents>/zip/<task name>.
  static std::optional<std::string> zipDocumentTaskNameTaskDes(const std::vector<ZipDocumentRecord>& documents,
                                                               const std::string& taskName,
                                                               const std::string& taskDes);

 private:
  QZUtils();
  std::string stringWithDate(int64_t millis) const;
};
