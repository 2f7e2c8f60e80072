/*
 * Draws a task's process history as rows of chat-like bubbles. The outer table keeps the records
 * as a JSON array, asks the cell class for row heights and gives each cell its record; the cell
 * derives the texts, side, colours and attachments, and sets its frames in layoutSubviews. Row
 * height and layout are computed separately from the same text measurement, so a change in one has
 * to be matched in the other. A tap on a file travels from the cell's inner table through onFile
 * to the outer table's handler.
 */
#include "office/tasks/task_process_cell.h"

#include "Utils/qz_utils.h"
#include "office/documents/file_cell.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text_measurer.h"
#include "platform/checked_numbers.h"
#include "platform/ui/web_image_view.h"

namespace {
using platform::ui::Color;
using platform::ui::Rect;

std::string processTextOf(const nlohmann::json& record, const char* key) {
  return QZUtils::safeFormatString(QZUtils::member(record, key));
}

// Keeps empty pieces: "a,,b" gives "a", "", "b", and an empty text gives one empty piece. Callers
// therefore test for empty text first, or a record without files would count as having one.
std::vector<std::string> splitAt(const std::string& s, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    const size_t end = s.find(sep, start);
    out.push_back(s.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

// Blanks inside a name go as well as those around it: "a b.doc, c.doc" becomes "ab.doc,c.doc".
std::string withoutBlanks(std::string s) {
  std::erase_if(s, [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
  return s;
}

// A record without a numeric DealType gets kind 0, for which there is no picture.
int kindOf(const nlohmann::json& record) {
  const auto n = QZUtils::numberFromObject(QZUtils::member(record, "DealType"));
  return n ? platform::checkedInteger<int>(*n, 0) : 0;
}

// Shared by the measuring and by the label's frame; if the two differed, lines would wrap
// differently from what the row height allows for.
constexpr double kTextWidth = 200;
}  // namespace

TaskProcessCell::TaskProcessCell()
    : platform::ui::TableViewCell(platform::ui::TableViewCellStyle::Default, kReuseIdentifier) {
  selectionStyle = platform::ui::TableViewCellSelectionStyle::None;
  headProtraitView = std::make_shared<platform::ui::ImageView>();
  headProtraitView->image = platform::ui::Image::pictureNamed("member_placeholderImage");
  headProtraitView->accessibilityLabel = "头像";
  headProtraitView->clipsToBounds = true;
  bubbleBackView = std::make_shared<platform::ui::View>();
  bubbleBackView->cornerRadius = 6;
  contentLabel = std::make_shared<platform::ui::Label>();
  contentLabel->font = platform::ui::Font::systemFont(14);
  contentLabel->numberOfLines = 0;
  contentLabel->textColor = Color::rgb255(0x54, 0x5c, 0x69);
  taskStateView = std::make_shared<platform::ui::ImageView>();
  timeLabel = std::make_shared<platform::ui::Label>();
  timeLabel->font = platform::ui::Font::systemFont(11);
  timeLabel->textColor = Color::rgb255(160, 165, 174);
  nameLabel = std::make_shared<platform::ui::Label>();
  nameLabel->font = platform::ui::Font::systemFont(12);
  nameLabel->textColor = Color::rgb255(0x77, 0x80, 0x8f);
  lineView = std::make_shared<platform::ui::View>();
  lineView->backgroundColor = Color::rgb255(206, 214, 213);
  fileTableView = std::make_shared<platform::ui::TableView>(Rect(), platform::ui::TableViewStyle::Plain);
  fileTableView->backgroundColor = Color::clear();
  fileTableView->separatorColor = Color::clear();
  fileTableView->scrollEnabled = false;
  fileTableView->setDataSource(this);
  fileTableView->setDelegate(this);
  contentView().addSubview(headProtraitView);
  contentView().addSubview(nameLabel);
  contentView().addSubview(timeLabel);
  contentView().addSubview(bubbleBackView);
  bubbleBackView->addSubview(contentLabel);
  bubbleBackView->addSubview(taskStateView);
}

// Measures the text wrapped at the label's width, with a height limit large enough for long
// entries, and adds 50 points of margin. A text 34 points high gives 84.
double TaskProcessCell::cellContentHeightFromText(const std::string& text, double fontSize) {
  const auto measurer = platform::ui::TextMeasurer::current();
  const auto size = measurer->boundingSize(text, platform::ui::Font::systemFont(fontSize), {kTextWidth, 10000});
  return size.height + 50;
}

// The row is 30 points taller than the bubble: 22 above it for the name and time, 8 below. With a
// text measuring 34 and two files the row is 84 + 40 + 70 = 194, and the bubble 84 + 70 + 10 =
// 164.
double TaskProcessCell::cellContentHeightFromData(const nlohmann::json& record) {
  double h = cellContentHeightFromText(processTextOf(record, "DealContent"), 14) + 10 + 30;
  const std::string paths = processTextOf(record, "UpFilePath");
  if (!paths.empty()) h += 35.0 * splitAt(paths, ',').size();
  return h;
}

std::string TaskProcessCell::labImageNameWithType(int kind, bool isSelf) {
  static const char* const kNames[] = {nullptr, nullptr, "task_approvider_lab", "task_back_lab", "task_complete_lab",
                                       "task_guidang_lab", "task_chexiao_lab", "task_zhuanban_lab", "task_zhuanfa_lab"};
  // Checked before the lookup: the table ends at 8, and building a string from its null entries 0
  // and 1 would be undefined. Kind 2 gives "task_approvider_lab.png", or
  // "task_approvider_lab_self.png" for an own entry.
  if (kind < 2 || kind > 8) return "";
  return std::string(kNames[kind]) + (isSelf ? "_self" : "") + ".png";
}

void TaskProcessCell::setLabImageViewWithType(int kind, bool isSelf) {
  // Kind 1 hides the view; other kinds without a picture, such as 0, leave it visible with no
  // image.
  taskStateView->hidden = kind == 1;
  const std::string name = labImageNameWithType(kind, isSelf);
  taskStateView->image = name.empty() ? nullptr : platform::ui::Image::pictureNamed(name);
  taskStateView->accessibilityLabel = name;
}

// Pairs the two comma lists by position. Paths "/1,/2" with names "a, b, c" give a with /1, b with
// /2 and c with an empty path; surplus paths are dropped.
std::vector<TaskProcessFile> TaskProcessCell::filesOf(const nlohmann::json& record) {
  const std::string paths = processTextOf(record, "UpFilePath");
  const std::string names = withoutBlanks(processTextOf(record, "UpFileName"));
  std::vector<TaskProcessFile> out;
  if (paths.empty() || names.empty()) return out;
  const auto p = splitAt(paths, ',');
  const auto n = splitAt(names, ',');
  // The names are the list; a name without a path has nothing to fetch.
  for (size_t i = 0; i < n.size(); ++i) out.push_back({i < p.size() ? p[i] : "", n[i]});
  return out;
}

// Cells are reused, so the texts, colours, picture and hidden flags are all set again, including
// for missing values; otherwise the previous record would show through. Something other than an
// object is treated as an empty record.
void TaskProcessCell::setData(const nlohmann::json& record) {
  data_ = record.is_object() ? record : nlohmann::json::object();
  files = filesOf(data_);
  const nlohmann::json* dealer = QZUtils::member(data_, "Dealer");
  const std::string dealerName = dealer && dealer->is_string() ? dealer->get<std::string>() : "";
  const auto me = QZUtils::getChineseName();
  // Requires a real Dealer text, so that a missing dealer, read as "", cannot match an empty user
  // name.
  isSelf_ = dealer && dealer->is_string() && me && *me == dealerName;
  contentLabel->text = processTextOf(data_, "DealContent");
  timeLabel->text = QZUtils::obtainDateFromstring(processTextOf(data_, "DealDate")).value_or("");
  nameLabel->text = isSelf_ ? "我" : dealerName;
  // The dealer's portrait through the image downloader; a record without a
  // dealer keeps the placeholder.
  const bool named = dealer && dealer->is_string() && !dealerName.empty();
  platform::ui::setImageWithURL(*headProtraitView, named ? QZUtils::getUserIconUrlWithRtxName(dealerName) : "",
                                platform::ui::Image::pictureNamed("member_placeholderImage"));
  bubbleBackView->backgroundColor = isSelf_ ? Color::rgb255(214, 232, 250) : Color::rgb255(240, 242, 245);
  setLabImageViewWithType(kindOf(data_), isSelf_);
  const bool withFiles = !files.empty();
  lineView->hidden = !withFiles;
  fileTableView->hidden = !withFiles;
  // The line and the list join the bubble the first time the cell shows files and stay there
  // afterwards, merely hidden for records without any.
  if (withFiles && !fileTableView->superview()) {
    bubbleBackView->addSubview(lineView);
    bubbleBackView->addSubview(fileTableView);
  }
  // Also needed with no files, so that the list drops the rows of the previous record.
  fileTableView->reloadData();
  // The frames depend on the side and the number of files, both of which may just have changed.
  setNeedsLayout();
}

void TaskProcessCell::layoutSubviews() {
  platform::ui::TableViewCell::layoutSubviews();
  const double w = bounds().size.width;
  // The text's height as the row counts it (the measured text and its
  // margin); the bubble holds it, the attachments and 10 points more.
  const double textH = cellContentHeightFromText(contentLabel->text, 14);
  std::vector<std::string> names;
  names.reserve(files.size());
  for (const auto& f : files) names.push_back(f.name);
  const double filesH = cellContentHeightFromFiles(names);
  const double bubbleH = filesH + textH + 10;
  const double bubbleW = kTextWidth + 20;
  // For w = 320 an own entry has its portrait at 274 to 310 and its bubble at 44 to 264; another
  // person's has the portrait at 10 to 46 and the bubble at 56 to 276. Both sides keep 10 points
  // at the edge and between the two.
  const double headX = isSelf_ ? w - 46 : 10;
  const double bubbleX = isSelf_ ? w - 56 - bubbleW : 56;
  headProtraitView->setFrame(Rect(headX, 10, 36, 36));
  // Half of the 36-point side, which with clipping makes the portrait round.
  headProtraitView->cornerRadius = 18;
  nameLabel->setFrame(Rect(bubbleX, 4, 120, 16));
  nameLabel->textAlignment = isSelf_ ? platform::ui::TextAlignment::Right : platform::ui::TextAlignment::Left;
  timeLabel->setFrame(Rect(isSelf_ ? bubbleX : bubbleX + bubbleW - 110, 4, 110, 16));
  bubbleBackView->setFrame(Rect(bubbleX, 22, bubbleW, bubbleH));
  contentLabel->setFrame(Rect(10, 7, kTextWidth, textH));
  taskStateView->setFrame(Rect(bubbleW - 34, 4, 30, 16));
  const double lineTop = (bubbleH - textH) / 2 - 20 + textH;
  lineView->setFrame(Rect(10, lineTop, kTextWidth, 0.5));
  fileTableView->setFrame(Rect(10, lineView->frame().maxY() + 5, kTextWidth, filesH));
}

// The inner table is a shared object and may outlive the cell, so it must stop pointing at it.
TaskProcessCell::~TaskProcessCell() {
  fileTableView->setDataSource(nullptr);
  fileTableView->setDelegate(nullptr);
}

int TaskProcessCell::tableViewNumberOfRowsInSection(platform::ui::TableView&, int) {
  return static_cast<int>(files.size());
}

platform::ui::TableViewCellPtr TaskProcessCell::tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                                                              platform::ui::IndexPath ip) {
  auto cell = std::dynamic_pointer_cast<FileCell>(table.dequeueReusableCellWithIdentifier(FileCell::kReuseIdentifier));
  if (!cell) cell = FileCell::loadFromXib();
  // The sign is tested before the cast, since a negative row would turn into a huge index.
  if (ip.row >= 0 && static_cast<size_t>(ip.row) < files.size()) cell->setFilename(files[static_cast<size_t>(ip.row)].name);
  return cell;
}

void TaskProcessCell::tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table, platform::ui::IndexPath ip) {
  table.deselectRowAtIndexPath(ip, false);
  if (ip.row < 0 || static_cast<size_t>(ip.row) >= files.size() || !onFile) return;
  // Copied because the handler may lead to a new setData, which replaces files while the call is
  // still running.
  const TaskProcessFile file = files[static_cast<size_t>(ip.row)];
  onFile(file);
}

TaskProcessTableView::TaskProcessTableView(platform::ui::Rect frame)
    : platform::ui::TableView(frame, platform::ui::TableViewStyle::Plain) {
  setDataSource(this);
  setDelegate(this);
}

// Detaches while this part of the object still exists, so the base class is not left with itself
// as a data source whose methods are already gone.
TaskProcessTableView::~TaskProcessTableView() {
  setDataSource(nullptr);
  setDelegate(nullptr);
}

// Stores the records without redrawing; the rows follow at the next reloadData. Anything but an
// array becomes an empty one, because size() of an object would count its members as rows.
void TaskProcessTableView::setData(nlohmann::json records) {
  data_ = records.is_array() ? std::move(records) : nlohmann::json::array();
}

int TaskProcessTableView::tableViewNumberOfRowsInSection(platform::ui::TableView&, int) {
  return static_cast<int>(data_.size());
}

platform::ui::TableViewCellPtr TaskProcessTableView::tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                                                                   platform::ui::IndexPath ip) {
  auto cell = std::dynamic_pointer_cast<TaskProcessCell>(table.dequeueReusableCellWithIdentifier(TaskProcessCell::kReuseIdentifier));
  if (!cell) cell = TaskProcessCell::loadFromXib();
  // Set on each request, as the cell may be a reused one. It reads the table's onFile at the
  // moment of the tap, so the handler can be assigned or changed after the cells were made.
  cell->onFile = [this](const TaskProcessFile& f) {
    if (onFile) onFile(f);
  };
  if (ip.row >= 0 && static_cast<size_t>(ip.row) < data_.size()) cell->setData(data_[static_cast<size_t>(ip.row)]);
  return cell;
}

// Works from the record alone, so a height is available before a cell exists.
double TaskProcessTableView::tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) {
  if (ip.row < 0 || static_cast<size_t>(ip.row) >= data_.size()) return 0;
  return TaskProcessCell::cellContentHeightFromData(data_[static_cast<size_t>(ip.row)]);
}
