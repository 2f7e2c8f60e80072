// The two views of the share flow: the share sheet (a grid of target icons
// under "分享到" with the cancel button "取消") and the share input view (the
// share's picture and a text of at most 140 characters to send or cancel).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/text_view.h"
#include "platform/ui/view.h"

namespace networks {
class HttpRequest;
}

namespace hybrid::share {

class SorvaneShareData;
class IconShareActionSheetCell;

class IconShareActionSheetDelegate {
 public:
  virtual ~IconShareActionSheetDelegate() = default;
  virtual int numberOfItemsInActionSheet() = 0;
  virtual std::shared_ptr<IconShareActionSheetCell> cellForActionAtIndex(int index) = 0;
  virtual void didTapOnItemAtIndex(int index) = 0;
};

// One icon of the sheet: 74 x 96 points, a 60-point icon and its caption.
class IconShareActionSheetCell : public platform::ui::View {
 public:
  IconShareActionSheetCell();
  std::shared_ptr<platform::ui::Button> iconBtn;
  std::shared_ptr<platform::ui::Label> titleLabel;
  int index = 0;
};

// The sheet. On this platform it is a panel of its own over the presenting
// view: a dimmed backdrop, the caption, the grid and the cancel button.
class SorvaneIconShareActionSheet : public platform::ui::View {
 public:
  static constexpr double kCellWidthPoints = 74;
  static constexpr double kCellHeightPoints = 96;
  static constexpr double kCancelHeightPoints = 44;

  SorvaneIconShareActionSheet(IconShareActionSheetDelegate* delegate, const std::string& title, int itemCount);
  ~SorvaneIconShareActionSheet() override;

  void showInView(platform::ui::View* view);
  void reloadData();
  void actionForItem(platform::ui::Button& button);
  void dismiss();
  // The cancel button's action, besides closing.
  std::function<void()> onCancel;

  std::shared_ptr<platform::ui::View> contentView;
  std::vector<std::shared_ptr<IconShareActionSheetCell>> items;
  std::string titleBlank;
  IconShareActionSheetDelegate* delegate = nullptr;  // not owned
  std::shared_ptr<platform::ui::View> panel;
  std::shared_ptr<platform::ui::Label> captionLabel;
  std::shared_ptr<platform::ui::Button> cancelButton;

 private:
  int rows_ = 0;
};

class ShareInputViewDelegate {
 public:
  virtual ~ShareInputViewDelegate() = default;
  virtual void removeSelfFromSuperView() {}
  virtual void shareFinishedType(bool /*success*/, int /*type*/) {}
};

class ShareInputView : public platform::ui::View, private platform::ui::TextViewDelegate {
 public:
  static constexpr size_t kMaxCharacters = 140;
  static constexpr double kEditHeightPoints = 200;

  static std::shared_ptr<ShareInputView> loadFromXib();
  ShareInputView();
  ~ShareInputView() override;

  void loadViewWithData(const SorvaneShareData& record);
  void tapCancelButton();
  void tapDeleteButton();
  void tapSendButton();
  // A message when the text may not be sent.
  static std::optional<std::string> validateCommentContent(const std::string& text);
  // The text the view starts with for a record.
  static std::string initialTextForRecord(const SorvaneShareData& record);
  // Replaces the text and updates the counter and placeholder.
  void setInputText(const std::string& text);

  std::weak_ptr<ShareInputViewDelegate> shareDelegate;
  std::shared_ptr<platform::ui::View> editView;
  std::shared_ptr<platform::ui::Label> titleLabel;
  std::shared_ptr<platform::ui::ImageView> imageView;
  std::shared_ptr<platform::ui::TextView> inputTextView;
  std::shared_ptr<platform::ui::Label> numberCntLabel;
  std::shared_ptr<platform::ui::Label> placeholderLabel;
  std::shared_ptr<platform::ui::Button> cancelButton, sendButton, deleteButton;
  int shareType = 0;

 private:
  void updateCounter();
  void textViewDidBeginEditing(platform::ui::TextView&) override;
  bool textViewShouldChangeTextInRangeReplacementText(platform::ui::TextView&, platform::ui::TextRange,
                                                      const std::string&) override;
  void textViewDidChange(platform::ui::TextView&) override;
};

}  // namespace hybrid::share
