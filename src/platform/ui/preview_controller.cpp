/*
 * Shows one file at a time from a data source and offers a menu of applications to open a file in.
 * Each appearance of the preview runs reloadData, then refreshCurrentPreviewItem, then show, which
 * picks one of three stacked views and leaves the others hidden. The menu half keeps the
 * application names behind a mutex shared by all controllers and acts as the delegate of its own
 * action sheet, so button indices lead back to the names in apps_.
 */
#include "platform/ui/preview_controller.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_view.h"
#include "platform/ui/utf16.h"

namespace platform::ui {

namespace fs = std::filesystem;

namespace {
bool isTextFile(const fs::path& p) {
  std::string ext = p.extension().string();
  // The cast matters because tolower is undefined for negative char values. "NOTES.TXT" gives
  // ".TXT" and then ".txt", which matches.
  for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  static const char* kText[] = {".txt", ".log", ".csv", ".json", ".xml", ".md", ".ini"};
  return std::any_of(std::begin(kText), std::end(kText), [&](const char* e) { return ext == e; });
}

// Text as the preview shows it: UTF-16 with its byte-order mark (what the
// IM writes after re-encoding a received text file) or UTF-8.
std::string shownText(const std::string& bytes) {
  // A file shorter than two bytes cannot hold a mark, so it falls through to the UTF-8 path
  // unchanged.
  const auto starts = [&](const char* mark) { return bytes.size() >= 2 && bytes.compare(0, 2, mark) == 0; };
  const bool little = starts("\xFF\xFE");
  if (!little && !starts("\xFE\xFF")) {
    return bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? bytes.substr(3) : bytes;
  }
  std::u16string units;
  units.reserve(bytes.size() / 2);
  // Starts after the two mark bytes and takes whole pairs only, so an odd last byte is dropped.
  for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    // The bytes FF FE 2D 4E are little-endian: a is 2D, b is 4E, and the unit is 4E2D. After FE FF
    // the same unit is stored as 4E 2D.
    units.push_back(static_cast<char16_t>(little ? (b << 8 | a) : (a << 8 | b)));
  }
  return toUtf8(units);
}

std::mutex& appsMutex() {
  static std::mutex m;
  return m;
}
// Hold appsMutex() while using the returned reference; both static accessors do, and they pass
// names in and out by value.
std::vector<std::string>& appsSetting() {
  static std::vector<std::string> apps;
  return apps;
}
}  // namespace

bool PreviewController::canPreviewItem(const PreviewItem& item) {
  std::error_code ec;
  fs::path p = item.previewItemURL();
  // The error code overload makes a missing or unreachable path answer false instead of throwing.
  // Folders fail the regular-file test, and opening the stream tests read access.
  return !p.empty() && fs::is_regular_file(p, ec) && std::ifstream(p).good();
}

void PreviewController::loadView() {
  auto v = std::make_shared<View>(Screen::bounds());
  v->backgroundColor = Color::white();
  setView(v);
  Rect b = v->bounds();
  picture_ = std::make_shared<ImageView>(b);
  picture_->contentMode = ContentMode::ScaleAspectFit;
  picture_->autoresizingMask = kFlexibleWidth | kFlexibleHeight;
  text_ = std::make_shared<TextView>(b);
  text_->editable = false;
  text_->autoresizingMask = kFlexibleWidth | kFlexibleHeight;
  // On a 320 x 480 screen this is a 280 x 240 box starting at (20, 120), the middle half of the
  // height.
  info_ = std::make_shared<Label>(Rect(20, b.height() / 4, b.width() - 40, b.height() / 2));
  info_->numberOfLines = 0;
  info_->textAlignment = TextAlignment::Center;
  for (auto* part : {static_cast<View*>(picture_.get()), static_cast<View*>(text_.get()),
                     static_cast<View*>(info_.get())}) {
    part->hidden = true;
  }
  v->addSubview(picture_);
  v->addSubview(text_);
  v->addSubview(info_);
  navigationItem().setRightBarButtonItem(
      BarButtonItem::withTitle("Done", BarButtonItemStyle::Done, [this](BarButtonItem&) { done(); }));
}

void PreviewController::viewWillAppear(bool) { reloadData(); }

void PreviewController::setCurrentPreviewItemIndex(int index) {
  // Only the lower bound is applied here; the upper one waits for refreshCurrentPreviewItem.
  // Before the view is loaded the index is just kept, and the reload on appearing uses it.
  index_ = std::max(0, index);
  if (isViewLoaded()) refreshCurrentPreviewItem();
}

void PreviewController::reloadData() {
  // A missing data source or a negative answer counts as no items.
  count_ = dataSource ? std::max(0, dataSource->numberOfPreviewItemsInPreviewController(*this)) : 0;
  refreshCurrentPreviewItem();
}

void PreviewController::refreshCurrentPreviewItem() {
  // count_ dates from the last reloadData. With 3 items an index of 5 becomes 2; with none it
  // becomes 0.
  if (index_ >= count_) index_ = std::max(0, count_ - 1);
  item_ = count_ > 0 && dataSource ? dataSource->previewControllerPreviewItemAtIndex(*this, index_) : nullptr;
  show();
}

void PreviewController::show() {
  // Called for its effect: the three part views are null until loadView has run.
  view();
  // All are hidden first, since the previous item may have left a different one visible.
  picture_->hidden = text_->hidden = info_->hidden = true;
  kind_ = PreviewKind::None;
  if (!item_) {
    setTitle("");
    return;
  }
  setTitle(item_->previewItemTitle());
  fs::path p = item_->previewItemURL();
  std::error_code ec;
  uintmax_t size = fs::file_size(p, ec);
  // On failure file_size returns the largest uintmax_t, which would otherwise be printed as the
  // size.
  if (ec) size = 0;
  if (canPreviewItem(*item_)) {
    // Decoding is tried before the extension is looked at, so a picture shows as a picture
    // whatever its file name. A null image falls through to the text test.
    if (ImagePtr image = Image::fromFile(p)) {
      picture_->image = image;
      picture_->hidden = false;
      kind_ = PreviewKind::Picture;
      return;
    }
    // A file of exactly 1048576 bytes still shows as text; one byte more goes to the name and size
    // label.
    if (isTextFile(p) && size <= kMaxTextBytes) {
      // Binary mode keeps the bytes as stored, which shownText needs to find the mark and pair up
      // UTF-16.
      std::ifstream in(p, std::ios::binary);
      std::ostringstream text;
      text << in.rdbuf();
      text_->setText(shownText(text.str()));
      text_->hidden = false;
      kind_ = PreviewKind::Text;
      return;
    }
  }
  // What cannot be shown is named, with its size.
  info_->text = item_->previewItemTitle() + "\n" + std::to_string(size) + " bytes";
  info_->hidden = false;
  kind_ = PreviewKind::Other;
}

void PreviewController::done() {
  // The delegate or the pop may drop the last owner, and the did-dismiss call below still uses
  // this object. The controller must therefore be owned by a shared_ptr.
  auto keep = shared_from_this();
  if (delegate) delegate->previewControllerWillDismiss(*this);
  // Pushed onto a stack it goes back one screen; shown on its own (or as the
  // root of a presented stack) it is dismissed.
  NavigationController* nav = navigationController();
  if (nav && nav->viewControllers().size() > 1 && nav->topViewController() == this) {
    nav->popViewControllerAnimated(true);
  } else if (presentingViewController()) {
    dismissViewControllerAnimated(true);
  }
  if (delegate) delegate->previewControllerDidDismiss(*this);
}

std::shared_ptr<DocumentInteractionController> DocumentInteractionController::interactionControllerWithURL(
    fs::path url) {
  // Shared ownership is what lets weak_from_this in the click handler find an owner to hold.
  return std::make_shared<DocumentInteractionController>(std::move(url));
}

DocumentInteractionController::DocumentInteractionController(fs::path url) : url_(std::move(url)) {}

DocumentInteractionController::~DocumentInteractionController() {
  // The sheet keeps a raw pointer to this controller and may outlive it while others hold the
  // sheet.
  if (sheet_) sheet_->delegate = nullptr;
}

void DocumentInteractionController::setInstalledApplications(std::vector<std::string> names) {
  std::lock_guard<std::mutex> lock(appsMutex());
  appsSetting() = std::move(names);
}

std::vector<std::string> DocumentInteractionController::installedApplications() {
  std::lock_guard<std::mutex> lock(appsMutex());
  return appsSetting();
}

bool DocumentInteractionController::presentOptionsMenuFromRectInView(Rect, View* view, bool) {
  std::error_code ec;
  // A path that is not a regular file gives an empty list, so the next line answers false before
  // the delegate hears anything.
  apps_ = fs::is_regular_file(url_, ec) ? installedApplications() : std::vector<std::string>{};
  if (apps_.empty() || !view) return false;
  if (isMenuVisible()) return true;
  if (delegate) delegate->documentInteractionControllerWillPresentOptionsMenu(*this);
  // The names become the buttons in the order of apps_, which is how a clicked index finds its
  // application.
  sheet_ = ActionSheet::make(name(), this, "Cancel", "", apps_);
  sheet_->showInView(view);
  return true;
}

void DocumentInteractionController::dismissMenuAnimated(bool animated) {
  if (isMenuVisible()) sheet_->dismissWithClickedButtonIndex(sheet_->cancelButtonIndex, animated);
}

bool DocumentInteractionController::isMenuVisible() const { return sheet_ && sheet_->isVisible(); }

void DocumentInteractionController::actionSheetClickedButtonAtIndex(ActionSheet& sheet, int index) {
  // Cancel and out-of-range indices end here, before apps_ is indexed.
  if (index == sheet.cancelButtonIndex || index < 0 || index >= static_cast<int>(apps_.size())) return;
  auto keep = weak_from_this().lock();
  // A copy, because the delegate may present the menu again and replace apps_ during the calls
  // below.
  std::string app = apps_[static_cast<size_t>(index)];
  if (delegate) delegate->documentInteractionControllerWillBeginSendingToApplication(*this, app);
  // Set between the two calls: in will-begin sentToApplication() still gives the previous name, in
  // did-end the new one.
  sent_to_ = app;
  if (delegate) delegate->documentInteractionControllerDidEndSendingToApplication(*this, app);
}

void DocumentInteractionController::actionSheetDidDismissWithButtonIndex(ActionSheet&, int) {
  if (delegate) delegate->documentInteractionControllerDidDismissOptionsMenu(*this);
}

}  // namespace platform::ui
