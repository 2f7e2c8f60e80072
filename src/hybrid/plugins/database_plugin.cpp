/*
 * Answers a web page's database calls by action name. Reserving a database checks the application
 * code and the name, counts what the application's folder already holds, and answers with the
 * path. The folder on disk is the only state: nothing is remembered between calls, so the limit is
 * read afresh each time.
 */
#include "hybrid/plugins/database_plugin.h"

#include <filesystem>

#include "Utils/path_manager.h"

using hybrid::InvokedUrlCommand;
using hybrid::PluginResult;

namespace {
// A name that is one path component without control characters; anything
// else counts as missing.
std::optional<std::string> component(const InvokedUrlCommand& command, size_t index) {
  auto text = command.textArgument(index);
  if (!text || text->find('/') != std::string::npos || *text == "." || *text == "..") return std::nullopt;
  // The system reads a name up to its first NUL: "..\0" would be "..".
  for (unsigned char c : *text) {
    if (c < ' ' || c == 0x7f) return std::nullopt;
  }
  return text;
}
void answerError(hybrid::HybridPlugin& p, const InvokedUrlCommand& c, const char* text) {
  p.sendPluginResult(PluginResult::resultWithStatusMessageAsString(hybrid::kCommandStatusError, text), c.callbackId);
}
}  // namespace

bool DatabasePlugin::execute(const InvokedUrlCommand& command) {
  const std::string& a = command.methodName;
  if (a == "createDatabase") {
    createDatabase(command);
  } else if (a == "createTable") {
    createTable(command);
  } else if (a != "createIndex" && a != "querySelect" && a != "queryUpdate" && a != "beginTranslate" &&
             a != "endTranslate") {
    return false;
  }
  return true;  // the others: accepted, nothing done, no answer
}

// Code "oa" and name "main" give "oa/main.db" below the database folder. A path that already
// exists is answered as it is, without being made again.
void DatabasePlugin::createDatabase(const InvokedUrlCommand& command) {
  auto app = component(command, 0);
  if (!app) return answerError(*this, command, "请提供您的程序对应的编码");
  auto name = component(command, 1);
  if (!name) return answerError(*this, command, "请提供要创建的数据库名称");
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(PathManager::shareManager().databaseImagePath()) / *app;
  std::error_code ec;
  int entries = 0;
  if (fs::is_directory(folder, ec)) {
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) ++entries;
  }
  // The count is taken before the new entry is made: with three entries a fourth is still allowed,
  // with four the call is refused. A missing folder counts as zero.
  if (entries >= kMaxDatabasesPerApp) return answerError(*this, command, "超出最大创建数量");
  const fs::path db = folder / (*name + ".db");
  if (!fs::exists(db, ec)) {
    // This makes a folder at the ".db" path, together with the application's folder when that is
    // missing.
    fs::create_directories(db, ec);
    if (ec) return answerError(*this, command, "数据库创建失败");
  }
  sendPluginResult(PluginResult::resultWithStatusMessageAsString(hybrid::kCommandStatusOk, db.string()),
                   command.callbackId);
}

void DatabasePlugin::createTable(const InvokedUrlCommand& command) {
  if (!component(command, 0)) answerError(*this, command, "请提供您的程序对应的编码");
}
