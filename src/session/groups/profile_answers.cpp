// The receive handlers of the profile answers and notices: the own profile
// change (30), another device's change of a profile field (95) and the
// user-info answer (46), which stores an employee's full profile.
#include <cstring>
#include <string>

#include "engine/commands/directory.h"
#include "engine/commands/directory_lists.h"
#include "session/command_handlers.h"
#include "session/command_registry.h"
#include "session/conn.h"
#include "session/session_log.h"
#include "session/session_notifications.h"
#include "store/conv/orvix_dao.h"
#include "store/orvix_user.h"
#include "util/StringUtil.h"
#include "util/UserDefaults.h"
#include "platform/utf8.h"

namespace session {
namespace {

// The same number that logoChangeRecordOf writes as the field type of the outgoing avatar notice;
// the two constants have to stay equal for both directions to mean the avatar.
constexpr uint8_t kAvatarField = 7;
// The value4 of an answer for which a GetUserInfo timer is stopped; an answer with another value
// leaves that timer alone.
constexpr int32_t kExplicitRequest = 1;

// N is taken from the array itself, so strnlen stops at the zero byte or at the field's end. A
// text that fills its field without a terminator is therefore not read past it. The cut may fall
// inside a multi-byte character, hence the UTF-8 pass before the text goes into JSON.
template <size_t N>
std::string profileFieldText(const char (&field)[N]) {
  // The server cuts the profile's texts to their fields by bytes.
  return platform::validUtf8Field(std::string_view(field, strnlen(field, N)));
}

void onModifyUserInfoAnswer(conn& c, const uint8_t* body) {
  const auto ack = bodyAs<_ModiInfoAck>(body);
  // Stopped before the result is looked at: a refusal is an answer too and must end the wait.
  c.stopTimeoutTimer(RequestKind::ModifyUserInfo);
  logf(ack.result == 0 ? "update user info success" : "update user info fail");
  postImNotification("MODIFYUSER_NOTIFICATION", ack.result == 0 ? 15 : 16);
}

void onModifyUserInfoNotice(conn&, const uint8_t* body) {
  const auto n = bodyAs<_ResetSelfInfoNotice>(body);
  if (n.fieldType != kAvatarField) return;
  // The sender's length is limited to the array first, then a zero byte inside that range ends the
  // text earlier. A claimed length of 200 for a 100-byte field would read at most 100 bytes.
  const size_t length = std::min<size_t>(n.valueLength, sizeof n.value);
  const std::string logo(n.value, strnlen(n.value, length));
  logf("%s,user %u avatar changed", "-[conn processModifyUserInfoNotice:]", n.userId);
  StringUtil::downloadUserLogoAndLogoAndNeedSaveUrl(std::to_string(n.userId), logo, true);
}

void onUserInfoAnswer(conn& c, const uint8_t* body) {
  const auto ack = bodyAs<_GetEmployeeInfoAck>(body);
  const int32_t kind = static_cast<int32_t>(ack.value4);
  if (kind == kExplicitRequest) c.stopTimeoutTimer(RequestKind::GetUserInfo);
  if (ack.result != 0) {
    logf("get user info failure");
    postImNotification("GETUSERINFO_NOTIFICATION", 26);
    return;
  }
  engine::UserInfoRecord r{};
  int cursor = 0;
  // The record starts zeroed, so a user id of 0 after parsing means that no employee was read.
  // That counts as a failure like a negative return, and both post the same code 26 as a refused
  // request.
  if (CLIENT_ParseUserInfo(ack.area, &cursor, &r) < 0 || r.userId == 0) {
    logf("解析用户资料失败");
    postImNotification("GETUSERINFO_NOTIFICATION", 26);
    return;
  }
  const std::string empId = std::to_string(r.userId);
  nlohmann::json emp = {{"emp_id", empId},
                        {"emp_sex", std::to_string(r.sex)},
                        {"emp_name", profileFieldText(r.name)},
                        {"emp_code", profileFieldText(r.code)},
                        {"emp_mail", profileFieldText(r.mail)},
                        {"emp_mobile", profileFieldText(r.mobile)},
                        {"emp_tel", profileFieldText(r.telephone)},
                        {"emp_hometel", profileFieldText(r.homeTelephone)},
                        {"emp_emergencytel", profileFieldText(r.emergencyTelephone)},
                        {"emp_info_flag", "Y"},
                        {"emp_title", profileFieldText(r.title)},
                        {"emp_signature", profileFieldText(r.signature)},
                        {"emp_birthday", std::to_string(r.birthday)},
                        {"emp_fax", profileFieldText(r.fax)},
                        {"emp_address", profileFieldText(r.address)},
                        {"emp_postcode", profileFieldText(r.postcode)},
                        {"emp_name_eng", profileFieldText(r.englishName)},
                        {"emp_logo", "0"},
                        {"emp_comp_id", std::to_string(UserDefaults::getCompId())}};
  auto db = OrvixDAO::getDatabase();
  // Both calls take an array of rows, so the single record is wrapped; the search decides whether
  // it replaces a row or becomes a new one.
  if (db->searchEmp(empId)) {
    db->updateEmp(nlohmann::json::array({emp}));
  } else {
    db->addEmp(nlohmann::json::array({emp}));
  }
  // Another employee's profile ends here with code 25 and the id. Only the own profile goes on to
  // refresh what the connection holds about the user.
  if (empId != c.userId.get()) {
    postImNotification("GETUSERINFO_NOTIFICATION", 25, {{"EMP_ID", empId}});
    return;
  }
  logf("获取到当前用户资料后进行保存");
  // Read back from the database rather than built from the answer, so curUser matches the stored
  // row. A failed read leaves userName as it was.
  auto me = db->getEmpInfo(empId);
  c.curUser = me;
  if (me) c.userName = me->emp_name();
  // Reached only after the profile is stored. The failure paths above return earlier and leave the
  // update time untouched.
  OrvixUser::getDatabase()->saveCurUserInfoUpdateTime();
}

}  // namespace

void installProfileHandlers() {
  registerCommandHandler(30, onModifyUserInfoAnswer);
  registerCommandHandler(46, onUserInfoAnswer);
  registerCommandHandler(95, onModifyUserInfoNotice);
}

}  // namespace session
