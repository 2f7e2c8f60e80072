/*
 * Holds two unrelated kinds of pasteboard. The general one lives in memory and keeps either a text
 * or a picture. Named ones are cached in a map, read from their JSON file when first asked for,
 * and written out whole on every store, with each value in hex.
 */
#include "platform/ui/pasteboard.h"

#include <cctype>
#include <memory>
#include <mutex>

#include <nlohmann/json.hpp>

#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "platform/json_text.h"

namespace platform::ui {

Pasteboard& Pasteboard::generalPasteboard() {
  static Pasteboard board;
  return board;
}

void Pasteboard::setString(std::string text) {
  image_.reset();
  string_ = std::move(text);
}

// A null picture leaves the board empty, since the text is dropped first.
void Pasteboard::setImage(ImagePtr image) {
  string_.reset();
  image_ = std::move(image);
}

void Pasteboard::clear() {
  string_.reset();
  image_.reset();
}

namespace {

// The name becomes part of a file path, so separators and the two dot folders must be refused.
bool isPlainName(const std::string& name) {
  if (name.empty() || name.size() > 200 || name == "." || name == "..") return false;
  // Unsigned, because isalnum() is undefined for negative char values.
  for (unsigned char c : name) {
    if (!std::isalnum(c) && c != '.' && c != '_' && c != '-') return false;
  }
  return true;
}

std::string toHex(const std::string& bytes) {
  static const char* kDigits = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    // The high half goes first: byte 0x4f gives "4", then "f".
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

std::optional<std::string> fromHex(const std::string& hex) {
  // An odd length or one bad digit rejects the whole value. Capital digits count as bad, as
  // toHex() writes only small ones.
  if (hex.size() % 2) return std::nullopt;
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string out;
  out.reserve(hex.size() / 2);
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
  }
  return out;
}

}  // namespace

NamedPasteboard* NamedPasteboard::pasteboardWithName(const std::string& name, bool create) {
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<NamedPasteboard>> boards;
  if (!isPlainName(name)) return nullptr;
  std::lock_guard<std::mutex> lock(mutex);
  // A board of another home folder (a test's, a new run's) is read afresh.
  const std::string key = (Paths::libraryFolder() / name).string();
  auto it = boards.find(key);
  if (it != boards.end()) return it->second.get();
  auto board = std::make_unique<NamedPasteboard>(name);
  std::error_code ec;
  // Nothing is cached on this path, so a later call looks at the disk again.
  if (!create && !std::filesystem::exists(board->file(), ec)) return nullptr;
  board->load();
  // The map owns the boards through pointers and drops none, so the address returned stays valid
  // as others are added.
  return boards.emplace(key, std::move(board)).first->second.get();
}

std::filesystem::path NamedPasteboard::file() const {
  return Paths::libraryFolder() / "Pasteboards" / (name_ + ".json");
}

void NamedPasteboard::load() {
  items_.clear();
  const std::optional<std::string> text = readWholeFile(file());
  if (!text) return;
  const nlohmann::json j = platform::parseJsonText(*text);
  if (!j.is_object()) return;  // a broken file reads as an empty board
  for (const auto& [type, value] : j.items()) {
    if (!value.is_string()) continue;
    // A value that doesn't decode is left out; the other types still load.
    if (auto bytes = fromHex(value.get<std::string>())) items_[type] = *bytes;
  }
}

std::optional<std::string> NamedPasteboard::dataForPasteboardType(const std::string& type) const {
  auto it = items_.find(type);
  if (it == items_.end()) return std::nullopt;
  return it->second;
}

bool NamedPasteboard::setDataForPasteboardType(const std::string& bytes, const std::string& type) {
  // Memory changes before the file does, so after a false return this process still reads the new
  // bytes.
  items_[type] = bytes;
  // The bytes are written as hex, so that any bytes survive the JSON file.
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [t, b] : items_) out[t] = toHex(b);
  std::error_code ec;
  std::filesystem::create_directories(file().parent_path(), ec);
  // A type name that isn't valid UTF-8 gets replacement characters in the file, where dump() would
  // otherwise throw. A folder that couldn't be created shows up as a failed write.
  return writeFileAtomically(file(), out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

}  // namespace platform::ui
