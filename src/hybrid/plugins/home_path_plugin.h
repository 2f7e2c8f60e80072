// Lets a web page browse and change a file tree of its own: list a folder,
// create, delete, rename and move items, or let the user pick one in the
// folder browser. The tree's root is the folder for web files
// ("Documents/WebFiles" in the home folder, shown to pages as "Root"), not
// the whole home: every path must lie inside it once "." and ".." are
// resolved, and item names that are absolute or climb ("..") are refused.
// Failures of the changing actions answer with status 1 and a text, as the
// pages expect; HomePath's own failures (a missing path, an unanswered
// browser call replaced by a new one) answer with status 9.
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
// The path inside the root once "." and ".." are resolved; nothing when it
// leads outside or is not a valid URL text (a space, a control character).
std::optional<std::string> pathInsideRoot(const std::string& root, const std::string& path);
// A single item name: not empty, not absolute, no "/" part that is "..".
bool isSafeName(const std::string& name, bool allowSlashes);
}  // namespace hybrid
