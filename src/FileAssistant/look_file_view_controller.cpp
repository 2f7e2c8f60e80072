/*
 * Shows the file of one message in a web view laid over the base class's own preview. The web view
 * stays hidden until its page has loaded; if loading fails it is removed and the preview beneath,
 * with a text for files of no special kind, remains. A record may be set before or after the view
 * is loaded: viewDidLoad starts the loading in the first case, setFileRecord itself in the second.
 */
#include "FileAssistant/look_file_view_controller.h"

#include "FileAssistant/transfer/transfer_urls.h"
#include "platform/checked_numbers.h"
#include "platform/run_loop.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/bars.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "util/StringUtil.h"

using namespace platform::ui;

std::filesystem::path FileRecord::previewItemURL() const {
  // Without a message there is no file name to build on, so the path is empty.
  if (!convRecord) return {};
  return std::filesystem::path(StringUtil::newRcvFilePath()) /
         fileassistant::storedFileName(convRecord->file_name.get(), convRecord->msg_body.get());
}

std::string FileRecord::previewItemTitle() const { return convRecord ? convRecord->file_name.get() : std::string(); }

// The screen is its own data source and answers the base class with its single record.
LookFileViewController::LookFileViewController() { dataSource = this; }

LookFileViewController::~LookFileViewController() {
  // The web view may live on elsewhere, so its bare pointer to this screen is cleared.
  if (web_view_) web_view_->delegate = nullptr;
}

void LookFileViewController::setFileRecord(std::shared_ptr<FileRecord> record) {
  record_ = std::move(record);
  reloadData();
  showFailureText();
  // Before the view exists only the record is kept, as loadView and viewDidLoad will set the title
  // and load the file.
  if (isViewLoaded()) {
    setNavTitle();
    loadFileWebView();
  }
}

void LookFileViewController::loadView() {
  PreviewController::loadView();
  setNavTitle();
}

void LookFileViewController::viewDidLoad() {
  PreviewController::viewDidLoad();
  loadFileWebView();
}

void LookFileViewController::loadFileWebView() {
  // The old web view loses its delegate first, so a late result for the previous file cannot touch
  // the display of the new one.
  if (web_view_) {
    web_view_->delegate = nullptr;
    web_view_->removeFromSuperview();
    web_view_.reset();
  }
  if (!record_ || !record_->convRecord) return;
  const Rect bounds = view()->bounds();
  web_view_ = std::make_shared<WebView>(Rect(0, 0, bounds.width(), bounds.height()));
  web_view_->delegate = this;
  web_view_->autoresizesSubviews = true;
  web_view_->multipleTouchEnabled = true;
  web_view_->scalesPageToFit = true;
  web_view_->tag = kFileWebViewTag;
  web_view_->autoresizingMask = kFlexibleHeight;
  // While hidden it leaves the preview visible; webViewDidFinishLoad uncovers it.
  web_view_->hidden = true;
  web_view_->loadRequest("file://" + record_->previewItemURL().string());
  view()->addSubview(web_view_);
}

void LookFileViewController::webViewDidFinishLoad(WebView& webView) {
  webView.hidden = false;
  // The page stands in for the preview's name and size.
  infoLabel().hidden = true;
}

void LookFileViewController::webViewDidFailLoadWithError(WebView& webView, int, const std::string&) {
  // What the web view cannot show, the preview under it shows: the picture,
  // the text, or the file's name and size.
  webView.delegate = nullptr;
  webView.removeFromSuperview();
  // Only the current web view is handed on. The move also empties web_view_, so viewWillAppear no
  // longer finds a page.
  if (web_view_.get() == &webView) {
    // Let go after this call has returned: the view is still in it.
    platform::RunLoop::main().post([keep = std::move(web_view_)] {});
  }
  showFailureText();
}

void LookFileViewController::viewWillAppear(bool animated) {
  PreviewController::viewWillAppear(animated);
  showFailureText();
  // A page on show stands in for the preview's name and size.
  if (web_view_ && !web_view_->hidden) infoLabel().hidden = true;
}

void LookFileViewController::setNavTitle() {
  setTitle(record_ ? record_->previewItemTitle() : std::string());
  // The button belongs to this screen's own navigation item, so a strong pointer in its handler
  // would keep the screen alive in a cycle.
  std::weak_ptr<ViewController> weak = weak_from_this();
  auto share = BarButtonItem::withSystemItem(BarButtonSystemItem::Action, [weak](BarButtonItem&) {
    if (auto self = std::dynamic_pointer_cast<LookFileViewController>(weak.lock())) self->shareAction();
  });
  navigationItem().setRightBarButtonItem(share);
}

void LookFileViewController::showFailureText() {
  if (!record_ || !record_->convRecord || shownKind() != PreviewKind::Other) return;
  // The size the message announced, as a person reads it.
  const std::string bytes = record_->convRecord->file_size.get();
  // Up to 18 digits always fit in 64 bits: files of gigabytes show their size.
  const bool number = !bytes.empty() && bytes.size() <= 18 && bytes.find_first_not_of("0123456789") == std::string::npos;
  // The text "2048" is shown as the size of 2048 bytes; an empty text, or one with a sign, a space
  // or a letter, counts as 0.
  infoLabel().text =
      record_->previewItemTitle() + "\nsize: " + StringUtil::getDisplayFileSize(number ? platform::integerInText<int64_t>(bytes, 0) : 0);
}

void LookFileViewController::shareAction() {
  if (!record_) return;
  // The controller is kept in a member so that it lives on after this method returns, while its
  // menu is open.
  interactionController_ = DocumentInteractionController::interactionControllerWithURL(record_->previewItemURL());
  interactionController_->delegate = this;
  Rect from;
  if (auto* nav = navigationController()) from = nav->navigationBar().frame();
  // Only the origin of the navigation bar is used, or zero without a bar; the size is replaced by
  // a fixed one.
  from.size = Size{1500, 40};
  interactionController_->presentOptionsMenuFromRectInView(from, view().get(), true);
}

int LookFileViewController::numberOfPreviewItemsInPreviewController(PreviewController&) { return record_ ? 1 : 0; }

PreviewItemPtr LookFileViewController::previewControllerPreviewItemAtIndex(PreviewController&, int index) {
  // Index 0 gives the record, which may itself be null; every other index gives null.
  return index == 0 ? record_ : nullptr;
}
