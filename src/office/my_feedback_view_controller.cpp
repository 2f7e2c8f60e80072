/*
 * Shows the user's feedback as a table in which each entry holds a second, non-scrolling table of
 * replies. The page asks ServiceMyFeedbackProvider for the entries; on success it empties its
 * caches and reloads. Measuring a row parses its replies, measures all texts and caches the
 * results, and building the cell hands the same results on, so the heights used for layout are the
 * ones the table was given. The constants added while measuring (50, 45 and 18) have to match
 * those subtracted in the two layoutSubviews methods.
 */
#include "office/my_feedback_view_controller.h"

#include "NetWorks/cache/release_at_exit.h"
#include "Utils/date_helpers.h"
#include "Utils/qz_utils.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_measurer.h"
#include "shell/module_button.h"
#include "shell/rez_account.h"
#include "platform/json_text.h"

namespace {
using platform::ui::Rect;

// Wraps by character at `width`, as the labels do, so that the measured height agrees with what
// they draw. An empty text counts as no height at all.
double textHeight(const std::string& text, double size, double width) {
  if (text.empty()) return 0;
  return platform::ui::TextMeasurer::current()
      ->boundingSize(text, platform::ui::Font::systemFont(size), {width, 0}, platform::ui::LineBreakMode::CharWrap)
      .height;
}

std::string timeText(double seconds) { return utils::timeStringWithIntervalFormate(seconds, "yyyy-MM-dd HH:mm"); }
}  // namespace

FeedBackFollowCell::FeedBackFollowCell()
    : platform::ui::TableViewCell(platform::ui::TableViewCellStyle::Default, kReuseIdentifier) {
  selectionStyle = platform::ui::TableViewCellSelectionStyle::None;
  backgroundColor = platform::ui::Color::clear();
  const platform::ui::Color blue = platform::ui::Color::rgb255(0x26, 0x52, 0x90);
  contentLabel = std::make_shared<platform::ui::Label>();
  contentLabel->font = platform::ui::Font::systemFont(14);
  contentLabel->numberOfLines = 0;
  contentLabel->lineBreakMode = platform::ui::LineBreakMode::CharWrap;
  contentLabel->textColor = blue;
  timeLabel = std::make_shared<platform::ui::Label>();
  timeLabel->font = platform::ui::Font::systemFont(12);
  timeLabel->textColor = blue;
  lineImageView = std::make_shared<platform::ui::ImageView>(Rect(1, 0, bounds().width() - 2, 1));
  lineImageView->image = platform::ui::Image::pictureNamed("feedback_line");
  lineImageView->accessibilityLabel = "feedback_line";
  contentView().addSubview(contentLabel);
  contentView().addSubview(timeLabel);
  contentView().addSubview(lineImageView);
}

void FeedBackFollowCell::setFollowInfo(const FeedBackFollowInfo& info) {
  followInfo = info;
  contentLabel->text = info.content;
  // Set even when there is no time, since a reused cell would otherwise keep the time of its
  // former reply.
  timeLabel->text = info.time ? timeText(static_cast<double>(*info.time)) : "";
  setNeedsLayout();
}

void FeedBackFollowCell::layoutSubviews() {
  platform::ui::TableViewCell::layoutSubviews();
  const double w = bounds().width(), h = bounds().height();
  // The 45 points taken off here are those the controller adds to the text height. A text 17 high
  // gives a row of 62: the text gets 17 again, the time starts at y 39 and the line lies at y 60.
  contentLabel->setFrame(Rect(5, 5, std::max(0.0, w - 10), std::max(0.0, h - 45)));
  timeLabel->setFrame(Rect(5, h - 5 - 18, std::max(0.0, w - 10), 18));
  lineImageView->setFrame(Rect(1, h - 1 - 1, std::max(0.0, w - 2), 1));
}

MyFeedbackCell::MyFeedbackCell() : platform::ui::TableViewCell(platform::ui::TableViewCellStyle::Default, "MyFeedbackCell") {
  selectionStyle = platform::ui::TableViewCellSelectionStyle::None;
  contentLabel = std::make_shared<platform::ui::Label>();
  contentLabel->font = platform::ui::Font::systemFont(15);
  contentLabel->numberOfLines = 0;
  contentLabel->lineBreakMode = platform::ui::LineBreakMode::CharWrap;
  contentLabel->textColor = platform::ui::Color::rgb255(0x54, 0x5c, 0x69);
  datetimeLabel = std::make_shared<platform::ui::Label>();
  datetimeLabel->font = platform::ui::Font::systemFont(12);
  datetimeLabel->textColor = platform::ui::Color::rgb255(0x59, 0x59, 0x59);
  // Only a starting frame with no height; layoutSubviews places the picture and the table once the
  // reply heights are known.
  const Rect follow(8, 33, platform::ui::Screen::width() - 15, 0);
  followBgImageView = std::make_shared<platform::ui::ImageView>(follow);
  // The 5-point caps keep the border of the picture unstretched however tall the replies make it.
  followBgImageView->image =
      platform::ui::Image::pictureNamed("feedback_ftablebg")->resizableImageWithCapInsets({5, 5, 5, 5});
  detailTableView = std::make_shared<platform::ui::TableView>(follow, platform::ui::TableViewStyle::Plain);
  detailTableView->scrollEnabled = false;
  detailTableView->separatorStyle = platform::ui::TableViewCellSeparatorStyle::None;
  detailTableView->backgroundColor = platform::ui::Color::clear();
  detailTableView->setDataSource(this);
  detailTableView->setDelegate(this);
  contentView().addSubview(contentLabel);
  contentView().addSubview(datetimeLabel);
  contentView().addSubview(followBgImageView);
  contentView().addSubview(detailTableView);
}

// The table is shared and may outlive the cell, so its plain pointers back to the cell are cleared
// first.
MyFeedbackCell::~MyFeedbackCell() {
  detailTableView->setDataSource(nullptr);
  detailTableView->setDelegate(nullptr);
}

// Fills the entry's text and time and asks for a new layout. A null row empties both; a time that
// is not a number above zero hides its label, and a later valid time shows it again in a reused
// cell.
void MyFeedbackCell::setEntity(const networks::ObjectPtr& row) {
  entity = row;
  contentLabel->text = row ? shell::textValue(*row, "content") : "";
  const nlohmann::json t = row ? row->valueForKey("datetime") : nlohmann::json();
  const bool timed = t.is_number() && t.get<double>() > 0;
  datetimeLabel->hidden = !timed;
  datetimeLabel->text = timed ? timeText(t.get<double>()) : "";
  setNeedsLayout();
}

// The reload can ask for row heights, so setSizeDatas has to be called before this.
void MyFeedbackCell::setFollowListDatas(std::vector<FeedBackFollowInfo> follows) {
  followListDatas = std::move(follows);
  detailTableView->reloadData();
}

void MyFeedbackCell::setSizeDatas(std::vector<double> heights) { sizeDatas = std::move(heights); }

// The sum of the reply heights, for example 62 + 79 = 141. Zero tells layoutSubviews that there is
// no reply block to make room for.
double MyFeedbackCell::getFollowTableHeight() const {
  double h = 0;
  for (double s : sizeDatas) h += s;
  return h;
}

int MyFeedbackCell::tableViewNumberOfRowsInSection(platform::ui::TableView&, int) {
  return static_cast<int>(followListDatas.size());
}

double MyFeedbackCell::tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) {
  // A reply without a stored height gets 0 and so takes no room, instead of reading past the end.
  return ip.row >= 0 && static_cast<size_t>(ip.row) < sizeDatas.size() ? sizeDatas[static_cast<size_t>(ip.row)] : 0;
}

platform::ui::TableViewCellPtr MyFeedbackCell::tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                                                             platform::ui::IndexPath ip) {
  auto cell = std::dynamic_pointer_cast<FeedBackFollowCell>(
      table.dequeueReusableCellWithIdentifier(FeedBackFollowCell::kReuseIdentifier));
  if (!cell) cell = FeedBackFollowCell::loadFromXib();
  if (ip.row < 0 || static_cast<size_t>(ip.row) >= followListDatas.size()) return cell;
  // Set both ways for each row, since a reused cell may have been the last one before. With three
  // replies only row 2 hides its line.
  cell->lineImageView->hidden = static_cast<size_t>(ip.row) + 1 == followListDatas.size();
  cell->setFollowInfo(followListDatas[static_cast<size_t>(ip.row)]);
  return cell;
}

void MyFeedbackCell::layoutSubviews() {
  platform::ui::TableViewCell::layoutSubviews();
  const double h = bounds().height(), w = platform::ui::Screen::width();
  const double f = getFollowTableHeight();
  // Works upwards from the bottom of the cell. A text 20 high with one reply of 62 makes a row of
  // 20 + 50 + 62 + 18 = 150: the replies start at 150 - 62 - 18 = 70, the time at 42, and the text
  // gets 21, one point to spare. Without replies the row is 70 and `top` is 70 too, so text and
  // time stay in the same places.
  const double top = f > 0 ? h - f - 18 : h;
  contentLabel->setFrame(Rect(15, 8, w - 30, f > 0 ? h - f - 50 - 18 + 1 : h - 50 + 1));
  detailTableView->setFrame(Rect(8, top, w - 15, f));
  followBgImageView->setFrame(detailTableView->frame());
  datetimeLabel->setFrame(Rect(15, top - 10 - 18, w - 30, 18));
}

// The refresh view is made in viewDidLoad, so it is still null if the page was never loaded.
MyFeedbackViewController::~MyFeedbackViewController() {
  if (refreshView) refreshView->deallocWithCloseConnect();
}

void MyFeedbackViewController::viewDidLoad() {
  QZListViewController::viewDidLoad();
  QZViewController::setTitle("我的反馈");
  // The picture is drawn at twice the points: the button shows it at half
  // its width and height (a stand-in while the bundle has no artwork).
  auto picture = platform::ui::Image::pictureNamed("btn_writefeedback");
  const bool artwork = picture && !picture->isPlaceholder;
  auto write = std::make_shared<platform::ui::Button>(
      platform::ui::ButtonType::Custom,
      artwork ? Rect(0, 0, picture->size().width / 2, picture->size().height / 2) : Rect(0, 0, 30, 30));
  write->setImage(picture);
  write->accessibilityLabel = "写反馈";
  write->addTarget([this](platform::ui::Control&) { backAction(); }, platform::ui::kTouchUpInside);
  navigationItem().rightBarButtonItems = {platform::ui::BarButtonItem::withCustomView(write)};
  const Rect b = view()->bounds();
  tableView = std::make_shared<platform::ui::TableView>(Rect(0, 0, b.width(), b.height()),
                                                        platform::ui::TableViewStyle::Plain);
  tableView->setDataSource(this);
  tableView->setDelegate(this);
  view()->addSubview(tableView);
  auto footer = std::make_shared<platform::ui::View>(Rect(0, 0, platform::ui::Screen::width(), 60));
  auto thanks = std::make_shared<platform::ui::Label>(Rect(0, 15, platform::ui::Screen::width(), 30));
  thanks->textAlignment = platform::ui::TextAlignment::Center;
  thanks->font = platform::ui::Font::systemFont(14);
  thanks->textColor = platform::ui::Color{0.545, 0.557, 0.584, 1};
  thanks->text = "感谢您的反馈，我们会在第一时间回复您";
  footer->addSubview(thanks);
  tableView->setTableFooterView(footer);
  addRefreshLoadMoreView(1);
  refreshView = refreshLoadMoreView;
  progressHUD = std::make_shared<platform::ui::ProgressHUD>(*view());
  progressHUD->labelText = "正在获取";
  // The indicator stays in the view when hidden, so that later requests can show the same one
  // again.
  progressHUD->removeFromSuperViewOnHide = false;
  progressHUD->hidden = true;
  view()->addSubview(progressHUD);
  // The exit handler holds the page weakly: it does not keep the page alive, and does nothing if
  // the page has already gone.
  std::weak_ptr<ViewController> weak = weak_from_this();
  networks::releaseAtExit(weak, [weak] {
    if (auto self = std::static_pointer_cast<MyFeedbackViewController>(weak.lock())) {
      self->setMyProvider(nullptr);
      self->serviceMyFeedbackProvider.reset();
    }
  });
  // Comes last because the request shows the progress indicator built above.
  requestMyFeedbackData();
}

// Starts a query with the one provider, made on the first call and reused afterwards. An account
// without a user id sends an empty one.
void MyFeedbackViewController::requestMyFeedbackData() {
  if (!serviceMyFeedbackProvider) serviceMyFeedbackProvider = DataProvider::initWithDelegate<ServiceMyFeedbackProvider>(this);
  setMyProvider(serviceMyFeedbackProvider);
  serviceMyFeedbackProvider->setParamListWithUserid(REZAAccountManager::sharedInstance().account()->userid.value_or(""));
  if (progressHUD) progressHUD->show(true);
  serviceMyFeedbackProvider->query();
}

// Reads the replies from the JSON text in the entry's "replyStr". A null row or text that is not
// an array gives no replies. Every array element gives one reply, so an element without content
// still shows as the bare prefix.
std::vector<FeedBackFollowInfo> MyFeedbackViewController::getFollowDatas(const networks::ObjectPtr& row) {
  std::vector<FeedBackFollowInfo> follows;
  const nlohmann::json replies = platform::parseJsonText(row ? shell::textValue(*row, "replyStr") : "");
  if (!replies.is_array()) return follows;
  for (const nlohmann::json& r : replies) {
    FeedBackFollowInfo info;
    const nlohmann::json c = r.is_object() && r.contains("content") ? r["content"] : nlohmann::json();
    info.content = "回复：" + QZUtils::stringFromObject(&c).value_or("");
    const nlohmann::json t = r.is_object() && r.contains("createTime") ? r["createTime"] : nlohmann::json();
    // A missing or unreadable createTime leaves the time unset, and the reply's cell then shows an
    // empty time.
    if (t.is_string()) {
      // The reader answers milliseconds; the reply keeps seconds.
      if (auto millis = utils::dateWithStringFormate(t.get<std::string>(), "yyyy-MM-dd HH:mm:ss.SSS")) {
        // Any fraction of a second is dropped: 1999 milliseconds become 1.
        info.time = *millis / 1000;
      }
    }
    follows.push_back(std::move(info));
  }
  return follows;
}

// There are no rows until the provider exists; afterwards the count follows its list directly.
int MyFeedbackViewController::tableViewNumberOfRowsInSection(platform::ui::TableView&, int) {
  return serviceMyFeedbackProvider ? static_cast<int>(serviceMyFeedbackProvider->allDatas.size()) : 0;
}

// Measures a row once and stores its total height, its reply heights and its parsed replies under
// the same key. In section 0 the key is simply the row number. tableViewCellForRowAtIndexPath
// depends on these stored values.
double MyFeedbackViewController::tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) {
  const int key = ip.row | (ip.section << 4);
  // A stored height is returned without a look at the data, which is why querySuccessed has to
  // empty the caches whenever the list changes.
  if (auto it = sizeList.find(key); it != sizeList.end()) return it->second;
  if (!serviceMyFeedbackProvider || ip.row < 0 || ip.row >= static_cast<int>(serviceMyFeedbackProvider->allDatas.size())) {
    return 0;
  }
  const auto& row = serviceMyFeedbackProvider->allDatas[static_cast<size_t>(ip.row)];
  if (!followDatasDic.count(key)) followDatasDic[key] = getFollowDatas(row);
  const double w = platform::ui::Screen::width();
  // The text label is w - 30 wide, and 50 points cover the margins and the time line below it.
  double total = textHeight(shell::textValue(*row, "content"), 15, w - 30) + 50;
  std::vector<double> subs;
  for (const FeedBackFollowInfo& f : followDatasDic[key]) {
    // Measured 10 points narrower than the reply label, which is the table's w - 15 less 10, so
    // the height errs on the tall side. The 45 points are the margins and the time line that
    // FeedBackFollowCell lays out.
    const double h = textHeight(f.content, 14, w - 35) + 45;
    subs.push_back(h);
    total += h;
  }
  // Room below the reply block, added only when there are replies; MyFeedbackCell takes the same
  // 18 off again.
  if (!subs.empty()) total += 18;
  subSizeList[key] = subs;
  sizeList[key] = total;
  return total;
}

platform::ui::TableViewCellPtr MyFeedbackViewController::tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                                                                       platform::ui::IndexPath ip) {
  auto cell = std::dynamic_pointer_cast<MyFeedbackCell>(table.dequeueReusableCellWithIdentifier("MyFeedbackCell"));
  if (!cell) {
    cell = MyFeedbackCell::loadFromXib();
    // From system 7 the line between entries runs the whole width.
    if (!platform::ui::Device::current().systemVersionBefore(7)) cell->separatorInset = platform::ui::EdgeInsets{0, 0, 0, 0};
  }
  if (!serviceMyFeedbackProvider || ip.row < 0 || ip.row >= static_cast<int>(serviceMyFeedbackProvider->allDatas.size())) {
    return cell;
  }
  // Called for what it stores, not for its result: it makes sure that the replies and heights read
  // below exist for this row.
  tableViewHeightForRowAtIndexPath(table, ip);
  const int key = ip.row | (ip.section << 4);
  // Heights go in before the replies, whose setter reloads the inner table. setEntity comes last
  // and asks for the layout, which by then finds the new heights.
  cell->setSizeDatas(subSizeList[key]);
  cell->setFollowListDatas(followDatasDic[key]);
  cell->setEntity(serviceMyFeedbackProvider->allDatas[static_cast<size_t>(ip.row)]);
  return cell;
}

// The base class sees every provider's result, but only the feedback provider's result goes on
// from here. The caches are emptied before the reload, since the reload asks for heights and would
// otherwise get those of the old list.
void MyFeedbackViewController::querySuccessed(DataProvider* provider) {
  QZListViewController::querySuccessed(provider);
  if (!provider || provider != serviceMyFeedbackProvider.get()) return;
  followDatasDic.clear();
  sizeList.clear();
  subSizeList.clear();
  if (progressHUD) progressHUD->hide(true);
  if (refreshView && refreshView->isRefreshing()) refreshView->endRefreshWithRemindsWordsRemindImage(std::nullopt, nullptr);
  if (tableView) tableView->reloadData();
}

// Leaves the rows and their caches as they are, so entries loaded earlier stay on screen; only the
// indicator and the refresh view are ended.
void MyFeedbackViewController::netRequestFailed(DataProvider* provider) {
  QZListViewController::netRequestFailed(provider);
  if (provider && provider == serviceMyFeedbackProvider.get() && progressHUD) progressHUD->hide(true);
  if (refreshView && refreshView->isRefreshing()) refreshView->endRefreshWithRemindsWordsRemindImage(std::nullopt, nullptr);
}
