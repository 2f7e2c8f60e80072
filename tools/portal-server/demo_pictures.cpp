/*
 * Maps a request path to the bytes of a PNG in the fixtures' picture folder. Portrait requests are
 * reduced to one of four file names by a hash, other pictures use the name in the path, and both
 * go through the same name check before a file is opened.
 */
#include "portal-server/demo_pictures.h"

#include <cctype>
#include <fstream>
#include <sstream>

namespace portalserver {

namespace {

bool pictureEndsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Only plain file names: letters, digits, "_", "-" and one ".png".
bool plainDemoPictureName(const std::string& name) {
  if (!pictureEndsWith(name, ".png") || name.size() <= 4) return false;
  // Stops before the extension, so a slash or a further dot is refused and the name cannot lead
  // out of the folder.
  for (size_t i = 0; i + 4 < name.size(); ++i) {
    const char c = name[i];
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
  }
  return true;
}

std::optional<std::string> readDemoPicture(const std::string& name) {
  if (!plainDemoPictureName(name)) return std::nullopt;
  std::ifstream in(std::string(PORTAL_SERVER_FIXTURES_DIR) + "/pictures/" + name, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::optional<std::string> demoPortraitOf(const std::string& person) {
  unsigned sum = 0;
  // The same text always gives the same portrait: "a" is 97, 97 % 4 is 1, so portrait_2.png; empty
  // text gives portrait_1.png.
  for (unsigned char c : person) sum = sum * 31 + c;
  return readDemoPicture("portrait_" + std::to_string(1 + sum % 4) + ".png");
}

}  // namespace

std::optional<std::string> demoPicture(const std::string& path, const std::string& userInfo) {
  if (pictureEndsWith(path, "/m/headPortrait.do")) return demoPortraitOf(userInfo);
  const std::string heads = "/pictures/heads/";
  // Must precede the general "/pictures/" case, which would refuse the slash after "heads". The
  // ".jpg" stays in the hashed text.
  if (path.rfind(heads, 0) == 0 && pictureEndsWith(path, ".jpg")) return demoPortraitOf(path.substr(heads.size()));
  const std::string pictures = "/pictures/";
  if (path.rfind(pictures, 0) == 0) return readDemoPicture(path.substr(pictures.size()));
  return std::nullopt;
}

}  // namespace portalserver
