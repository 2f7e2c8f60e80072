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
// What the room pages show for the code of an answer without a session id.
inline constexpr const char* kNoSessionRoomPagesText = "密码错误";

}  // namespace office::meeting
