// The meeting-room family beside the portal: every path under
// "/mobileOffice_if_v1_2/" (meeting, addressBook, task ...) is one
// operation, named by what follows that folder. Each request must carry the
// login pair: "loginName" and "passwd", the password RSA-encrypted with the
// client's certificate and Base64 (the query's own encoding removed). A
// good pair is answered with a fresh "sessionId" header, a wrong or clear
// one with "sessionId: -1", a missing one with no session id at all.
#pragma once

#include <optional>
#include <string>

namespace portalserver {

constexpr const char* kMeetingRoot = "/mobileOffice_if_v1_2/";

// The clear text of an encrypted password, with the PEM private key.
std::optional<std::string> decryptMeetingPassword(const std::string& base64, const std::string& keyPemPath);

}  // namespace portalserver
