/*
 * Hosts the picker's screens with a toolbar of its own laid over the bottom edge, and lays out
 * rows of thumbnails. The toolbar exists from construction but joins the view in loadView, and it
 * is raised again whenever its visibility is set. A row only stores its thumbnails when they are
 * assigned; layoutSubviews later places them, attaches them and gives them their tap handling.
 */
#include "FileAssistant/elc_image_picker_controller.h"

#include "FileAssistant/zelm_asset_table_picker.h"
#include "platform/ui/control.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/touch.h"

using namespace platform::ui;

namespace fileassistant {

ELCImagePickerController::ELCImagePickerController(std::shared_ptr<ViewController> root)
    : NavigationController(std::move(root)), toolbar_(std::make_shared<Toolbar>()) {
  toolbar_->hidden = true;
  toolbar_->autoresizingMask = kFlexibleWidth | kFlexibleTopMargin;
}

void ELCImagePickerController::loadView() {
  NavigationController::loadView();
  const Rect b = view()->bounds();
  toolbar_->setFrame(Rect(0, b.height() - kToolbarHeight, b.width(), kToolbarHeight));
  view()->addSubview(toolbar_);
}

void ELCImagePickerController::setToolbarHidden(bool hidden) {
  toolbar_->hidden = hidden;
  // Above the screen in front, which the stack may just have added.
  if (View* container = toolbar_->superview()) container->bringSubviewToFront(toolbar_.get());
}

bool ELCImagePickerController::isToolbarHidden() const { return !toolbar_ || toolbar_->hidden; }

void ELCImagePickerController::cancelImagePicker() {
  if (delegate) delegate->elcImagePickerControllerDidCancel(*this);
}

// The local reference keeps the picker alive through the dismissal, which may release the last
// other owner, so that the delegate still gets a valid object.
void ELCImagePickerController::selectedAssets(const std::vector<WoALAssetPtr>& records) {
  auto keep = shared_from_this();
  popToRootViewControllerAnimated(false);
  if (ViewController* presenting = presentingViewController()) presenting->dismissViewControllerAnimated(true);
  if (delegate) delegate->elcImagePickerControllerDidFinishPickingMediaWithInfo(*this, records);
}

ELCAssetCell::ELCAssetCell(std::vector<std::shared_ptr<ZelmAsset>> assets, std::string reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, std::move(reuseIdentifier)), row_assets_(std::move(assets)) {}

void ELCAssetCell::setAssets(std::vector<std::shared_ptr<ZelmAsset>> assets) {
  // A thumbnail may have been moved into another row since, so only those still attached to this
  // row are removed.
  for (const auto& old : row_assets_) {
    if (old && old->superview() == this) old->removeFromSuperview();
  }
  row_assets_ = std::move(assets);
}

void ELCAssetCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  const double side = ZelmAsset::side();
  // With a side of 75, thumbnails start at x = 4, 83 and 162. A null entry is skipped and leaves
  // no gap.
  double x = 4;
  for (const auto& thumb : row_assets_) {
    if (!thumb) continue;
    thumb->backgroundColor = Color::black();
    thumb->setFrame(Rect(x, 2, side, side));
    // One recogniser per thumbnail, however often the row is laid out.
    if (thumb->gestureRecognizers().empty()) {
      // The thumbnail owns the recogniser, which owns this closure, so a strong reference here
      // would keep the thumbnail alive forever.
      std::weak_ptr<View> weak = thumb;
      auto tap = std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer&) {
        if (auto t = std::static_pointer_cast<ZelmAsset>(weak.lock())) t->toggleSelectionDetail();
      });
      // The tick button keeps its own taps, as a control's action comes
      // before a tap recogniser of the view around it.
      tap->shouldReceiveTouch = [](GestureRecognizer&, const Touch& t) {
        // Walks up from the touched view. A control met on the way refuses the tap, and the walk
        // ends at the thumbnail, so controls further out have no say.
        for (View* v = t.view; v; v = v->superview()) {
          if (dynamic_cast<Control*>(v)) return false;
          if (dynamic_cast<ZelmAsset*>(v)) break;
        }
        return true;
      };
      thumb->addGestureRecognizer(tap);
    }
    if (thumb->superview() != this) addSubview(thumb);
    x += side + 4;
  }
}

}  // namespace fileassistant
