// The row of the chats tab and of its search results: one Conversation with
// its logo and unread badge, name, time of the last message, the detail
// line (last message, unsent text or the @-mention mark), the send-state
// icon and the muted icon. Views are found again by their tags.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Conv/list/menu_cell_delegate.h"
#include "platform/ui/table_view_cell.h"

class Conversation;
class Emp;
class LastRecordView;
namespace platform::ui {
class Button;
class GestureRecognizer;
class ImageView;
class Label;
class PanGestureRecognizer;
}  // namespace platform::ui

class QueryResultCell : public platform::ui::TableViewCell {
 public:
  static constexpr int kLogoTag = 101, kNameTag = 102, kTimeTag = 103, kDetailTag = 104, kMutedTag = 105,
                       kSendStateTag = 106;
  static constexpr double defaultDetailX = 58, defaultDetailY = 35, defaultDetailHeight = 24;

  explicit QueryResultCell(const std::string& reuseIdentifier);

  void configCell(Conversation& conv);
  void configSearchResultCell(Conversation& conv);
  void configLogo(Conversation& conv);
  void configConvName(Conversation& conv);
  void configTime(Conversation& conv);
  void configDetail(Conversation& conv);
  void configSearchResultDetail(Conversation& conv);
  void configRcvFlagView(Conversation& conv);
  double getContentWidth() const;

  platform::ui::View& cellView() { return *cell_view_; }
  platform::ui::ImageView& logoView() { return *logo_; }
  platform::ui::Label& nameLabel() { return *name_; }
  platform::ui::Label& timeLabel() { return *time_; }
  LastRecordView& detailView() { return *detail_; }
  platform::ui::ImageView& sendStateView() { return *send_state_; }
  platform::ui::ImageView& mutedView() { return *muted_; }

  // The group logo's live member grid: an image view of the grid background
  // (tag 107, hidden until a group shows it) holding four avatar cells
  // tagged row * 10 + column (11, 12, 21, 22).
  static constexpr int kGroupLogoGridTag = 107;
  static void initGroupLogoView(platform::ui::ImageView& logoView);
  // Shows and fills the grid for a group; hides it for any other kind.
  static void configGroupLogoViewAndIconView(Conversation& conv, platform::ui::ImageView& logoView);
  // groupLogoEmpArray as grid rows: one row for 1 or 2 members, 1 over 2
  // for 3, 2 over 2 for 4; none for 0 or more than 4.
  static std::vector<std::vector<std::shared_ptr<Emp>>> getLogoRowsAndColsOfConv(const Conversation& conv);
  // The logo of a conversation on any row that holds the grid: its picture
  // by kind, a group's stored merged logo when it shows one, else the grid.
  static void setConversationLogo(platform::ui::ImageView& logoView, Conversation& conv);

  // The picture the send state shows; empty: the icon is hidden.
  static std::string sendStatePicture(int sendFlag);

  // The swipe-left menu: dragging the row left slides cellView aside over
  // the more and delete buttons; letting go opens the menu or closes it.
  void configContextMenuView();
  void handlePan(platform::ui::PanGestureRecognizer& pan);
  bool gestureRecognizerShouldBegin(platform::ui::GestureRecognizer& g);
  void setMenuOptionsViewHiddenAnimatedCompletionHandler(bool hidden, bool animated,
                                                         std::function<void()> completionHandler = {});
  double contextMenuWidth() const;
  // Null while the row is not editable.
  platform::ui::Button* deleteButton();
  platform::ui::Button* moreOptionsButton();
  void setDeleteButtonTitle(const std::string& title);
  void setMoreOptionsButtonTitle(const std::string& title);
  const std::string& deleteButtonTitle() const { return delete_button_title_; }
  const std::string& moreOptionsButtonTitle() const { return more_options_button_title_; }
  bool editable() const { return editable_; }
  void setEditable(bool editable);
  void deleteButtonTapped();
  void moreButtonTapped();
  bool isContextMenuHidden() const { return context_menu_hidden_; }
  platform::ui::View& contextMenuView() { return *context_menu_view_; }
  menuCellDelegate* delegate = nullptr;
  bool shouldDisplayContextMenuView = false;
  double menuOptionsAnimationDuration = 0.2;
  double bounceValue = 20;
  double initialTouchPositionX = 0;

  void layoutSubviews() override;
  void prepareForReuse() override;
  void setHighlighted(bool highlighted, bool animated = false) override;
  void setSelected(bool selected, bool animated = false) override;

 private:
  std::shared_ptr<platform::ui::View> context_menu_view_;
  std::shared_ptr<platform::ui::Button> delete_button_;
  std::shared_ptr<platform::ui::Button> more_options_button_;
  std::shared_ptr<platform::ui::PanGestureRecognizer> menu_pan_;
  std::string delete_button_title_;
  std::string more_options_button_title_;
  bool context_menu_hidden_ = true;
  bool editable_ = true;

  std::shared_ptr<platform::ui::View> cell_view_;
  std::shared_ptr<platform::ui::ImageView> logo_;
  std::shared_ptr<platform::ui::Label> name_;
  std::shared_ptr<platform::ui::Label> time_;
  std::shared_ptr<LastRecordView> detail_;
  std::shared_ptr<platform::ui::ImageView> muted_;
  std::shared_ptr<platform::ui::ImageView> send_state_;
};

// The header of a search's results: a grey band with one line of text
// (label tag 101).
class QueryResultHeaderCell : public platform::ui::TableViewCell {
 public:
  static constexpr int kLabelTag = 101;
  QueryResultHeaderCell();
  void configCell(const std::string& text);
  platform::ui::Label& label() { return *label_; }

 private:
  std::shared_ptr<platform::ui::Label> label_;
};
