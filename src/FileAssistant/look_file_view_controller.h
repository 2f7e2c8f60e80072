// The file viewer: one message's file on the device, shown in a web view
// (tag 100, hidden until its load finished) over the platform's preview,
// which shows what the web view cannot (a picture as a picture, text as
// text, anything else by its name and size); and the open-in menu of its
// share button.
#pragma once

#include <memory>

#include "platform/ui/preview_controller.h"
#include "platform/ui/web_view.h"
#include "store/records/conv_record.h"

// The preview item that wraps a message record.
class FileRecord : public platform::ui::PreviewItem {
 public:
  void setConvRecord(std::shared_ptr<ConvRecord> record) { convRecord = std::move(record); }
  std::filesystem::path previewItemURL() const override;
  std::string previewItemTitle() const override;
  std::shared_ptr<ConvRecord> convRecord;
};

class LookFileViewController : public platform::ui::PreviewController,
                               public platform::ui::PreviewControllerDataSource,
                               public platform::ui::DocumentInteractionControllerDelegate,
                               public platform::ui::WebViewDelegate {
 public:
  static constexpr int kFileWebViewTag = 100;

  LookFileViewController();
  ~LookFileViewController() override;
  void setFileRecord(std::shared_ptr<FileRecord> record);
  const std::shared_ptr<FileRecord>& fileRecord() const { return record_; }

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  // The web view over the preview, loading the file; nothing without a file.
  void loadFileWebView();
  platform::ui::WebView* fileWebView() const { return web_view_.get(); }
  void webViewDidFinishLoad(platform::ui::WebView& webView) override;
  void webViewDidFailLoadWithError(platform::ui::WebView& webView, int code, const std::string& message) override;
  // The title is the file's name as sent; the right button shares.
  void setNavTitle();
  // The open-in menu of the file; each request replaces the last one's
  // controller.
  void shareAction();
  const std::shared_ptr<platform::ui::DocumentInteractionController>& interactionController() const {
    return interactionController_;
  }

  int numberOfPreviewItemsInPreviewController(platform::ui::PreviewController&) override;
  platform::ui::PreviewItemPtr previewControllerPreviewItemAtIndex(platform::ui::PreviewController&,
                                                                   int index) override;
  platform::ui::ViewController* documentInteractionControllerViewControllerForPreview(
      platform::ui::DocumentInteractionController&) override {
    return this;
  }

 private:
  void showFailureText();

  std::shared_ptr<FileRecord> record_;
  std::shared_ptr<platform::ui::DocumentInteractionController> interactionController_;
  std::shared_ptr<platform::ui::WebView> web_view_;
};
