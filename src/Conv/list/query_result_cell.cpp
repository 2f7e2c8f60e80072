#include "Conv/list/query_result_cell.h"

#include <algorithm>

#include "Conv/list/conversation_logo.h"
#include "Conv/list/last_record_view.h"
#include "Conv/list/new_msg_number_util.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "store/records/conversation.h"
#include "util/StringUtil.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;

namespace {
std::string replaceLineBreaks(std::string s) {
  std::replace(s.begin(), s.end(), '\n', ' ');
  std::replace(s.begin(), s.end(), '\r', ' ');
  return s;
}
const Color kRed{1, 0, 0, 1};
const Color kNameGrey = Color::rgb255(85, 85, 85);

// The title a row shows: a single chat's peer by name, and the stored title
// where no person stands behind the row (broadcasts, notices, channels) or
// the peer is not in the directory.
std::string rowTitleOf(const Conversation& conv) {
  std::string title = conv.getConvTitle();
  return title.empty() ? conv.conv_title.get() : title;
}
}  // namespace

QueryResultCell::QueryResultCell(const std::string& reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, reuseIdentifier) {
  selectionStyle = TableViewCellSelectionStyle::Gray;
  cell_view_ = std::make_shared<View>(Rect(0, 0, 320, 64));
  cell_view_->backgroundColor = Color::white();
  context_menu_view_ = std::make_shared<View>(Rect(0, 0, 320, 64));
  context_menu_view_->backgroundColor = cell_view_->backgroundColor;
  context_menu_view_->hidden = true;
  contentView().addSubview(context_menu_view_);
  contentView().addSubview(cell_view_);

  logo_ = ConversationLogo::getUserLogoView();
  logo_->setFrame(Rect(4, 8, 48, 48));
  logo_->tag = kLogoTag;
  logo_->userInteractionEnabled = false;
  initGroupLogoView(*logo_);
  NewMsgNumberUtil::addNewMsgNumberView(*logo_);
  cell_view_->addSubview(logo_);

  name_ = std::make_shared<Label>(Rect(58, 9, 200, 24));
  name_->tag = kNameTag;
  name_->font = Font::boldSystemFont(16);
  name_->textColor = kNameGrey;
  cell_view_->addSubview(name_);

  time_ = std::make_shared<Label>(Rect(258, 8, 100, 24));
  time_->tag = kTimeTag;
  time_->font = Font::systemFont(11);
  time_->adjustsFontSizeToFitWidth = true;
  time_->textColor = Color::rgb255(178, 178, 178);
  time_->textAlignment = TextAlignment::Right;
  cell_view_->addSubview(time_);

  detail_ = std::make_shared<LastRecordView>(Rect(58, 35, 200, 24));
  detail_->tag = kDetailTag;
  cell_view_->addSubview(detail_);

  auto mutedImage = Image::pictureNamed("no_alarm_gray", {14, 14});
  muted_ = std::make_shared<ImageView>(mutedImage);
  muted_->setFrame(Rect(0, 35, 14, 14));
  muted_->tag = kMutedTag;
  muted_->hidden = true;
  cell_view_->addSubview(muted_);

  send_state_ = std::make_shared<ImageView>(nullptr);
  send_state_->setFrame(Rect(58, 33, 24, 24));
  send_state_->tag = kSendStateTag;
  send_state_->hidden = true;
  cell_view_->addSubview(send_state_);
}

double QueryResultCell::getContentWidth() const { return bounds().width() - 98; }

void QueryResultCell::configCell(Conversation& conv) {
  cell_view_->setFrame(Rect(0, 0, bounds().width(), 64));
  configLogo(conv);
  configConvName(conv);
  configTime(conv);
  configDetail(conv);
  configRcvFlagView(conv);
  configContextMenuView();
}

void QueryResultCell::configSearchResultCell(Conversation& conv) {
  cell_view_->setFrame(Rect(0, 0, bounds().width(), 64));
  configLogo(conv);
  configConvName(conv);
  configTime(conv);
  configSearchResultDetail(conv);
  configRcvFlagView(conv);
}

void QueryResultCell::configLogo(Conversation& conv) {
  setConversationLogo(*logo_, conv);
  NewMsgNumberUtil::displayNewMsgNumber(*logo_, conv.unread.get());
}

void QueryResultCell::configConvName(Conversation& conv) {
  name_->text = rowTitleOf(conv);
  const std::string id = conv.conv_id.get();
  if (!id.empty() && id[0] == 'g') {
    // A flight group keeps the row's own grey, also on a row reused from an
    // ordinary conversation.
    name_->font = Font::systemFont(16);
    name_->textColor = kNameGrey;
  } else {
    name_->font = Font::systemFont(16.5);
    name_->textColor = Color::black();
  }
  Rect f = name_->frame();
  const double w = conv.displayTime ? getContentWidth() * 0.8 : getContentWidth();
  name_->setFrame(Rect(f.minX(), f.minY(), w, f.size.height));
}

void QueryResultCell::configTime(Conversation& conv) {
  auto last = conv.last_record.get();
  std::string seconds = last ? last->msg_time.get() : "";
  if (seconds.empty()) seconds = conv.create_time.get();
  time_->text = seconds.empty() ? "" : StringUtil::getLastMessageDisplayTime(seconds);
  const double w = conv.displayTime ? getContentWidth() * 0.2 : 0;
  time_->hidden = !conv.displayTime;
  Rect f = time_->frame();
  time_->setFrame(Rect(bounds().width() - 10 - w, f.minY(), w, f.size.height));
}

std::string QueryResultCell::sendStatePicture(int sendFlag) {
  switch (sendFlag) {
    case 0:
    case 2:
      return "sending_status";
    case 3:
    case -1:
      return "send_fail";
    default:
      // Acknowledged, and the states without a picture of their own
      // (stopped by the user, file expired): no icon, so a reused row never
      // shows the previous conversation's picture.
      return "";
  }
}

void QueryResultCell::configDetail(Conversation& conv) {
  auto last = conv.last_record.get();
  const std::string picture = last ? sendStatePicture(last->send_flag.get()) : "";
  send_state_->image = picture.empty() ? nullptr : Image::pictureNamed(picture, {19, 19});
  send_state_->hidden = picture.empty();
  if (!picture.empty()) send_state_->setFrame(Rect(send_state_->frame().minX(), 35.5, 19, 19));

  detail_->textFont = Font::systemFont(14);
  detail_->textColor = Color::rgb255(155, 155, 155);
  const std::string body = last ? last->msg_body.get() : "";
  const std::string draft = conv.lastInput_msg.get();
  std::string prefix;
  if (conv.conv_type.get() == 1 && last && !body.empty() && last->msg_type.get() != 8 && !last->emp_name().empty()) {
    prefix = last->emp_name() + ":";
  }
  std::string text;
  if (!body.empty()) {
    switch (last->msg_type.get()) {
      case 0:
      case 7:
      case 8: text = body; break;
      case 1: text = util::ui::localized("msg_type_pic"); break;
      case 2: text = util::ui::localized("msg_type_record"); break;
      case 4: text = util::ui::localized("msg_type_file") + body; break;
      default: break;
    }
  }
  std::string special;
  std::string line;
  if (!body.empty() && conv.conv_type.get() == 1 && conv.is_tip_me.get()) {
    special = util::ui::localized("someone_at_me");
    line = special + prefix + text;
  } else if (!body.empty() && draft.empty()) {
    line = prefix + text;
  } else if (!draft.empty()) {
    special = util::ui::localized("draft");
    line = special + draft;
  }
  // Line breaks of a message would end the one line early.
  detail_->msgBody = replaceLineBreaks(line);
  detail_->specialStr = special;
  detail_->specialColor = kRed;

  double w = getContentWidth();
  if (conv.displayRcvMsgFlag && conv.recv_flag.get() == 1) w *= 0.8;
  double x = defaultDetailX;
  if (!send_state_->hidden) {
    x += 24;
    w -= 24;
  }
  Rect f = detail_->frame();
  detail_->setFrame(Rect(x, f.minY(), w, defaultDetailHeight));
  detail_->maxWidth = w;
  detail_->display();
}

void QueryResultCell::configSearchResultDetail(Conversation& conv) {
  send_state_->hidden = true;
  send_state_->image = nullptr;
  detail_->specialColor = Color{63 / 255.0, 180.8 / 255, 8 / 255.0, 1};
  detail_->specialStr = conv.specialStr;
  auto last = conv.last_record.get();
  const std::string body = last ? last->msg_body.get() : "";
  detail_->msgBody = replaceLineBreaks(body);
  detail_->maxWidth = getContentWidth();
  Rect f = detail_->frame();
  if (!body.empty()) {
    name_->hidden = false;
    detail_->textFont = Font::systemFont(14);
    detail_->textColor = Color::darkGray();
    detail_->setFrame(Rect(defaultDetailX, defaultDetailY, f.size.width, f.size.height));
  } else {
    detail_->textFont = Font::systemFont(16);
    detail_->textColor = Color::black();
    name_->hidden = true;
    detail_->msgBody = rowTitleOf(conv);
    detail_->setFrame(Rect(defaultDetailX, (64 - defaultDetailHeight) / 2, f.size.width, f.size.height));
  }
  detail_->display();
}

void QueryResultCell::configRcvFlagView(Conversation& conv) {
  muted_->hidden = true;
  if (!(conv.displayRcvMsgFlag && conv.recv_flag.get() == 1)) return;
  muted_->hidden = false;
  const double W = bounds().width();
  const double iw = muted_->frame().size.width;
  double x = W - 10 - iw;
  if (conv.unread.get() >= 1) {
    if (View* badge = logo_->viewWithTag(NewMsgNumberUtil::kBadgeTag)) x -= 10 + badge->frame().size.width;
  }
  Rect f = muted_->frame();
  muted_->setFrame(Rect(x, f.minY(), iw, f.size.height));
}

QueryResultHeaderCell::QueryResultHeaderCell() : TableViewCell(TableViewCellStyle::Default, "") {
  contentView().backgroundColor = Color::rgb255(235, 240, 244);
  selectionStyle = TableViewCellSelectionStyle::None;
  label_ = std::make_shared<Label>(Rect(10, 15, bounds().width(), 20));
  label_->tag = kLabelTag;
  label_->backgroundColor = Color::clear();
  label_->textColor = Color::darkGray();
  label_->font = Font::systemFont(15);
  contentView().addSubview(label_);
}

void QueryResultHeaderCell::configCell(const std::string& text) { label_->text = text; }
