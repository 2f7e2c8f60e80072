// The row of the chats tab and of its search results: one Conversation with
// its logo and unread badge, name, time of the last message, the detail
// line (last message, unsent text or the @-mention mark), the send-state
// icon and the muted icon. Views are found again by their tags.
#pragma once

#include <memory>

#include "platform/ui/table_view_cell.h"

class Conversation;
class LastRecordView;
namespace platform::ui {
class ImageView;
class Label;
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

  // The picture the send state shows; empty: the icon is hidden.
  static std::string sendStatePicture(int sendFlag);

 private:
  std::shared_ptr<platform::ui::View> cell_view_;
  std::shared_ptr<platform::ui::ImageView> logo_;
  std::shared_ptr<platform::ui::Label> name_;
  std::shared_ptr<platform::ui::Label> time_;
  std::shared_ptr<LastRecordView> detail_;
  std::shared_ptr<platform::ui::ImageView> muted_;
  std::shared_ptr<platform::ui::ImageView> send_state_;
};
