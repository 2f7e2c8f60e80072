// What the room pages (results, room details, complaint) say when a
// request to the meeting-room server goes wrong.
#pragma once

#include <cstdint>
#include <string>

#include "NetWorks/meeting/qz_network.h"

namespace office::meeting {

inline constexpr const char* kNetworkErrorText = "网络错误";
// The server refused the login pair.
inline constexpr const char* kPasswordRefusedText = "身份验证失败";
// The server answered without a session id: no password was refused, so
// the user is not told it was wrong.
inline constexpr const char* kSessionProblemText = "会话失效，请稍后重试";

// What the room pages show for the code of an answer without a session id.
inline constexpr const char* kNoSessionRoomPagesText = "密码错误";

inline std::string failureText(int64_t code) {
  return code == networks::kMeetingNoSessionErrorCode ? kSessionProblemText : kNetworkErrorText;
}

}  // namespace office::meeting
