// The general pasteboard that copy and paste share: it holds one item at a
// time, a text or a picture; putting one on it replaces what was there.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "platform/ui/image.h"

namespace platform::ui {

class Pasteboard {
 public:
  static Pasteboard& generalPasteboard();

  std::optional<std::string> string() const { return string_; }
  void setString(std::string text);
  ImagePtr image() const { return image_; }
  void setImage(ImagePtr image);
  bool hasStrings() const { return string_.has_value(); }
  bool hasImages() const { return image_ != nullptr; }
  // Empty again (tests, and a fresh start).
  void clear();

 private:
  std::optional<std::string> string_;
  ImagePtr image_;
};

// A named pasteboard that persists: what is put on it outlives the process
// (a file under the home folder's Library), so that another run, or another
// application of the same maker, finds it again. It holds bytes per type.
class NamedPasteboard {
 public:
  // The pasteboard of that name; nullptr when it does not exist yet and
  // create is false, or when the name is not a plain name (letters, digits,
  // ".", "_" and "-").
  static NamedPasteboard* pasteboardWithName(const std::string& name, bool create);

  const std::string& name() const { return name_; }
  std::optional<std::string> dataForPasteboardType(const std::string& type) const;
  // Stores the bytes under the type and writes the pasteboard down at once.
  bool setDataForPasteboardType(const std::string& bytes, const std::string& type);

  explicit NamedPasteboard(std::string name) : name_(std::move(name)) {}

 private:
  std::filesystem::path file() const;
  void load();

  std::string name_;
  std::map<std::string, std::string> items_;
};

}  // namespace platform::ui
