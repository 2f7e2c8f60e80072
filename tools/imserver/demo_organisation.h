// The demo organisation, read from the files of the folder "demo" beside
// the server's sources: "organisation.json" (company, departments,
// employees with their presence, groups) and "messages.json" (what waits
// for the demo user: offline chat messages of every kind, single and group,
// broadcasts and public-service messages), with the files the messages
// carry under "files/". The server's run command serves it; tests load the
// same files.
//
// organisation.json:
//   {"company": {"id": 1, "name": ".."}, "stamps": {"departments": 100, ..},
//    "departments": [{"id", "parent", "name", "english", "sort", "tel"}],
//    "employees": [{"id", "dept", "account", "password" (default "demo"),
//                   "name", "english", "title", "sex", "presence" ("online",
//                   "away", "offline", "computer"), "signature", "mobile",
//                   "mail", "alsoIn": [dept ids], "echo": true}],
//    "groups": [{"id", "name", "creator", "members": [ids]}]}
// messages.json:
//   {"for": user id,
//    "messages": [{"from", "group" (optional), "minutesAgo", and one of
//                  "text": "..", "picture": file, "voice": file with
//                  "seconds", "file": file, "long": text file; "name" and
//                  "key" for the file kinds}],
//    "sentElsewhere": [{"group" or "to", "text" or "file" (with "name" and
//                       "key"), "receipt": true asks for read receipts}],
//    "broadcasts": [{"from", "minutesAgo", "type" (0 broadcast, 2 IM
//                    notice), "title", "text"}],
//    "publicService": [{"minutesAgo", "service": {"id", "code", "name",
//                       "description", "own" (its own conversation)},
//                       and "text": ".." or "articles": [{"title",
//                       "link", "picture"}]}],
//    "apps": [{"id", "name", "description", "icon", "url", "showInChats"}],
//    "appNotices": [{"app", "minutesAgo", "title", "summary", "url"}]}
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "imserver/byte_io.h"
#include "imserver/directory.h"
#include "imserver/group_service.h"
#include "imserver/message_codec.h"

namespace imserver {

class ServerPair;

struct DemoFile {
  std::string key;
  std::string name;
  std::filesystem::path path;
};

struct DemoOrganisation {
  Directory directory;
  std::vector<GroupRecord> groups;
  uint32_t userId = 0;                 // whom the messages wait for
  std::vector<MsgNotice> messages;     // offline, oldest first
  std::vector<std::pair<uint16_t, Bytes>> pushes;  // broadcasts (71), public-service messages (98), apps (171, 174)
  std::vector<DemoFile> files;         // what the file-style messages name, by key
  // What the user sends from another device right after this one took its
  // offline messages (texts, receipt messages among them); the server's
  // program pushes them then (queueSentElsewhere).
  std::vector<MsgNotice> sentElsewhere;
};

// The demo's messages sent from another device, handed out once the user's
// offline messages are all acknowledged.
void queueSentElsewhere(ServerPair& servers, const DemoOrganisation& demo);

// The folder of the demo files in the source tree.
std::filesystem::path demoOrganisationFolder();

// Reads the folder's files; the messages are stamped relative to `now`
// (Unix seconds). Nothing, with the reason, for a missing or malformed file.
std::optional<DemoOrganisation> loadDemoOrganisation(const std::filesystem::path& folder, uint32_t now,
                                                     std::string* error);

// Serves the organisation: its directory and groups, and the messages and
// pushes queued for its user.
void applyDemoOrganisation(ServerPair& servers, const DemoOrganisation& demo);

// The body of a broadcast (command 71).
Bytes encodeBroadcastNotice(uint32_t senderId, uint32_t receiverId, uint64_t msgId, uint32_t time, uint8_t type,
                            const std::string& title, const std::string& text);

}  // namespace imserver
