#include "Conv/chat/chat_row.h"

#include <algorithm>

#include "Conv/render/face_tokens.h"
#include "Conv/render/talk_session_util.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/simple_controls.h"
#include "platform/ui/table_view.h"
#include "store/records/conv_record.h"
#include "util/StringUtil.h"

namespace conv {

using namespace platform::ui;

namespace {

constexpr const char* kRowIdentifier = "chat_plain_row";
constexpr int kTimeLabelTag = 310;
constexpr int kNameLabelTag = 311;
constexpr int kBodyLabelTag = 312;
constexpr double kTimeHeight = 24;

std::shared_ptr<TableViewCell> newRow() {
  auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, kRowIdentifier);
  cell->selectionStyle = TableViewCellSelectionStyle::None;
  auto time = std::make_shared<Label>(Rect(0, 2, 320, 20));
  time->tag = kTimeLabelTag;
  time->font = Font::systemFont(12);
  time->textColor = Color::gray();
  time->textAlignment = TextAlignment::Center;
  cell->contentView().addSubview(time);
  auto name = std::make_shared<Label>(Rect(10, 0, 300, 16));
  name->tag = kNameLabelTag;
  name->font = Font::systemFont(12);
  name->textColor = Color::darkGray();
  cell->contentView().addSubview(name);
  auto body = std::make_shared<Label>(Rect(10, 0, 250, 20));
  body->tag = kBodyLabelTag;
  body->numberOfLines = 0;
  body->font = Font::systemFont(15);
  body->backgroundColor = Color::white();
  body->cornerRadius = 6;
  cell->contentView().addSubview(body);
  auto spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray);
  spinner->tag = kSendingSpinnerTag;
  spinner->setFrame(Rect(0, 0, 20, 20));
  cell->contentView().addSubview(spinner);
  auto failure = std::make_shared<Button>(ButtonType::Custom, Rect(0, 0, 24, 24));
  failure->tag = kFailureMarkTag;
  failure->setImage(Image::pictureNamed("msg_fail.png", Size{24, 24}));
  failure->accessibilityLabel = StringUtil::getLocalizableString("chats_talksession_message_retransmit");
  cell->contentView().addSubview(failure);
  return cell;
}

std::string bodyText(const ConvRecord& record) {
  switch (record.msg_type.get()) {
    case 0: return MessageView::getMessageView().replaceFaceStrWithText(record.msg_body.get());
    case 7: return MessageView::getMessageView().replaceFaceStrWithText(record.file_name.get()) + "…";
    case 1: return "[" + StringUtil::getLocalizableString("picture") + "]";
    case 2: return "[" + StringUtil::getLocalizableString("voice") + "]";
    case 4: return "[" + record.file_name.get() + "]";
    default: return record.msg_body.get();
  }
}

}  // namespace

TableViewCellPtr makeChatRow(TableView& table, ConvRecord& record, std::function<void()> onFailureMark) {
  TableViewCellPtr cell = table.dequeueReusableCellWithIdentifier(kRowIdentifier);
  if (!cell) cell = newRow();
  View& content = cell->contentView();
  auto* time = dynamic_cast<Label*>(content.viewWithTag(kTimeLabelTag));
  auto* name = dynamic_cast<Label*>(content.viewWithTag(kNameLabelTag));
  auto* body = dynamic_cast<Label*>(content.viewWithTag(kBodyLabelTag));
  auto* spinner = dynamic_cast<ActivityIndicatorView*>(content.viewWithTag(kSendingSpinnerTag));
  auto* failure = dynamic_cast<Button*>(content.viewWithTag(kFailureMarkTag));
  const bool own = record.msg_flag.get() == 0;
  const bool notice = record.msg_type.get() == 8;

  double y = 4;
  time->hidden = !record.isTimeDisplay.get();
  if (!time->hidden) {
    time->text = record.msgTimeDisplay.get();
    y += kTimeHeight;
  }
  name->hidden = own || notice;
  if (!name->hidden) {
    name->text = record.emp_name();
    name->setFrame(Rect(10, y, 300, 16));
    y += 18;
  }
  body->text = bodyText(record);
  const Size fits = body->sizeThatFits(Size{notice ? 280.0 : 220.0, 10000});
  const double width = std::min(notice ? 280.0 : 220.0, fits.width + 12);
  const double height = fits.height + 10;
  const double x = notice ? (320 - width) / 2 : own ? 310 - width : 10;
  body->setFrame(Rect(x, y, width, height));
  body->textAlignment = notice ? TextAlignment::Center : TextAlignment::Left;
  body->backgroundColor = notice ? Color::clear() : own ? Color::rgb255(201, 236, 255) : Color::white();

  const int32_t state = record.send_flag.get();
  const bool sending = own && (state == 0 || state == 2 || record.download_flag.get() == 3);
  spinner->setFrame(Rect(x - 26, y + height / 2 - 10, 20, 20));
  if (sending) {
    spinner->startAnimating();
  } else {
    spinner->stopAnimating();
  }
  spinner->hidden = !sending;
  failure->setFrame(Rect(x - 30, y + height / 2 - 12, 24, 24));
  failure->hidden = !(own && (state == 3 || state == -1) && !record.isFileMsg());
  failure->removeTarget(cell.get());
  failure->addTarget(
      [onFailureMark](Control&) {
        if (onFailureMark) onFailureMark();
      },
      kTouchUpInside, cell.get());
  return cell;
}

}  // namespace conv
