// File preview: a screen that shows files one at a time (a picture as a
// picture, plain text as text, anything else by its name and size), fed by a
// data source of preview items; and the open-in menu of a file, which lists
// the applications a test or the console says can open it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/alert_view.h"
#include "platform/ui/geometry.h"
#include "platform/ui/preview_item.h"
#include "platform/ui/view_controller.h"

namespace platform::ui {

class ImageView;
class Label;
class PreviewController;
class TextView;

class PreviewControllerDataSource {
 public:
  virtual ~PreviewControllerDataSource() = default;
  virtual int numberOfPreviewItemsInPreviewController(PreviewController&) = 0;
  virtual PreviewItemPtr previewControllerPreviewItemAtIndex(PreviewController&, int index) = 0;
};

// Every operation is optional.
class PreviewControllerDelegate {
 public:
  virtual ~PreviewControllerDelegate() = default;
  virtual void previewControllerWillDismiss(PreviewController&) {}
  virtual void previewControllerDidDismiss(PreviewController&) {}
};

enum class PreviewKind { None, Picture, Text, Other };

class PreviewController : public ViewController {
 public:
  // Text files larger than this show by name and size only.
  static constexpr uintmax_t kMaxTextBytes = 1 << 20;

  // A file the preview can show: one that exists and can be read.
  static bool canPreviewItem(const PreviewItem& item);

  PreviewControllerDataSource* dataSource = nullptr;  // not owned
  PreviewControllerDelegate* delegate = nullptr;      // not owned

  int currentPreviewItemIndex() const { return index_; }
  void setCurrentPreviewItemIndex(int index);
  PreviewItemPtr currentPreviewItem() const { return item_; }
  // Asks the data source again and shows the current item.
  void reloadData();
  void refreshCurrentPreviewItem();
  // How the current item shows, and its views.
  PreviewKind shownKind() const { return kind_; }
  ImageView* pictureView() const { return picture_.get(); }
  TextView* textView() const { return text_.get(); }
  Label& infoLabel() { return *info_; }

  // The Done button: the delegate hears will- and did-dismiss around it.
  void done();

  void loadView() override;
  void viewWillAppear(bool animated) override;

 private:
  void show();
  int index_ = 0;
  int count_ = 0;
  PreviewItemPtr item_;
  PreviewKind kind_ = PreviewKind::None;
  std::shared_ptr<ImageView> picture_;
  std::shared_ptr<TextView> text_;
  std::shared_ptr<Label> info_;
};

class DocumentInteractionController;

// Every operation is optional.
class DocumentInteractionControllerDelegate {
 public:
  virtual ~DocumentInteractionControllerDelegate() = default;
  virtual ViewController* documentInteractionControllerViewControllerForPreview(DocumentInteractionController&) {
    return nullptr;
  }
  virtual void documentInteractionControllerWillPresentOptionsMenu(DocumentInteractionController&) {}
  virtual void documentInteractionControllerDidDismissOptionsMenu(DocumentInteractionController&) {}
  virtual void documentInteractionControllerWillBeginSendingToApplication(DocumentInteractionController&,
                                                                          const std::string& /*app*/) {}
  virtual void documentInteractionControllerDidEndSendingToApplication(DocumentInteractionController&,
                                                                       const std::string& /*app*/) {}
};

class DocumentInteractionController : public std::enable_shared_from_this<DocumentInteractionController>,
                                      private ActionSheetDelegate {
 public:
  static std::shared_ptr<DocumentInteractionController> interactionControllerWithURL(std::filesystem::path url);
  explicit DocumentInteractionController(std::filesystem::path url);
  ~DocumentInteractionController() override;

  // The applications that can open files (tests and the console say which).
  static void setInstalledApplications(std::vector<std::string> names);
  static std::vector<std::string> installedApplications();

  const std::filesystem::path& url() const { return url_; }
  std::string name() const { return url_.filename().string(); }
  DocumentInteractionControllerDelegate* delegate = nullptr;  // not owned

  // The open-in menu as a sheet: one button per application that can open
  // the file, and Cancel. Answers false (and shows nothing) when none can.
  bool presentOptionsMenuFromRectInView(Rect rect, View* view, bool animated);
  bool presentOpenInMenuFromRectInView(Rect rect, View* view, bool animated) {
    return presentOptionsMenuFromRectInView(rect, view, animated);
  }
  void dismissMenuAnimated(bool animated);
  bool isMenuVisible() const;
  // The application the file went to last (empty: none yet).
  const std::string& sentToApplication() const { return sent_to_; }

 private:
  void actionSheetClickedButtonAtIndex(ActionSheet& sheet, int index) override;
  void actionSheetDidDismissWithButtonIndex(ActionSheet& sheet, int index) override;
  std::filesystem::path url_;
  std::shared_ptr<ActionSheet> sheet_;
  std::vector<std::string> apps_;
  std::string sent_to_;
};

}  // namespace platform::ui
