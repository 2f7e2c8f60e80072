/*
 * Builds a demo company from two JSON files and loads it into a pair of test servers.
 * loadDemoOrganisation reads the files; readOrganisation fills the directory and groups, then
 * readMessages turns the entries into notices, push bodies and a list of files to serve. Required
 * fields are read with at(), which throws when one is missing, and optional ones with value() and
 * a default. A failure on the way yields no organisation at all, only a reason.
 * applyDemoOrganisation then hands the result to the servers, while queueSentElsewhere is a
 * separate call for the messages the demo user sent.
 */
#include "imserver/demo_organisation.h"

#include <fstream>
#include <iterator>
#include <map>

#include <nlohmann/json.hpp>

#include "imserver/commands.h"
#include "imserver/message_contents.h"
#include "imserver/server_pair.h"

namespace imserver {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// commands.h has no names for these three push commands.
constexpr uint16_t kPublicServiceMessage = 98;
constexpr uint16_t kAppListPush = 171;
constexpr uint16_t kAppNoticePush = 174;
constexpr size_t kBroadcastTitleBytes = 300;
constexpr size_t kBroadcastTextBytes = 1000;
// The prefix counts towards the 1000 bytes of the text field, which leaves 990 for the text
// itself.
constexpr size_t kBroadcastTextPrefixBytes = 10;
constexpr uint32_t kMsgIdEpochSeconds = 1375100000;
constexpr uint32_t kDemoIdSeconds = 1700000000;

std::optional<json> readJson(const fs::path& path, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    if (error) *error = "cannot open " + path.string();
    return std::nullopt;
  }
  // With exceptions turned off, a syntax error comes back as a discarded value, which the next
  // test turns into the same error as a top-level array or number.
  json j = json::parse(in, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    if (error) *error = path.filename().string() + " is not a JSON object";
    return std::nullopt;
  }
  return j;
}

std::optional<std::string> readBytes(const fs::path& path) {
  // Binary mode keeps the bytes as they are on disk, so the sizes put into message contents match
  // the file. An empty file gives an empty string, not a failure.
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The longest start of the UTF-8 text that fits in `bytes`.
std::string utf8Prefix(const std::string& text, size_t bytes) {
  if (text.size() <= bytes) return text;
  // text[end] is the first byte left out. While it is a UTF-8 continuation byte, the cut would
  // split a character, so it moves back. "aé" is three bytes; cut to 2, it steps back to 1 and
  // gives "a".
  size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

std::optional<uint8_t> presenceNamed(const std::string& name) {
  static const std::map<std::string, uint8_t> kNames{{"online", 0}, {"away", 1}, {"offline", 2}, {"computer", 3}};
  auto it = kNames.find(name);
  if (it == kNames.end()) return std::nullopt;
  return it->second;
}

bool readOrganisation(const json& j, DemoOrganisation& demo, std::string& error) {
  Directory& d = demo.directory;
  d = Directory{};
  const json company = j.value("company", json::object());
  d.companyId = company.value("id", 1u);
  // The fallback is the name that the freshly reset Directory starts with.
  d.companyName = company.value("name", d.companyName);
  const json stamps = j.value("stamps", json::object());
  d.deptStamp = stamps.value("departments", 1u);
  d.empStamp = stamps.value("employees", 1u);
  d.linkStamp = stamps.value("links", 1u);
  for (const json& x : j.at("departments")) {
    DeptEntry e;
    e.id = x.at("id").get<uint32_t>();
    e.parentId = x.value("parent", 0u);
    e.name = x.at("name").get<std::string>();
    e.nameEng = x.value("english", "");
    e.sort = x.value("sort", uint16_t{0});
    e.tel = x.value("tel", "");
    d.depts.push_back(e);
  }
  for (const json& x : j.at("employees")) {
    EmpEntry e;
    e.id = x.at("id").get<uint32_t>();
    e.deptId = x.at("dept").get<uint32_t>();
    e.account = x.at("account").get<std::string>();
    e.password = x.value("password", "demo");
    e.code = e.account;
    e.name = x.at("name").get<std::string>();
    e.nameEng = x.value("english", "");
    e.title = x.value("title", "");
    e.sex = x.value("sex", uint8_t{0});
    // The default is the position in the list, counting the extra entries from "alsoIn": if the
    // first employee is in two departments, the second one gets 3.
    e.sort = x.value("sort", static_cast<uint16_t>(d.emps.size() + 1));
    e.signature = x.value("signature", "");
    // Id 7 gives 13800001007. The number has 11 digits for ids up to 8999.
    e.mobile = x.value("mobile", "1380000" + std::to_string(1000 + e.id));
    e.mail = x.value("mail", e.account + "@demo.example");
    // No presence at all counts as offline; only an unknown word stops the load.
    auto presence = presenceNamed(x.value("presence", "offline"));
    if (!presence) {
      error = "employee " + std::to_string(e.id) + ": unknown presence \"" + x.value("presence", "") + "\"";
      return false;
    }
    d.presence[e.id] = *presence;
    // If several employees are marked, the last one wins.
    if (x.value("echo", false)) d.echoUserId = e.id;
    d.emps.push_back(e);
    // An employee in several departments has one entry for each, all with the same id and account
    // and differing only in deptId.
    for (const json& other : x.value("alsoIn", json::array())) {
      d.emps.push_back(e);
      d.emps.back().deptId = other.get<uint32_t>();
    }
  }
  for (const json& x : j.value("groups", json::array())) {
    GroupRecord g;
    g.id = x.at("id").get<std::string>();
    g.name = x.at("name").get<std::string>();
    g.creatorId = x.at("creator").get<uint32_t>();
    g.members = x.at("members").get<std::vector<uint32_t>>();
    g.time = x.value("time", 1700000000u);
    demo.groups.push_back(std::move(g));
  }
  return true;
}

bool readMessages(const json& j, const fs::path& folder, uint32_t now, DemoOrganisation& demo, std::string& error) {
  // Set before anything else because the notices and broadcasts below are addressed to this user.
  demo.userId = j.at("for").get<uint32_t>();
  uint8_t counter = 0;
  // Five minutes ago is now - 300, and an entry without "minutesAgo" gets `now`. The arithmetic is
  // unsigned, so the offset must not reach back beyond 0.
  auto stamp = [&](const json& x) { return now - 60 * x.value("minutesAgo", 0u); };
  // Ids in the form clients make them: client type, sender, seconds, counter.
  // The seconds count the demo's entries from a fixed day rather than the
  // start time, so a message keeps its id from one server run to the next
  // and a client that stored it once does not store it again.
  uint32_t entry = 0;
  // The second argument, the message time, is ignored. Messages, sent-elsewhere entries and
  // broadcasts draw on the same entry count in that order, so inserting or removing one changes
  // the ids of all that follow it. New entries disturb the fewest ids at the end.
  auto newId = [&](uint32_t sender, uint32_t) {
    // Runs from 1 to 249 and then through 0. It may repeat because the seconds also grow with each
    // entry.
    counter = static_cast<uint8_t>((counter + 1) % 250);
    const uint32_t seconds = kDemoIdSeconds + entry++;
    // From the top: 3 bits of client type (2), 24 bits of sender, 29 bits of seconds and 8 bits of
    // counter. Subtracting the epoch makes the seconds fit: the first entry has 1700000000 -
    // 1375100000 = 324900000, below 2^29.
    return (uint64_t{2} << 61) | (uint64_t{sender & 0xFFFFFF} << 37) |
           (uint64_t{(seconds - kMsgIdEpochSeconds) & 0x1FFFFFFF} << 8) | counter;
  };
  // Reads the file that the entry names under `kind`, hands its contents back through `bytes` and
  // adds it to demo.files. The key defaults to the name, and the name to the file name on disk.
  // The message content carries the key under which applyDemoOrganisation later stores the file.
  auto file = [&](const json& x, const char* kind, std::string& bytes) -> std::optional<DemoFile> {
    DemoFile f;
    f.path = folder / x.at(kind).get<std::string>();
    auto read = readBytes(f.path);
    if (!read) {
      error = "cannot read " + f.path.string();
      return std::nullopt;
    }
    bytes = std::move(*read);
    f.name = x.value("name", f.path.filename().string());
    f.key = x.value("key", f.name);
    demo.files.push_back(f);
    return f;
  };
  for (const json& x : j.at("messages")) {
    MsgNotice n;
    n.senderId = x.at("from").get<uint32_t>();
    n.receiverId = demo.userId;
    n.groupId = x.value("group", "");
    n.convKind = n.groupId.empty() ? 0 : 1;
    n.time = stamp(x);
    n.msgId = newId(n.senderId, n.time);
    std::string bytes;
    // The first kind found decides, in the order text, picture, file, voice, long; further kinds
    // in the same entry are ignored.
    if (x.contains("text")) {
      n.msgType = 0;
      n.content = textContent(x.at("text").get<std::string>());
    } else if (x.contains("picture") || x.contains("file")) {
      const char* kind = x.contains("picture") ? "picture" : "file";
      auto f = file(x, kind, bytes);
      if (!f) return false;
      n.msgType = x.contains("picture") ? 1 : 4;
      n.content = fileContent(static_cast<uint32_t>(bytes.size()), f->name, f->key);
    } else if (x.contains("voice")) {
      auto f = file(x, "voice", bytes);
      if (!f) return false;
      n.msgType = 2;
      // A voice message carries its length in seconds where pictures and files carry their size in
      // bytes.
      n.content = fileContent(x.value("seconds", 1u), f->name, f->key);
    } else if (x.contains("long")) {
      auto f = file(x, "long", bytes);
      if (!f) return false;
      n.msgType = 7;
      // Only the start of the text travels in the message, cut at a character boundary. The full
      // text is fetched as a file under the key, and the size given is that of the whole file.
      n.content = longContent(static_cast<uint32_t>(bytes.size()), f->key, utf8Prefix(bytes, kLongHeadBytes));
    } else {
      error = "a message of no known kind from " + std::to_string(n.senderId);
      return false;
    }
    demo.messages.push_back(std::move(n));
  }
  for (const json& x : j.value("sentElsewhere", json::array())) {
    MsgNotice n;
    n.senderId = demo.userId;
    n.groupId = x.value("group", "");
    // A group message names the demo user as receiver, and the group id tells where it went. Only
    // a one-to-one message needs "to", and without it the load fails.
    n.receiverId = n.groupId.empty() ? x.at("to").get<uint32_t>() : demo.userId;
    n.convKind = n.groupId.empty() ? 0 : 1;
    // These entries all carry the start time; "minutesAgo" is not read here.
    n.time = now;
    n.msgId = newId(n.senderId, n.time);
    n.receiptFlag = x.value("receipt", false) ? kReceiptAsked : 0;
    if (x.contains("file")) {
      std::string bytes;
      auto f = file(x, "file", bytes);
      if (!f) return false;
      n.msgType = 4;
      n.content = fileContent(static_cast<uint32_t>(bytes.size()), f->name, f->key);
    } else {
      n.content = textContent(x.at("text").get<std::string>());
    }
    demo.sentElsewhere.push_back(std::move(n));
  }
  for (const json& x : j.value("broadcasts", json::array())) {
    const uint32_t from = x.at("from").get<uint32_t>(), time = stamp(x);
    demo.pushes.emplace_back(cmd::kBroadcast,
                             encodeBroadcastNotice(from, demo.userId, newId(from, time), time, x.value("type", uint8_t{0}),
                                                   x.at("title").get<std::string>(), x.at("text").get<std::string>()));
  }
  for (const json& x : j.value("publicService", json::array())) {
    // A zero-terminated JSON text: the account and its message.
    const json& s = x.at("service");
    json message = {{"msg_time", stamp(x)}};
    if (x.contains("articles")) {
      message["msg_type"] = 1;
      message["articles"] = json::array();
      for (const json& a : x.at("articles")) {
        message["articles"].push_back({{"msg_body", a.at("title").get<std::string>()},
                                       {"msg_url", a.value("picture", "")},
                                       {"msg_link", a.value("link", "")}});
      }
    } else {
      // Type 0 carries a single text, type 1 a list of articles; an entry with "articles" does not
      // need "text".
      message["msg_type"] = 0;
      message["msg_body"] = x.at("text").get<std::string>();
    }
    const json push = {{"service",
                        {{"service_id", s.at("id").get<uint32_t>()},
                         {"service_code", s.value("code", "")},
                         {"service_name", s.at("name").get<std::string>()},
                         {"service_desc", s.value("description", "")},
                         {"service_type", s.value("own", false) ? 1 : 0}}},
                       {"message", message}};
    std::string text = push.dump();
    demo.pushes.emplace_back(kPublicServiceMessage, Bytes(text.begin(), text.end()));
    // Copying the string's characters leaves out its terminator, so the zero byte is added by
    // hand.
    demo.pushes.back().second.push_back(0);
  }
  // The app list (171) before the apps' notices (174), each a
  // zero-terminated JSON text.
  auto pushText = [&](uint16_t command, const json& body) {
    std::string text = body.dump();
    demo.pushes.emplace_back(command, Bytes(text.begin(), text.end()));
    demo.pushes.back().second.push_back(0);
  };
  // Without "apps" no list is pushed, whereas an empty array still pushes an empty list.
  if (j.contains("apps")) {
    json apps = json::array();
    for (const json& a : j.at("apps")) {
      apps.push_back({{"appid", a.at("id").get<std::string>()},
                      {"appname", a.at("name").get<std::string>()},
                      {"appdesc", a.value("description", "")},
                      {"appicon", a.value("icon", "")},
                      {"serverurl", a.value("url", "")},
                      {"appvers", "1.0"},
                      {"showflag", a.value("showInChats", false) ? 1 : 0},
                      {"synctype", 1}});
    }
    // The outer braces hold one key and value pair, which the JSON library turns into an object
    // with the member "apps".
    pushText(kAppListPush, {{"apps", apps}});
  }
  for (const json& x : j.value("appNotices", json::array())) {
    pushText(kAppNoticePush, {{"appid", x.at("app").get<std::string>()},
                              {"title", x.at("title").get<std::string>()},
                              {"summary", x.value("summary", "")},
                              {"pushurl", x.value("url", "")},
                              {"notitime", stamp(x)},
                              {"notinum", 1}});
  }
  return true;
}

}  // namespace

fs::path demoOrganisationFolder() { return IMSERVER_DEMO_DIR; }

// The body has a fixed size whatever the texts: 30 bytes of numbers, 300 of title, 2 of length and
// 1000 of text field, 1332 in all.
Bytes encodeBroadcastNotice(uint32_t senderId, uint32_t receiverId, uint64_t msgId, uint32_t time, uint8_t type,
                            const std::string& title, const std::string& text) {
  const std::string body = utf8Prefix(text, kBroadcastTextBytes - kBroadcastTextPrefixBytes);
  ByteWriter w;
  w.u32(senderId).u32(receiverId).u64(msgId).u32(time).u8(0).u8(type).u64(0);
  // Cutting at 299 bytes leaves at least one zero after the title.
  w.fixed(utf8Prefix(title, kBroadcastTitleBytes - 1), kBroadcastTitleBytes);
  // The length includes the ten zero bytes in front of the text, so "hello" is counted as 15.
  w.u16(static_cast<uint16_t>(kBroadcastTextPrefixBytes + body.size()));
  w.zeros(kBroadcastTextPrefixBytes).fixed(body, kBroadcastTextBytes - kBroadcastTextPrefixBytes);
  return w.take();
}

std::optional<DemoOrganisation> loadDemoOrganisation(const fs::path& folder, uint32_t now, std::string* error) {
  std::string reason;
  DemoOrganisation demo;
  auto org = readJson(folder / "organisation.json", &reason);
  std::optional<json> messages;
  if (org) messages = readJson(folder / "messages.json", &reason);
  try {
    // The order matters for the error: each step runs only if the one before it succeeded, so
    // `reason` describes the first failure.
    if (org && messages && readOrganisation(*org, demo, reason) && readMessages(*messages, folder, now, demo, reason)) {
      return demo;
    }
  } catch (const json::exception& e) {
    // Reached when a required field is missing or a value has the wrong type; unreadable files and
    // bad JSON syntax have already set their reason without throwing.
    reason = std::string("demo organisation: ") + e.what();
  }
  if (error) *error = reason;
  return std::nullopt;
}

void applyDemoOrganisation(ServerPair& servers, const DemoOrganisation& demo) {
  servers.im().setDirectory(demo.directory);
  for (const auto& g : demo.groups) servers.im().putGroup(g);
  for (const auto& m : demo.messages) servers.im().offline().queue(demo.userId, m);
  for (const auto& [command, body] : demo.pushes) servers.im().offline().queuePush(demo.userId, command, body);
  // The files the messages carry, under their keys, for the chats' downloads.
  for (const auto& f : demo.files) {
    // The files are read again from disk, as the load kept only their paths, names and keys. They
    // must therefore still be in place when this runs.
    std::ifstream in(f.path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that could not be opened has its fail bit set, is neither good nor at its end, and is
    // skipped without a report.
    if (in.good() || in.eof()) servers.files().messageFiles().putFileAs(f.key, std::move(bytes), f.name);
  }
}

// applyDemoOrganisation does not queue these, so a caller that wants them must call this as well.
void queueSentElsewhere(ServerPair& servers, const DemoOrganisation& demo) {
  for (const auto& m : demo.sentElsewhere) servers.im().offline().queueAfterDelivery(demo.userId, m);
}

}  // namespace imserver
