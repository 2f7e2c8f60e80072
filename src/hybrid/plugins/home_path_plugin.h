// Lets a web page browse and change a file tree of its own: list a folder,
// create, delete, rename and move items, or let the user pick one in the
// folder browser. The tree's root is the folder for web files
// ("Documents/WebFiles" in the home folder, shown to pages as "Root"), not
// the whole home: every path must lie inside it once "." and ".." are
// resolved and the symbolic links on its way are followed, and item names
// that are absolute or climb ("..") are refused.
// Path texts are read as URL texts first: one that forms no URL counts as
// missing. Failures of the changing actions answer with status 1 and a
// text, as the pages expect; only a listing of a path that does not exist
// answers with status 9. A browser call replaced by a newer one is never
// answered.
#pragma once

#include <optional>
#include <string>

#include "hybrid/bridge/hybrid_plugin.h"

class HomePathPlugin : public hybrid::HybridPlugin {
 public:
  static std::string rootFolder();

  bool execute(const hybrid::InvokedUrlCommand& command) override;
  void getPath(const hybrid::InvokedUrlCommand& command);
  void createDirectory(const hybrid::InvokedUrlCommand& command);
  void deleteDirectory(const hybrid::InvokedUrlCommand& command);
  void renameDirectory(const hybrid::InvokedUrlCommand& command);
  void moveToPath(const hybrid::InvokedUrlCommand& command);
  void loadPathView(const hybrid::InvokedUrlCommand& command);
  // The folder browser's choice.
  void pathManagerControllerDidSelectPath(const nlohmann::json& entry);

 private:
  void answer(const hybrid::InvokedUrlCommand& command, int status, const nlohmann::json& message);
  std::optional<hybrid::InvokedUrlCommand> stored_command_;
};

namespace hybrid {
// The listing of a folder: {"name", "path"} per entry ("[]" for a path
// that is not a folder).
nlohmann::json listingOf(const std::string& folder);
// True when the text forms a URL: no space or control character, none of
// the characters a URL never holds (quote mark, angle and curly brackets,
// backslash, ...), every "%" followed by two hex digits and at most one
// "#". Letters beyond ASCII are taken, as the listings hand out names in
// any script.
bool formsUrlText(const std::string& text);
// How an action takes a path: a folder it works in (followed through a
// symbolic link at its end; the root itself is one), or an item it acts on
// (a link at its end is the item itself, as removing or renaming a link
// acts on the link; the root is never one).
enum class PathUse { kFolder, kItem };
// The path (its "." and ".." resolved, no closing "/") when it lies inside
// the root both as written and once the links on its way are followed;
// nothing when it leads outside, is the root where an item is wanted, meets
// a link loop, or does not form a URL text.
std::optional<std::string> pathInsideRoot(const std::string& root, const std::string& path, PathUse use);
// The same for a folder that was checked and a name joined to it, which
// need not form URL text.
std::optional<std::string> joinedPathInsideRoot(const std::string& root, const std::string& path, PathUse use);
// A single item name: not empty, not absolute, no "/" part that is "..",
// no control character (a NUL would end the name the system reads), and
// not ending in a "." part ("./" or "sub/." name a folder through itself,
// never an item in it).
bool isSafeName(const std::string& name, bool allowSlashes);
}  // namespace hybrid
