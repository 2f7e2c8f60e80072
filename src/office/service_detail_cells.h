// The cells of a service account's message stream: the layout metrics of a
// text message and of an article card, and the cells of the three message
// kinds (a text with links, an article card, and an article list whose
// first article lies over its cover picture and whose others are rows with
// a thumbnail). The screen chooses the cell and gives it the message.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "NetWorks/cache/portal_store.h"
#include "Utils/controls/rt_label.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view_cell.h"

// One article of a list message.
struct ServiceContentListInfo {
  std::optional<std::string> sid, picurl, url, content, title, text, briefIntro;
  std::optional<double> type, datetime, updatetime, msgcode;
};

// The rectangles and height of one message (types 1 and 2; zero otherwise).
struct ServiceDetailContentFrameInfo {
  static std::shared_ptr<ServiceDetailContentFrameInfo> initWithEntity(const networks::ObjectPtr& message);
  static double bottomForFrame(const platform::ui::Rect& r) { return r.origin.y + r.size.height; }
  // The width the texts are laid out in.
  static double contentWidth();

  int32_t contentType = 0;
  double frameHeight = 0;
  platform::ui::Rect titleLabelFrame, datetimeLabelFrame, headImageViewFrame, briefIntroLabelFrame, tailViewFrame;
};

class ServiceDetailContentCell : public platform::ui::TableViewCell {
 public:
  explicit ServiceDetailContentCell(const std::string& reuseIdentifier);
  virtual void setContentEntityWithFrameInfo(const networks::ObjectPtr& entity,
                                             const std::shared_ptr<ServiceDetailContentFrameInfo>& frameInfo);
  virtual void setContentInfoWithFrameInfo(const std::shared_ptr<ServiceContentListInfo>& /*info*/,
                                           const std::shared_ptr<ServiceDetailContentFrameInfo>& /*frameInfo*/) {}

  networks::ObjectPtr contentEntity;
  std::shared_ptr<ServiceDetailContentFrameInfo> frameInfo;
};

class ServiceDetailTextCell;
class ServiceDetailTextCellDelegate {
 public:
  virtual ~ServiceDetailTextCellDelegate() = default;
  virtual void serviceDetailTextCellDidSelectLinkWithURL(ServiceDetailTextCell& cell, const std::string& url) = 0;
};

class ServiceDetailTextCell : public ServiceDetailContentCell, public RTLabelDelegate {
 public:
  ServiceDetailTextCell();
  static std::shared_ptr<ServiceDetailTextCell> loadFromXib() { return std::make_shared<ServiceDetailTextCell>(); }
  void setContentEntityWithFrameInfo(const networks::ObjectPtr& entity,
                                     const std::shared_ptr<ServiceDetailContentFrameInfo>& frameInfo) override;
  void layoutSubviews() override;
  void rtLabelDidSelectLinkWithURL(QZRTLabel& label, const std::string& url) override;
  std::string consoleDescription() const override;

  std::shared_ptr<QZRTLabel> rtLabel;
  std::shared_ptr<platform::ui::ImageView> backgroundImageView;
  ServiceDetailTextCellDelegate* delegate = nullptr;  // the screen; not owned
};

class ServiceDetailRichTextCell : public ServiceDetailContentCell {
 public:
  ServiceDetailRichTextCell();
  static std::shared_ptr<ServiceDetailRichTextCell> loadFromXib() {
    return std::make_shared<ServiceDetailRichTextCell>();
  }
  void setContentEntityWithFrameInfo(const networks::ObjectPtr& entity,
                                     const std::shared_ptr<ServiceDetailContentFrameInfo>& frameInfo) override;
  void layoutSubviews() override;

  std::shared_ptr<platform::ui::Label> titleLabel, datetimeLabel, briefIntroLabel, readMoreLabel;
  std::shared_ptr<platform::ui::ImageView> headImageView, backgroundImageView;
  std::shared_ptr<platform::ui::View> tailView;
};

class ServiceDetailListHeaderCell : public ServiceDetailContentCell {
 public:
  ServiceDetailListHeaderCell();
  static std::shared_ptr<ServiceDetailListHeaderCell> loadFromXib() {
    return std::make_shared<ServiceDetailListHeaderCell>();
  }
  void setContentInfoWithFrameInfo(const std::shared_ptr<ServiceContentListInfo>& info,
                                   const std::shared_ptr<ServiceDetailContentFrameInfo>& frameInfo) override;
  void layoutSubviews() override;

  std::shared_ptr<ServiceContentListInfo> contentInfo;
  std::shared_ptr<platform::ui::ImageView> headImageView, backgroundImageView;
  std::shared_ptr<platform::ui::Label> titleLabel;
  std::shared_ptr<platform::ui::View> titleBackView;
};

class ServiceDetailListBodyCell : public ServiceDetailContentCell {
 public:
  ServiceDetailListBodyCell();
  static std::shared_ptr<ServiceDetailListBodyCell> loadFromXib() {
    return std::make_shared<ServiceDetailListBodyCell>();
  }
  void setContentInfoWithFrameInfo(const std::shared_ptr<ServiceContentListInfo>& info,
                                   const std::shared_ptr<ServiceDetailContentFrameInfo>& frameInfo) override;
  void layoutSubviews() override;

  std::shared_ptr<ServiceContentListInfo> contentInfo;
  std::shared_ptr<platform::ui::ImageView> headImageView, backgroundImageView;
  std::shared_ptr<platform::ui::Label> titleLabel;
};

namespace office {
// Shows the placeholder (or nothing) and then the picture at the address,
// when it is a web address; a view given another address since keeps its
// own picture (a reused cell).
void loadPicture(platform::ui::ImageView& view, const std::string& url, const std::string& placeholder);
}  // namespace office
