// The rows of one public-service account's messages: a centred time
// header, the row of a single-article message and one row per article of
// a multi-article message; and where each article picture is stored.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/table_view_cell.h"
#include "platform/ui/view.h"

class ServiceMessage;
class ServiceMessageDetail;

class PSMsgUtil {
 public:
  static constexpr int kTitleTag = 100, kPictureTag = 101, kSpinnerTag = 102, kDateTag = 103, kSummaryTag = 104,
                       kFooterTag = 106, kPlaceholderTag = 111, kPillTag = 200, kTimeTag = 201;

  static platform::ui::TableViewCellPtr singlePsMsgTableViewCellWithReuseIdentifier(const std::string& identifier);
  static platform::ui::TableViewCellPtr multiPsMsgTableViewCellWithReuseIdentifier(const std::string& identifier);
  static double getSinglePsMsgHeight(const ServiceMessage& msg);
  static void configureSinglePsMsgCellAndPSMsg(platform::ui::TableViewCell& cell, ServiceMessage& msg);
  static void configureMultiPsMsgCellAndPSMsgDtl(platform::ui::TableViewCell& cell, ServiceMessageDetail& dtl);
  // "<serviceMsgId>_<msgId>.png" in the folder "ps_<serviceId>" of the user's folder.
  static std::string getDtlImgName(const ServiceMessageDetail& dtl);
  static std::string getDtlImgPath(const ServiceMessageDetail& dtl);
  static platform::ui::TableViewCellPtr headerViewWithReuseIdentifier(const std::string& identifier);
  static void configureHeaderViewAndPSMsg(platform::ui::TableViewCell& header, const ServiceMessage& msg);
  // Hides every subview, and theirs, but activity indicators.
  static void hideView(platform::ui::View& view);
};
