#include "org/modify_signature_view_controller.h"

#include "session/conn.h"
#include "store/conv/orvix_dao.h"
#include "util/StringUtil.h"

using platform::ui::TextRange;

void modifySignatureViewController::viewDidLoad() {
  modifyOwnFieldViewController::viewDidLoad();
  setTitle("修改签名");
}

// Typing stops once the text is past the limit; a paste may still take it
// further, which the save check refuses.
bool modifySignatureViewController::allowsChange(const std::string& current, TextRange,
                                                 const std::string& replacement) const {
  return replacement.empty() || StringUtil::lenghtWithString(current) <= kMaxUnits;
}

bool modifySignatureViewController::refuseOnSave(const std::string& text) {
  // 46 units stay within the request's 50-byte value for ASCII and common
  // Chinese text; any other text that would not fit is refused the same way.
  if (StringUtil::lenghtWithString(text) > kMaxUnits || text.size() > conn::kModifyUserInfoValueBytes) {
    showAlterIfSignTooLong();
    return true;
  }
  return false;
}

void modifySignatureViewController::store(const std::string& text, const std::string& ownId) const {
  if (auto db = OrvixDAO::getDatabase()) db->updateUserSignature(text, ownId);
}
