/*
 * Runs a picture picker on top of the grid: ticks are counted, shown in the send button's title
 * and turned into records for the delegate. The thumbnails hold the ticks, so the count and the
 * records are taken from them anew when needed. A preview is pushed with this object as its source
 * and reads either the whole grid or a list of ticked thumbnails, chosen by isPreViewAllPhotoes_,
 * which is set before the push. next() hands the records over and shows the loading indicator; the
 * "UploadPicFinished" notification then hides it and closes the picker.
 */
#include "FileAssistant/krv_share_thumb_controller.h"

#include "FileAssistant/elc_image_picker_controller.h"
#include "platform/console_log.h"
#include "platform/notification_center.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/button.h"
#include "platform/ui/navigation_controller.h"
#include "util/StringUtil.h"
#include "util/ui/KRVLoadingView.h"
#include "util/ui/UIAdapterUtil.h"

using namespace platform::ui;

namespace fileassistant {

namespace {
std::string pickerText(const std::string& key) { return StringUtil::getLocalizableString(key); }
}  // namespace

KRVShareThumbController::KRVShareThumbController() = default;

KRVShareThumbController::~KRVShareThumbController() {
  // The notification handler captures a bare this, so it must be gone before the object is.
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  selectedAssetsArray_.clear();
  selectedAssetsImages_.clear();
}

ELCImagePickerController* KRVShareThumbController::container() const {
  // Null while the picker is in no navigation controller or in one of another kind, so callers
  // test the result.
  return dynamic_cast<ELCImagePickerController*>(navigationController());
}

double KRVShareThumbController::bottomBarHeight() const { return ELCImagePickerController::kToolbarHeight; }

void KRVShareThumbController::viewDidLoad() {
  ZelmAssetTablePicker::viewDidLoad();
  if (auto* c = container()) {
    c->setToolbarHidden(false);
    UIAdapterUtil::customToolBar(c->toolbar());
  }
}

ZelmImagePreViewViewController* KRVShareThumbController::openPreview() const {
  // Both weak pointers are only ever filled with a ZelmImagePreViewViewController, which makes the
  // static cast valid. The result is a bare pointer: the lock ends with the statement, and
  // something else, such as the navigation stack, must keep the preview alive.
  if (auto p = zelmImagePreCtr_.lock()) return static_cast<ZelmImagePreViewViewController*>(p.get());
  if (auto p = zelmSelectedImagePreCtr_.lock()) return static_cast<ZelmImagePreViewViewController*>(p.get());
  return nullptr;
}

void KRVShareThumbController::viewWillAppear(bool animated) {
  ZelmAssetTablePicker::viewWillAppear(animated);
  maxSelectedCount = kMaxSelected;
  setTitle(pickerText("clearData_pictures"));
  UIAdapterUtil::setLeftButtonItemWithTitleAndTargetAndSelector("", *this, [this] { back(); });
  navigationItem().rightBarButtonItems.clear();
  ELCImagePickerController* c = container();
  // The buttons are made on the first appearance that has a container and then kept, so coming
  // back from a preview does not add a second pair to the toolbar.
  if (!sendbutton_ && c) {
    sendbutton_ = std::make_shared<Button>(ButtonType::Custom, Rect(260, 8, 54, 30));
    sendbutton_->setBackgroundImage(Image::pictureNamed("blue_button.png", Size{54, 30}));
    sendbutton_->setTitle(pickerText("send"));
    sendbutton_->titleLabel().font = Font::boldSystemFont(14);
    sendbutton_->setTitleColor(Color::white());
    sendbutton_->addTarget([this](Control&) { next(); }, kTouchUpInside, this);
    c->toolbar().barTintColor = Color::black();
    c->toolbar().addSubview(sendbutton_);
  }
  if (!previewbutton_ && c) {
    previewbutton_ = std::make_shared<Button>(ButtonType::Custom, Rect(10, 8, 54, 30));
    previewbutton_->setBackgroundImage(Image::pictureNamed("Button_exit_ico.png", Size{54, 30}));
    previewbutton_->backgroundColor = Color::clear();
    previewbutton_->setTitle(pickerText("chats_talksession_message_photo_preview"));
    previewbutton_->titleLabel().font = Font::boldSystemFont(14);
    previewbutton_->setTitleColor(Color::white());
    previewbutton_->addTarget([this](Control&) { clickOnPreviewbutton(); }, kTouchUpInside, this);
    c->toolbar().addSubview(previewbutton_);
  }
  if (previewbutton_) previewbutton_->hidden = false;
  // No preview is open while the grid shows.
  zelmImagePreCtr_.reset();
  zelmSelectedImagePreCtr_.reset();
  // This must follow the two resets: with nothing ticked, a preview still found by openPreview()
  // would leave the send button enabled over the grid.
  setButtonLabels();
  // The view appears again after each preview; without the flag every return would add another
  // observer and one notification would run the handler several times.
  if (!observing_) {
    observing_ = true;
    platform::NotificationCenter::defaultCenter().addObserver(
        this, "UploadPicFinished", [this](const platform::Notification&) { uploadPicFinished(); });
  }
}

void KRVShareThumbController::viewDidAppear(bool animated) {
  ZelmAssetTablePicker::viewDidAppear(animated);
  if (auto* c = container()) c->setToolbarHidden(false);
}

void KRVShareThumbController::viewWillDisappear(bool animated) {
  // Under a preview the send button stays and keeps working.
  if (previewbutton_) previewbutton_->hidden = true;
  // With nothing ticked the grid has disabled this button, but next() can then send the picture on
  // show in the preview.
  if (sendbutton_) sendbutton_->setEnabled(true);
  ZelmAssetTablePicker::viewWillDisappear(animated);
}

void KRVShareThumbController::setButtonLabels() {
  if (!sendbutton_ || !previewbutton_) return;
  // Ticks decide first: with 3 ticked the title ends in "(3)" and both buttons work. With none
  // ticked, an open preview still allows sending, while the preview button is off because there is
  // no ticked list to show.
  const int n = totalSelectedAssets();
  if (n > 0) {
    sendbutton_->setTitle(pickerText("send") + "(" + std::to_string(std::min(n, maxSelectedCount)) + ")");
    sendbutton_->setEnabled(true);
    previewbutton_->setEnabled(true);
  } else if (openPreview()) {
    sendbutton_->setTitle("发送");
    sendbutton_->setEnabled(true);
    previewbutton_->setEnabled(false);
  } else {
    sendbutton_->setTitle(pickerText("send"));
    sendbutton_->setEnabled(false);
    previewbutton_->setEnabled(false);
  }
}

void KRVShareThumbController::didSelectedAsset(ZelmAsset& thumbnail) {
  // The test counts the new tick as already made: a tenth tick gives 10 > 9 and is taken back,
  // leaving nine. The labels are set afterwards so that they show the corrected count.
  if (totalSelectedAssets() > maxSelectedCount) {
    thumbnail.setSelected(false);
    thumbnail.selected();
    std::string title = pickerText("chats_talksession_message_photo_maximum");
    // Only the first "%d" is filled in; a text without one is shown as it stands.
    if (auto at = title.find("%d"); at != std::string::npos) title.replace(at, 2, std::to_string(maxSelectedCount));
    AlertView::make(title, "", nullptr, pickerText("chats_talksession_message_photo_maximum_confirm"))->show();
  }
  setButtonLabels();
}

void KRVShareThumbController::didSelectedAssetDetail(ZelmAsset& thumbnail) {
  auto* nav = navigationController();
  if (!nav) return;
  isPreViewAllPhotoes_ = true;
  // The thumbnail is found by identity, not by content; one that is not in the grid opens the
  // preview at the first picture.
  int at = 0;
  for (size_t i = 0; i < zelmAssets().size(); ++i) {
    if (zelmAssets()[i].get() == &thumbnail) at = static_cast<int>(i);
  }
  auto preview = std::make_shared<ZelmImagePreViewViewController>(at);
  preview->photoSource = this;
  zelmImagePreCtr_ = preview;
  nav->pushViewController(preview, true);
}

void KRVShareThumbController::clickOnPreviewbutton() {
  auto* nav = navigationController();
  if (!nav) return;
  isPreViewAllPhotoes_ = false;
  // The ticked thumbnails are copied into a list of their own, so unticking one inside the preview
  // does not shift the indexes of the others.
  selectedAssetsArray_.clear();
  for (const auto& thumb : zelmAssets()) {
    if (thumb->selected()) selectedAssetsArray_.push_back(thumb);
  }
  auto preview = std::make_shared<ZelmImagePreViewViewController>(0);
  preview->photoSource = this;
  zelmSelectedImagePreCtr_ = preview;
  nav->pushViewController(preview, true);
}

std::vector<WoALAssetPtr> KRVShareThumbController::tickedRecords() {
  std::vector<WoALAssetPtr> out;
  // The records come out in grid order, not in the order in which they were ticked.
  for (const auto& thumb : zelmAssets()) {
    if (thumb->selected()) out.push_back(thumb->asset());
  }
  return out;
}

void KRVShareThumbController::next() {
  selectedAssetsImages_ = tickedRecords();
  // From a preview with nothing ticked the picture on screen goes.
  if (selectedAssetsImages_.empty()) {
    if (auto* preview = openPreview()) {
      // The records are gathered a second time because the first pass ran before the preview made
      // its choice.
      preview->selectCurrentImage();
      selectedAssetsImages_ = tickedRecords();
    }
  }
  // Without records or a delegate no upload starts, so the indicator must not be shown: nothing
  // would follow to hide it.
  if (selectedAssetsImages_.empty() || !pre_delegete) return;
  pre_delegete->uploadManyPics(selectedAssetsImages_);
  auto& indicator = KRVLoadingView::currentIndicator();
  indicator.setCenterMessage(pickerText("chats_talksession_message_photo_sending"));
  indicator.showSpinner();
  indicator.show();
}

void KRVShareThumbController::back() { dismissViewControllerAnimated(true); }

void KRVShareThumbController::uploadPicFinished() {
  KRVLoadingView::currentIndicator().hiddenForcibly(true);
  // Leaving the navigation stack may drop the last owner of this picker, so a reference is held
  // until the method ends.
  auto keep = shared_from_this();
  if (auto* nav = navigationController()) {
    if (dynamic_cast<ZelmImagePreViewViewController*>(nav->topViewController())) nav->popViewControllerAnimated(false);
  }
  dismissViewControllerAnimated(true);
}

const std::vector<std::shared_ptr<ZelmAsset>>& KRVShareThumbController::previewList() const {
  // The result is a reference to a live list, and the count and the item lookup both go through
  // it, so they agree on what an index means.
  return isPreViewAllPhotoes_ ? zelmAssets() : selectedAssetsArray_;
}

int KRVShareThumbController::numberOfPhotosForZelmImagePreViewViewController(ZelmImagePreViewViewController&) {
  return static_cast<int>(previewList().size());
}

ZelmAsset* KRVShareThumbController::imagePreViewViewControllerZelmAssetAtIndex(ZelmImagePreViewViewController&,
                                                                               int index) {
  const auto& list = previewList();
  // With three pictures the indexes 0 to 2 give a thumbnail; a negative one or 3 gives null.
  return index >= 0 && index < static_cast<int>(list.size()) ? list[static_cast<size_t>(index)].get() : nullptr;
}

bool KRVShareThumbController::imagePreViewViewControllerDidSelectAtIndex(ZelmImagePreViewViewController& preview,
                                                                          int index) {
  platform::Console::log("didSelectAtIndex---------" + std::to_string(index));
  ZelmAsset* thumb = imagePreViewViewControllerZelmAssetAtIndex(preview, index);
  if (!thumb) return false;
  thumb->toggleSelection();
  // The state is read back after the toggle, so the preview gets the tick as it really stands;
  // false also stands for an index outside the list.
  return thumb->selected();
}

}  // namespace fileassistant
