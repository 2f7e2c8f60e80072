/*
 * Builds one row of search results and fills it from a JSON hit. The constructor creates the
 * avatar, name, body and time views once and gives each a tag; configCellWithConvRecord later
 * finds them by those tags, so a reused cell gets new content without new views. The two helpers
 * at the top turn missing or oddly typed JSON fields into 0 or empty text, so a partial hit still
 * fills the row.
 */
#include "Conv/history/chat_record_cell.h"

#include "Conv/list/conversation_logo.h"
#include "Conv/list/last_record_view.h"
#include "platform/checked_numbers.h"
#include "platform/ui/image_view.h"
#include "store/records/emp.h"
#include "util/StringUtil.h"
#include "util/ui/ImageUtil.h"
#include "util/ui/VerticallyAlignedLabel.h"

using namespace platform::ui;

namespace {

// A whole number is taken as it is and a string goes through leadingInteger with 0 as the
// fallback. A missing key, null, a boolean or a fraction such as 3.5 gives 0.
int intOf(const nlohmann::json& hit, const char* key) {
  const auto it = hit.find(key);
  if (it == hit.end()) return 0;
  if (it->is_number_integer()) return it->get<int>();
  if (it->is_string()) {
    return platform::leadingInteger<int>(it->get<std::string>(), 0);
  }
  return 0;
}

// Numbers are written out as JSON text, so a time sent as 1700 or as "1700" reads the same; null,
// booleans, arrays and objects give empty text.
std::string hitTextOf(const nlohmann::json& hit, const char* key) {
  const auto it = hit.find(key);
  if (it == hit.end()) return "";
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number()) return it->dump();
  return "";
}

}  // namespace

chatRecordCell::chatRecordCell(TableViewCellStyle style, const std::string& reuseIdentifier)
    : TableViewCell(style, reuseIdentifier) {
  // The avatar with the badges of the sender's presence.
  auto avatar = ConversationLogo::getUserLogoView();
  avatar->setFrame(Rect(iconX, iconY, iconWidth, iconHeight));
  avatar->tag = kAvatarTag;
  contentView().addSubview(avatar);
  // The left edge is 3 + 50 + 4 = 57, which lines the name up with the body at x 57; the top is 8
  // + 3 = 11, level with the time.
  auto name = std::make_shared<VerticallyAlignedLabel>(Rect(iconX + iconWidth + 4, iconY + 3, 200, 20));
  name->tag = kNameTag;
  name->font = Font::systemFont(17);
  name->textColor = Color::black();
  name->backgroundColor = Color::clear();
  contentView().addSubview(name);
  auto body = std::make_shared<LastRecordView>(Rect(57, 36, 200, 34));
  body->tag = kBodyTag;
  contentView().addSubview(body);
  // A cell without a width yet is laid out as 320 wide: the time then gets 320 - 257 - 10 = 53 and
  // ends 10 short of the right edge.
  const double width = frame().width() > 0 ? frame().width() : 320;
  auto time = std::make_shared<VerticallyAlignedLabel>(Rect(257, 11, width - 257 - 10, 24));
  time->tag = kTimeTag;
  time->font = Font::systemFont(12);
  time->textColor = Color::rgb255(178, 178, 178);
  time->textAlignment = TextAlignment::Right;
  time->backgroundColor = Color::clear();
  contentView().addSubview(time);
}

// The cast is unchecked: it relies on the constructor having added a LastRecordView under
// kBodyTag, and on no other view in the cell using that tag.
LastRecordView& chatRecordCell::bodyView() { return *static_cast<LastRecordView*>(contentView().viewWithTag(kBodyTag)); }

// A hit that is not an object leaves the row as it was. Otherwise each text is overwritten, with
// an empty one if its key is missing, so nothing stays from the row's previous hit.
void chatRecordCell::configCellWithConvRecord(const nlohmann::json& hit) {
  if (!hit.is_object()) return;
  if (auto* avatar = dynamic_cast<ImageView*>(contentView().viewWithTag(kAvatarTag))) {
    Emp emp;
    emp.setEmpId(intOf(hit, "emp_id"));
    emp.setEmp_status(intOf(hit, "emp_status"));
    emp.setLoginType(intOf(hit, "emp_login_type"));
    emp.emp_sex = intOf(hit, "emp_sex");
    emp.setEmp_logo("0");
    ConversationLogo::setUserLogoViewAndEmp(*avatar, emp);
    // Set again after the logo call, so the avatar keeps this cell's 50 by 48 frame.
    avatar->setFrame(Rect(iconX, iconY, iconWidth, iconHeight));
  }
  if (auto* name = dynamic_cast<Label*>(contentView().viewWithTag(kNameTag))) name->text = hitTextOf(hit, "emp_name");
  LastRecordView& body = bodyView();
  body.specialColor = Color::rgb255(63, 180.8, 8);
  body.msgBody = hitTextOf(hit, "msg_body");
  body.maxWidth = 230;
  body.textFont = Font::systemFont(14);
  body.textColor = Color::darkGray();
  // Called once the fields above are filled. specialStr is not touched here, so a reused cell
  // keeps its last search text until the caller sets another.
  body.display();
  if (auto* time = dynamic_cast<Label*>(contentView().viewWithTag(kTimeTag))) {
    time->text = StringUtil::getLastMessageDisplayTime(hitTextOf(hit, "msg_time"));
  }
}
