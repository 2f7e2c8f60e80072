#include "office/my_feedback_view_controller.h"

#include "Utils/date_helpers.h"
#include "office/exit_release.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_measurer.h"
#include "shell/module_button.h"
#include "shell/rez_account.h"

namespace {
using platform::ui::Rect;

double textHeight(const std::string& text, double size, double width) {
  if (text.empty()) return 0;
  return platform::ui::TextMeasurer::current()
      ->boundingSize(text, platform::ui::Font::systemFont(size), {width, 0}, platform::ui::LineBreakMode::CharWrap)
      .height;
}

std::string timeText(double seconds) { return utils::timeStringWithIntervalFormate(seconds, "yyyy-MM-dd HH:mm"); }
}  // namespace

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
  followBgImageView = std::make_shared<platform::ui::ImageView>();
  followBgImageView->image =
      platform::ui::Image::pictureNamed("feedback_ftablebg")->resizableImageWithCapInsets({5, 5, 5, 5});
  detailTableView = std::make_shared<platform::ui::View>();
  contentView().addSubview(contentLabel);
  contentView().addSubview(datetimeLabel);
  contentView().addSubview(followBgImageView);
  contentView().addSubview(detailTableView);
}

void MyFeedbackCell::setEntity(const networks::ObjectPtr& row) {
  entity = row;
  contentLabel->text = row ? shell::textValue(*row, "content") : "";
  const nlohmann::json t = row ? row->valueForKey("datetime") : nlohmann::json();
  const bool timed = t.is_number() && t.get<double>() > 0;
  datetimeLabel->hidden = !timed;
  datetimeLabel->text = timed ? timeText(t.get<double>()) : "";
  setNeedsLayout();
}

void MyFeedbackCell::setFollowListDatas(std::vector<FeedBackFollowInfo> follows, std::vector<double> heights) {
  followListDatas = std::move(follows);
  sizeDatas = std::move(heights);
  for (auto& l : followLabels) l->removeFromSuperview();
  for (auto& l : followTimeLabels) l->removeFromSuperview();
  for (auto& l : followLines) l->removeFromSuperview();
  followLabels.clear();
  followTimeLabels.clear();
  followLines.clear();
  for (const FeedBackFollowInfo& f : followListDatas) {
    auto content = std::make_shared<platform::ui::Label>();
    content->font = platform::ui::Font::systemFont(14);
    content->numberOfLines = 0;
    content->lineBreakMode = platform::ui::LineBreakMode::CharWrap;
    content->textColor = platform::ui::Color::rgb255(0x26, 0x52, 0x90);
    content->text = f.content;
    auto time = std::make_shared<platform::ui::Label>();
    time->font = platform::ui::Font::systemFont(12);
    time->textColor = content->textColor;
    time->text = f.time ? timeText(static_cast<double>(*f.time)) : "";
    detailTableView->addSubview(content);
    detailTableView->addSubview(time);
    followLabels.push_back(content);
    followTimeLabels.push_back(time);
    auto line = std::make_shared<platform::ui::ImageView>();
    line->image = platform::ui::Image::pictureNamed("feedback_line");
    line->accessibilityLabel = "feedback_line";
    line->hidden = followLines.size() + 1 == followListDatas.size();
    detailTableView->addSubview(line);
    followLines.push_back(line);
  }
  setNeedsLayout();
}

double MyFeedbackCell::getFollowTableHeight() const {
  double h = 0;
  for (double s : sizeDatas) h += s;
  return h;
}

void MyFeedbackCell::layoutSubviews() {
  platform::ui::TableViewCell::layoutSubviews();
  const double h = bounds().height(), w = platform::ui::Screen::width();
  const double f = getFollowTableHeight();
  const double top = f > 0 ? h - f - 18 : h;
  contentLabel->setFrame(Rect(15, 8, w - 30, f > 0 ? h - f - 50 - 18 + 1 : h - 50 + 1));
  detailTableView->setFrame(Rect(8, top, w - 15, f));
  followBgImageView->setFrame(detailTableView->frame());
  datetimeLabel->setFrame(Rect(15, top - 10 - 18, w - 30, 18));
  double y = 0;
  for (size_t i = 0; i < followLabels.size() && i < sizeDatas.size(); ++i) {
    followLabels[i]->setFrame(Rect(8, y + 5, w - 35, sizeDatas[i] - 45));
    followTimeLabels[i]->setFrame(Rect(8, y + sizeDatas[i] - 5 - 18, w - 35, 18));
    if (i < followLines.size()) followLines[i]->setFrame(Rect(1, y + sizeDatas[i] - 1, w - 15 - 2, 1));
    y += sizeDatas[i];
  }
}

MyFeedbackViewController::~MyFeedbackViewController() {
  if (refreshView) refreshView->deallocWithCloseConnect();
}

void MyFeedbackViewController::viewDidLoad() {
  QZListViewController::viewDidLoad();
  QZViewController::setTitle("我的反馈");
  auto write = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::Custom, Rect(0, 0, 30, 30));
  write->setImage(platform::ui::Image::pictureNamed("btn_writefeedback"));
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
  progressHUD->removeFromSuperViewOnHide = false;
  progressHUD->hidden = true;
  view()->addSubview(progressHUD);
  std::weak_ptr<ViewController> weak = weak_from_this();
  office::releaseAtExit([weak] {
    if (auto self = std::static_pointer_cast<MyFeedbackViewController>(weak.lock())) {
      self->setMyProvider(nullptr);
      self->serviceMyFeedbackProvider.reset();
    }
  });
  requestMyFeedbackData();
}

void MyFeedbackViewController::requestMyFeedbackData() {
  if (!serviceMyFeedbackProvider) serviceMyFeedbackProvider = DataProvider::initWithDelegate<ServiceMyFeedbackProvider>(this);
  setMyProvider(serviceMyFeedbackProvider);
  serviceMyFeedbackProvider->setParamListWithUserid(REZAAccountManager::sharedInstance().account()->userid.value_or(""));
  if (progressHUD) progressHUD->show(true);
  serviceMyFeedbackProvider->query();
}

std::vector<FeedBackFollowInfo> MyFeedbackViewController::getFollowDatas(const networks::ObjectPtr& row) {
  std::vector<FeedBackFollowInfo> follows;
  const nlohmann::json replies = nlohmann::json::parse(row ? shell::textValue(*row, "replyStr") : "", nullptr, false);
  if (!replies.is_array()) return follows;
  for (const nlohmann::json& r : replies) {
    FeedBackFollowInfo info;
    const nlohmann::json c = r.is_object() && r.contains("content") ? r["content"] : nlohmann::json();
    info.content = "回复：" + (c.is_string() ? c.get<std::string>() : std::string());
    const nlohmann::json t = r.is_object() && r.contains("createTime") ? r["createTime"] : nlohmann::json();
    if (t.is_string()) info.time = utils::dateWithStringFormate(t.get<std::string>(), "yyyy-MM-dd HH:mm:ss.SSS");
    follows.push_back(std::move(info));
  }
  return follows;
}

int MyFeedbackViewController::tableViewNumberOfRowsInSection(platform::ui::TableView&, int) {
  return serviceMyFeedbackProvider ? static_cast<int>(serviceMyFeedbackProvider->allDatas.size()) : 0;
}

double MyFeedbackViewController::tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) {
  const int key = ip.row | (ip.section << 4);
  if (auto it = sizeList.find(key); it != sizeList.end()) return it->second;
  if (!serviceMyFeedbackProvider || ip.row < 0 || ip.row >= static_cast<int>(serviceMyFeedbackProvider->allDatas.size())) {
    return 0;
  }
  const auto& row = serviceMyFeedbackProvider->allDatas[static_cast<size_t>(ip.row)];
  if (!followDatasDic.count(key)) followDatasDic[key] = getFollowDatas(row);
  const double w = platform::ui::Screen::width();
  double total = textHeight(shell::textValue(*row, "content"), 15, w - 30) + 50;
  std::vector<double> subs;
  for (const FeedBackFollowInfo& f : followDatasDic[key]) {
    const double h = textHeight(f.content, 14, w - 35) + 45;
    subs.push_back(h);
    total += h;
  }
  if (!subs.empty()) total += 18;
  subSizeList[key] = subs;
  sizeList[key] = total;
  return total;
}

platform::ui::TableViewCellPtr MyFeedbackViewController::tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                                                                       platform::ui::IndexPath ip) {
  auto cell = std::dynamic_pointer_cast<MyFeedbackCell>(table.dequeueReusableCellWithIdentifier("MyFeedbackCell"));
  if (!cell) cell = MyFeedbackCell::loadFromXib();
  if (!serviceMyFeedbackProvider || ip.row < 0 || ip.row >= static_cast<int>(serviceMyFeedbackProvider->allDatas.size())) {
    return cell;
  }
  tableViewHeightForRowAtIndexPath(table, ip);
  const int key = ip.row | (ip.section << 4);
  cell->setFollowListDatas(followDatasDic[key], subSizeList[key]);
  cell->setEntity(serviceMyFeedbackProvider->allDatas[static_cast<size_t>(ip.row)]);
  return cell;
}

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

void MyFeedbackViewController::netRequestFailed(DataProvider* provider) {
  QZListViewController::netRequestFailed(provider);
  if (provider && provider == serviceMyFeedbackProvider.get() && progressHUD) progressHUD->hide(true);
  if (refreshView && refreshView->isRefreshing()) refreshView->endRefreshWithRemindsWordsRemindImage(std::nullopt, nullptr);
}
