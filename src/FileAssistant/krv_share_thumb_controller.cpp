#include "FileAssistant/krv_share_thumb_controller.h"

#include <algorithm>
#include <cmath>

#include "platform/notification_center.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/scroll_view.h"
#include "util/StringUtil.h"
#include "util/ui/KRVLoadingView.h"

using namespace platform::ui;

namespace fileassistant {

namespace {
constexpr double kGap = 4;
constexpr double kThumbBarHeight = 44;

std::string thumbLocalized(const std::string& key) { return StringUtil::getLocalizableString(key); }
}  // namespace

KRVShareThumbController::KRVShareThumbController() {
  platform::NotificationCenter::defaultCenter().addObserver(
      this, "UploadPicFinished", [this](const platform::Notification&) { uploadPicFinished(); });
}

KRVShareThumbController::~KRVShareThumbController() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void KRVShareThumbController::preparePhotos(std::vector<AssetPtr> photos) {
  photos_ = std::move(photos);
  selected_.assign(photos_.size(), false);
  if (grid_) layoutGrid();
}

void KRVShareThumbController::loadView() {
  ViewController::loadView();
  view()->backgroundColor = Color::white();
}

void KRVShareThumbController::viewDidLoad() {
  ViewController::viewDidLoad();
  setTitle(thumbLocalized("clearData_pictures"));
  navigationItem().leftBarButtonItems = {
      BarButtonItem::withTitle(thumbLocalized("cancel"), BarButtonItemStyle::Plain, [this](BarButtonItem&) { cancelAction(); })};
  const Rect b = view()->bounds();
  grid_ = std::make_shared<ScrollView>(Rect(0, 0, b.width(), b.height() - kThumbBarHeight));
  grid_->backgroundColor = Color::white();
  grid_->autoresizingMask = kFlexibleWidth | kFlexibleHeight;
  view()->addSubview(grid_);

  auto bar = std::make_shared<View>(Rect(0, b.height() - kThumbBarHeight, b.width(), kThumbBarHeight));
  bar->backgroundColor = Color::rgb255(40, 40, 40);
  bar->autoresizingMask = kFlexibleWidth | kFlexibleTopMargin;
  view()->addSubview(bar);
  preview_button_ = std::make_shared<Button>(ButtonType::Custom, Rect(8, 7, 70, 30));
  preview_button_->setBackgroundImage(Image::pictureNamed("Button_exit_ico.png", Size{70, 30}));
  preview_button_->setTitle(thumbLocalized("chats_talksession_message_photo_preview"));
  preview_button_->titleLabel().font = Font::boldSystemFont(14);
  preview_button_->setTitleColor(Color::white());
  preview_button_->addTarget([this](Control&) { previewAction(); }, kTouchUpInside, this);
  bar->addSubview(preview_button_);
  send_button_ = std::make_shared<Button>(ButtonType::Custom, Rect(b.width() - 88, 7, 80, 30));
  send_button_->autoresizingMask = kFlexibleLeftMargin;
  send_button_->setBackgroundImage(Image::pictureNamed("blue_button.png", Size{80, 30}));
  send_button_->titleLabel().font = Font::boldSystemFont(14);
  send_button_->setTitleColor(Color::white());
  send_button_->addTarget([this](Control&) { sendAction(); }, kTouchUpInside, this);
  bar->addSubview(send_button_);
  layoutGrid();
}

void KRVShareThumbController::layoutGrid() {
  for (auto sub : std::vector<std::shared_ptr<View>>(grid_->subviews())) sub->removeFromSuperview();
  ticks_.clear();
  for (size_t i = 0; i < photos_.size(); ++i) {
    const double x = kGap + static_cast<double>(i % kColumns) * (kThumbPoints + kGap * 2 / 3 + 1);
    const double y = kGap + static_cast<double>(i / kColumns) * (kThumbPoints + kGap);
    auto cell = std::make_shared<Button>(ButtonType::Custom, Rect(x, y, kThumbPoints, kThumbPoints));
    cell->tag = kThumbTagBase + static_cast<int>(i);
    cell->setImage(photos_[i]->thumbnail());
    cell->accessibilityLabel = photos_[i]->fileName();
    cell->addTarget([this, i](Control&) { toggleSelection(i); }, kTouchUpInside, this);
    auto tick = std::make_shared<ImageView>(Image::pictureNamed("Overlay.png", Size{kThumbPoints, kThumbPoints}));
    tick->setFrame(Rect(0, 0, kThumbPoints, kThumbPoints));
    tick->userInteractionEnabled = false;
    tick->hidden = !selected_[i];
    cell->addSubview(tick);
    ticks_.push_back(tick);
    grid_->addSubview(cell);
  }
  const size_t rows = (photos_.size() + kColumns - 1) / kColumns;
  grid_->setContentSize(Size{grid_->frame().width(), kGap + static_cast<double>(rows) * (kThumbPoints + kGap)});
  refreshButtons();
}

size_t KRVShareThumbController::selectedCount() const {
  return static_cast<size_t>(std::count(selected_.begin(), selected_.end(), true));
}

std::vector<AssetPtr> KRVShareThumbController::selectedAssets() const {
  std::vector<AssetPtr> out;
  for (size_t i = 0; i < photos_.size(); ++i) {
    if (selected_[i]) out.push_back(photos_[i]);
  }
  return out;
}

bool KRVShareThumbController::toggleSelection(size_t index) {
  if (index >= photos_.size() || sending_) return false;
  if (!selected_[index] && selectedCount() >= maxSelectedCount) {
    std::string title = thumbLocalized("chats_talksession_message_photo_maximum");
    if (auto at = title.find("%d"); at != std::string::npos) title.replace(at, 2, std::to_string(maxSelectedCount));
    AlertView::make(title, "", nullptr, thumbLocalized("chats_talksession_message_photo_maximum_confirm"))->show();
    return false;
  }
  selected_[index] = !selected_[index];
  if (index < ticks_.size()) ticks_[index]->hidden = !selected_[index];
  refreshButtons();
  return selected_[index];
}

void KRVShareThumbController::refreshButtons() {
  if (!send_button_) return;
  const size_t n = selectedCount();
  send_button_->setTitle(n == 0 ? thumbLocalized("send") : thumbLocalized("send") + "(" + std::to_string(n) + ")");
  send_button_->setEnabled(n > 0);
  preview_button_->setEnabled(n > 0);
}

void KRVShareThumbController::sendAction() {
  auto items = selectedAssets();
  if (items.empty() || sending_ || !pre_delegete_) return;
  sending_ = true;
  auto& indicator = KRVLoadingView::currentIndicator();
  indicator.setCenterMessage(thumbLocalized("chats_talksession_message_photo_sending"));
  indicator.showSpinner();
  indicator.show();
  pre_delegete_->uploadManyPics(items);
}

void KRVShareThumbController::cancelAction() {
  if (sending_) return;
  dismissViewControllerAnimated(true);
}

void KRVShareThumbController::uploadPicFinished() {
  if (!sending_) return;
  sending_ = false;
  KRVLoadingView::currentIndicator().hiddenForcibly(true);
  dismissViewControllerAnimated(true);
}

void KRVShareThumbController::previewAction() {
  previewed_.clear();
  for (size_t i = 0; i < photos_.size(); ++i) {
    if (selected_[i]) previewed_.push_back(i);
  }
  auto* nav = navigationController();
  if (previewed_.empty() || !nav) return;
  auto preview = std::make_shared<ZelmImagePreViewViewController>(0);
  preview->setPhotoSource(this);
  nav->pushViewController(preview, true);
}

int KRVShareThumbController::numberOfPhotosForZelmImagePreViewViewController(ZelmImagePreViewViewController&) {
  return static_cast<int>(previewed_.size());
}

AssetPtr KRVShareThumbController::imagePreViewViewControllerAssetAtIndex(ZelmImagePreViewViewController&, int index) {
  return index >= 0 && index < static_cast<int>(previewed_.size()) ? photos_[previewed_[index]] : nullptr;
}

bool KRVShareThumbController::imagePreViewViewControllerIsSelectedAtIndex(ZelmImagePreViewViewController&,
                                                                         int index) {
  return index >= 0 && index < static_cast<int>(previewed_.size()) && selected_[previewed_[index]];
}

bool KRVShareThumbController::imagePreViewViewControllerDidSelectAtIndex(ZelmImagePreViewViewController&, int index) {
  if (index < 0 || index >= static_cast<int>(previewed_.size())) return false;
  return toggleSelection(previewed_[index]);
}

}  // namespace fileassistant
