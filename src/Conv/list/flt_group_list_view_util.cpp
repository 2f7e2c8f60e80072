/*
 * Builds a list row once and refills it each time the row is used. initCell creates the subviews
 * and marks them with tags; configCellAndConversation finds them again by those tags, so a row has
 * to come from initCell before it can be filled. The conversation gives the title and unread
 * count, and its last record gives the time and the preview. The logo, name and time views are
 * updated in place, while the preview is thrown away and rebuilt on each fill.
 */
#include "Conv/list/flt_group_list_view_util.h"

#include <memory>

#include "Conv/list/last_record_view.h"
#include "Conv/list/new_msg_number_util.h"
#include "Conv/render/face_tokens.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "store/records/conversation.h"
#include "util/StringUtil.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;

TableViewCellPtr FltGroupListViewUtil::initCell(const std::string& reuseIdentifier) {
  auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, reuseIdentifier);
  cell->selectionStyle = TableViewCellSelectionStyle::Gray;
  View& content = cell->contentView();
  auto logo = std::make_shared<ImageView>(Image::pictureNamed("flt_group_logo", {48, 48}));
  logo->setFrame(Rect(10, 3, 48, 48));
  logo->tag = kLogoTag;
  logo->userInteractionEnabled = false;
  logo->accessibilityLabel = "flt_group_logo";
  NewMsgNumberUtil::addNewMsgNumberView(*logo);
  content.addSubview(logo);
  auto name = std::make_shared<Label>(Rect(68, 5, 193.6, 24.5));
  name->tag = kNameTag;
  name->font = Font::boldSystemFont(16);
  name->textColor = Color::black();
  name->backgroundColor = Color::clear();
  content.addSubview(name);
  auto time = std::make_shared<Label>(Rect(261.6, 5, 53.4, 24.5));
  time->tag = kTimeTag;
  time->font = Font::systemFont(13);
  time->textColor = Color::gray();
  time->textAlignment = TextAlignment::Right;
  time->backgroundColor = Color::clear();
  content.addSubview(time);
  auto area = std::make_shared<LastRecordView>(Rect(68, 34.5, 242, 24.5));
  area->tag = kMessageTag;
  content.addSubview(area);
  return cell;
}

void FltGroupListViewUtil::configCellAndConversation(TableViewCell& cell, Conversation& conv) {
  View& content = cell.contentView();
  auto* logo = dynamic_cast<ImageView*>(content.viewWithTag(kLogoTag));
  auto* name = dynamic_cast<Label*>(content.viewWithTag(kNameTag));
  auto* time = dynamic_cast<Label*>(content.viewWithTag(kTimeTag));
  View* area = content.viewWithTag(kMessageTag);
  // A row lacking one of the tagged views, or holding another type under its tag, is left wholly
  // unchanged instead of half filled.
  if (!logo || !name || !time || !area) return;
  logo->image = Image::pictureNamed("flt_group_logo", {48, 48});
  name->text = conv.conv_title.get();
  auto last = conv.last_record.get();
  const std::string lastTime = last ? last->msg_time.get() : "";
  // Without a last record, or when its time is empty, the creation time stands in. If that is
  // empty too, the label is blanked and the formatter is not called.
  const std::string shownTime = lastTime.empty() ? conv.create_time.get() : lastTime;
  time->text = shownTime.empty() ? "" : StringUtil::getLastMessageDisplayTime(shownTime);

  while (!area->subviews().empty()) area->subviews().back()->removeFromSuperview();
  // An empty body leaves the preview blank for every type, so a picture record without a body gets
  // no label either.
  const std::string body = last ? last->msg_body.get() : "";
  if (last && !body.empty()) {
    const int type = last->msg_type.get();
    std::string prefix;
    // Sender "Li" with body "hi" previews as "Li:hi". Only the rendered branch uses the prefix;
    // the fixed labels of types 1 and 2 appear without a name.
    if (conv.conv_type.get() == 1 && type != 8 && !last->emp_name().empty()) prefix = last->emp_name() + ":";
    if (type == 0 || type == 7 || type == 8) {
      // The one-line preview of the message rendering: faces as pictures.
      if (auto line = conv::MessageView::getLastMessageView().bubbleViewFrom(prefix + body, true)) area->addSubview(line);
    } else if (type == 1 || type == 2) {
      auto label = std::make_shared<Label>(Rect(0, 0, 100, 20));
      label->backgroundColor = Color::clear();
      label->font = Font::systemFont(14);
      label->textColor = Color{1, 0, 0, 1};
      label->text = util::ui::localized(type == 1 ? "msg_type_pic" : "msg_type_record");
      area->addSubview(label);
    }
  }
  NewMsgNumberUtil::displayNewMsgNumber(*logo, conv.unread.get());
}
