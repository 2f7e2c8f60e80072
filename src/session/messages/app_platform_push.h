// App-platform texts pushed by the server, each a zero-terminated JSON text:
// the app list (command 171)
//   {"apps": [{"appid", "appname", "appicon", "appvers", "apptype",
//              "serverurl", "appdesc", "showflag" (1: notices shown in the
//              chats), "synctype" (1 added, 2 changed, 3 removed)}]}
// and one app notice (command 174)
//   {"appid", "title", "summary", "pushurl", "notitime", "pri", "notinum",
//    "src"}.
// App ids are names of the app's own folder: only letters, digits, "_",
// "-" and "." (not "." or ".."), at most 64 bytes.
#pragma once

#include <string>

namespace session {

// Stores the apps of one list text; false, with a log line, for a text that
// is no such list (nothing is stored).
bool saveAppListPush(const std::string& text);
// Stores one notice of a known app and announces its conversation; false,
// with a log line, otherwise.
bool saveAppNoticePush(const std::string& text);

}  // namespace session
