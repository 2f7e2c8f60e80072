/*
 * Turns a web page's file actions into file system calls confined to one root folder. Path
 * arguments pass through the root check before anything is touched, and item names are checked
 * apart from them, because they need not be URL text. Successful changes answer with a fresh
 * listing, so the page can redraw without asking again. Picking in the folder browser is the one
 * action that waits: its command is stored until the user has chosen.
 */
#include "hybrid/plugins/home_path_plugin.h"

#include <cctype>
#include <filesystem>
#include <string_view>

#include "hybrid/bridge/hybrid_container_view_controller.h"
#include "hybrid/path_manager_view_controller.h"
#include "platform/paths.h"
#include "platform/utf8.h"
#include "platform/ui/navigation_controller.h"

using hybrid::InvokedUrlCommand;
using hybrid::PluginResult;
namespace fs = std::filesystem;

namespace hybrid {

// The entry paths are the given folder plus the name, so links in the folder's own path stay as
// written. An error while reading ends the loop, and the entries found so far are returned.
nlohmann::json listingOf(const std::string& folder) {
  nlohmann::json out = nlohmann::json::array();
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return out;
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    out.push_back({{"name", name}, {"path", folder + "/" + name}});
  }
  return out;
}

bool formsUrlText(const std::string& text) {
  if (!platform::isValidUtf8(text)) return false;
  bool fragment = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) continue;  // letters of other scripts, as the listings give them
    if (c <= ' ' || c == 0x7f) return false;
    if (std::string_view("\"<>\\^`{|}[]").find(static_cast<char>(c)) != std::string_view::npos) return false;
    // Both digits must lie inside the text: "a%2" fails because the index two past the "%" equals
    // the size, while "%20" passes. Escapes are only checked, never decoded, so the path is used
    // with its "%20" as it stands.
    if (c == '%' && (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
                     !std::isxdigit(static_cast<unsigned char>(text[i + 2])))) {
      return false;
    }
    if (c == '#') {
      if (fragment) return false;
      fragment = true;
    }
  }
  return true;
}

namespace {

// True when `inner` is `base` or below it (both without "." or "..").
bool liesWithin(const fs::path& base, const fs::path& inner, bool baseCounts) {
  // With base "/r/w", "/r/w/a" gives "a", "/r/w" itself gives "." and "/r/x" gives "../x".
  // Comparing whole parts also keeps "/r/web" out, which a plain text prefix test would let in.
  const fs::path rel = inner.lexically_relative(base);
  if (rel.empty() || *rel.begin() == "..") return false;
  return baseCounts || rel != ".";
}

}  // namespace

std::optional<std::string> pathInsideRoot(const std::string& root, const std::string& path, PathUse use) {
  if (!formsUrlText(path)) return std::nullopt;
  return joinedPathInsideRoot(root, path, use);
}

std::optional<std::string> joinedPathInsideRoot(const std::string& root, const std::string& path, PathUse use) {
  if (path.empty() || path[0] != '/') return std::nullopt;
  // "/r/w/a/../b/" becomes "/r/w/b". The closing "/" has to go, or the last part would be empty
  // and the parent folder and file name taken below would be wrong.
  std::string out = fs::path(path).lexically_normal().string();
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  const fs::path normal(out);
  const fs::path base = fs::path(root).lexically_normal();
  const bool rootCounts = use == PathUse::kFolder;
  if (!liesWithin(base, normal, rootCounts)) return std::nullopt;
  // The same once the links are followed: a link inside the tree may lead
  // anywhere. An item's own last part stays as it is.
  std::error_code ec;
  // The root is resolved too, since it may itself be reached through a link; comparing a resolved
  // path with an unresolved root would then refuse everything. Parts that do not exist yet are
  // kept as written, which lets the target of a move be checked.
  const fs::path realBase = fs::weakly_canonical(base, ec);
  if (ec) return std::nullopt;
  const fs::path real = use == PathUse::kFolder ? fs::weakly_canonical(normal, ec)
                                                : fs::weakly_canonical(normal.parent_path(), ec) / normal.filename();
  if (ec || !liesWithin(realBase, real, rootCounts)) return std::nullopt;
  // The path as written is returned, not the resolved one, so pages keep seeing the paths they
  // were given.
  return out;
}

bool isSafeName(const std::string& name, bool allowSlashes) {
  if (name.empty() || name[0] == '/') return false;
  // The system reads a name up to its first NUL: "..\0x" would name the
  // folder above. No control character names an item.
  for (unsigned char c : name) {
    if (c < ' ' || c == 0x7f) return false;
  }
  if (!allowSlashes && name.find('/') != std::string::npos) return false;
  // A closing "/" yields an empty last part, which is passed over: "sub/" counts as "sub", whereas
  // "sub/." ends in "." and is refused.
  std::string last;
  for (const auto& part : fs::path(name)) {
    if (part == "..") return false;
    if (!part.empty()) last = part.string();
  }
  return last != ".";
}

}  // namespace hybrid

namespace {
constexpr int kOk = hybrid::kCommandStatusOk;

std::optional<std::string> pathArgument(const InvokedUrlCommand& c, size_t i, hybrid::PathUse use) {
  auto text = c.textArgument(i);
  if (!text) return std::nullopt;
  return hybrid::pathInsideRoot(HomePathPlugin::rootFolder(), *text, use);
}

std::optional<std::string> folderArgument(const InvokedUrlCommand& c, size_t i) {
  return pathArgument(c, i, hybrid::PathUse::kFolder);
}

std::optional<std::string> itemArgument(const InvokedUrlCommand& c, size_t i) {
  return pathArgument(c, i, hybrid::PathUse::kItem);
}
}  // namespace

// The folder is created on demand at each call, so a listing or a check finds it even on first
// use. An error in creating it is not reported here.
std::string HomePathPlugin::rootFolder() {
  const fs::path root = platform::Paths::documentsFolder() / "WebFiles";
  std::error_code ec;
  fs::create_directories(root, ec);
  return root.lexically_normal().string();
}

bool HomePathPlugin::execute(const InvokedUrlCommand& command) {
  const std::string& a = command.methodName;
  if (a == "getPath") getPath(command);
  else if (a == "createDirectory") createDirectory(command);
  else if (a == "deleteDirectory") deleteDirectory(command);
  else if (a == "renameDirectory") renameDirectory(command);
  else if (a == "moveToPath") moveToPath(command);
  else if (a == "loadPathView") loadPathView(command);
  else return false;
  return true;
}

// The JSON type of the message chooses the kind of result. Anything that is neither array nor
// object must be a string, or get() throws.
void HomePathPlugin::answer(const InvokedUrlCommand& command, int status, const nlohmann::json& message) {
  PluginResult r = message.is_array()    ? PluginResult::resultWithStatusMessageAsArray(status, message)
                   : message.is_object() ? PluginResult::resultWithStatusMessageAsDictionary(status, message)
                                         : PluginResult::resultWithStatusMessageAsString(status, message.get<std::string>());
  sendPluginResult(r, command.callbackId);
}

void HomePathPlugin::getPath(const InvokedUrlCommand& command) {
  if (!hybrid::booleanReading(command.argumentAtIndex(0))) {
    // A single entry in the shape of a listing, so the page can treat the root like any other
    // folder.
    answer(command, kOk, nlohmann::json::array({{{"name", "Root"}, {"path", rootFolder()}}}));
    return;
  }
  auto path = folderArgument(command, 1);
  std::error_code ec;
  if (!path || !fs::exists(*path, ec)) {
    answer(command, hybrid::kCommandStatusError, "指定路径不存在");
    return;
  }
  answer(command, kOk, hybrid::listingOf(*path));
}

void HomePathPlugin::createDirectory(const InvokedUrlCommand& command) {
  auto parent = folderArgument(command, 0);
  auto name = command.textArgument(1);
  if (!parent || !name || !hybrid::isSafeName(*name, false)) {
    answer(command, kOk, "参数错误，创建文件夹失败");
    return;
  }
  std::error_code ec;
  // A folder that already exists is no error here: the page simply gets the listing. Missing
  // parent folders are made as well.
  fs::create_directories(*parent + "/" + *name, ec);
  if (ec) {
    answer(command, kOk, "创建文件夹失败,失败原因(" + ec.message() + ")");
    return;
  }
  answer(command, kOk, hybrid::listingOf(*parent));
}

void HomePathPlugin::deleteDirectory(const InvokedUrlCommand& command) {
  auto parent = folderArgument(command, 0);
  auto name = command.textArgument(1);
  // The name may hold folders ("sub/item"); the item removed is the one
  // the resolved path names, which must lie below the root, never the
  // root itself.
  std::optional<std::string> resolved;
  if (parent && name && hybrid::isSafeName(*name, true)) {
    // The name is a name, not URL text: one the page created with a space
    // in it is deleted as well.
    resolved = hybrid::joinedPathInsideRoot(rootFolder(), *parent + "/" + *name, hybrid::PathUse::kItem);
  }
  if (!resolved) {
    answer(command, kOk, "参数错误，删除失败");
    return;
  }
  const std::string& item = *resolved;
  std::error_code ec;
  // The status of the link itself is read, so a link whose target is gone can still be deleted.
  if (!fs::exists(fs::symlink_status(item, ec))) {
    answer(command, kOk, "指定文件不存在，删除失败");
    return;
  }
  // Removes a folder with its contents; a link is removed without touching what it points to.
  fs::remove_all(item, ec);
  if (ec) {
    answer(command, kOk, "删除失败,失败原因(" + ec.message() + ")");
    return;
  }
  answer(command, kOk, hybrid::listingOf(*parent));
}

void HomePathPlugin::renameDirectory(const InvokedUrlCommand& command) {
  auto item = itemArgument(command, 0);
  auto name = command.textArgument(1);
  if (!item || !name || !hybrid::isSafeName(*name, false)) {
    answer(command, kOk, "参数错误，重命名失败");
    return;
  }
  std::error_code ec;
  if (!fs::exists(*item, ec)) {
    answer(command, kOk, "指定文件不存在，重命名失败");
    return;
  }
  // For "/r/w/a.txt" and the name "b.txt" this gives "/r/w" and "/r/w/b.txt". An item is never the
  // root, so its folder is the root or lies below it.
  const std::string folder = item->substr(0, item->rfind('/'));
  const std::string target = folder + "/" + *name;
  // A rename may silently replace an existing file, so a taken name is refused first.
  if (fs::exists(target, ec)) {
    answer(command, kOk, "重命名失败,失败原因(" + std::make_error_code(std::errc::file_exists).message() + ")");
    return;
  }
  fs::rename(*item, target, ec);
  if (ec) {
    answer(command, kOk, "重命名失败,失败原因(" + ec.message() + ")");
    return;
  }
  answer(command, kOk, hybrid::listingOf(folder));
}

void HomePathPlugin::moveToPath(const InvokedUrlCommand& command) {
  auto item = itemArgument(command, 0);
  // The target is the item's full new path, not the folder to move it into, hence the item check,
  // which refuses the root.
  auto target = itemArgument(command, 1);
  if (!item || !target) {
    answer(command, kOk, "参数错误，移动失败");
    return;
  }
  std::error_code ec;
  if (!fs::exists(*item, ec)) {
    answer(command, kOk, "指定文件不存在，重命名失败");
    return;
  }
  if (fs::exists(*target, ec)) {
    answer(command, kOk, "移动失败,失败原因(" + std::make_error_code(std::errc::file_exists).message() + ")");
    return;
  }
  fs::rename(*item, *target, ec);
  if (ec) {
    answer(command, kOk, "移动失败,失败原因(" + ec.message() + ")");
    return;
  }
  // Lists the moved item itself: a folder's contents, or an empty array when a file was moved.
  answer(command, kOk, hybrid::listingOf(*target));
}

void HomePathPlugin::loadPathView(const InvokedUrlCommand& command) {
  // A newer call takes the place of a waiting one, which is never answered:
  // the pages take every answer of this action as the picked item.
  stored_command_ = command;
  auto* nav = navigationController();
  if (!nav) return;
  auto browser = std::make_shared<PathManagerViewController>(rootFolder());
  auto alive = pageAlive();
  // The browser holds this callback and may outlast the plug-in, so alive() is asked before the
  // plug-in is used.
  browser->onSelect = [this, alive](const nlohmann::json& entry) {
    if (alive()) pathManagerControllerDidSelectPath(entry);
  };
  nav->pushViewController(browser, true);
}

void HomePathPlugin::pathManagerControllerDidSelectPath(const nlohmann::json& entry) {
  if (!stored_command_) return;
  // The command is copied and the store cleared before answering, so one call gets at most one
  // answer and a pick with no call waiting is dropped.
  const InvokedUrlCommand command = *stored_command_;
  stored_command_.reset();
  answer(command, kOk, entry);
}
