// QZUtils: the picture record and the signed-in user's facts.
#include <cstdio>
#include <mutex>

#include "Utils/qz_utils.h"
#include "platform/json_text.h"

namespace {
// Guards the function in readerSlot(); both setAccountReader and facts() must hold it while
// touching the slot.
std::mutex g_reader_mutex;
std::function<QZUtils::AccountFacts()>& readerSlot() {
  static std::function<QZUtils::AccountFacts()> reader;
  return reader;
}
QZUtils::AccountFacts facts() {
  // The reader is copied under the lock and called after its release. The mutex is not recursive,
  // so a reader that itself called setAccountReader would otherwise block forever.
  std::function<QZUtils::AccountFacts()> reader;
  {
    std::lock_guard<std::mutex> lock(g_reader_mutex);
    reader = readerSlot();
  }
  return reader ? reader() : QZUtils::AccountFacts{};
}
}  // namespace

std::string Picture::description() const {
  char buf[64];
  // Only the scale goes through the buffer, so a long name cannot be cut; 1.5 prints as
  // "1.500000".
  std::snprintf(buf, sizeof buf, ", scale:%f", static_cast<double>(scale));
  return "<Picture> name:" + name + buf;
}

nlohmann::json Picture::dictionary() const { return {{"name", name}, {"scale", scale}}; }

std::optional<Picture> QZUtils::pictureFromDictonary(const nlohmann::json* value) {
  if (!value || !value->is_object()) return std::nullopt;
  Picture p;
  // Going through the tolerant readers, a missing or null name becomes "" and a scale sent as the
  // text "2" becomes 2.
  p.name = stringFromObject(member(*value, "name")).value_or("");
  p.scale = static_cast<float>(numberFromObject(member(*value, "scale")).value_or(0));
  return p;
}

QZUtils::PictureResult QZUtils::pictureFromEntityProperty(const EntityReader& entity, const std::string& property) {
  if (!entity) return std::monostate{};
  const std::optional<nlohmann::json> stored = entity(property);
  if (!stored || !stored->is_string()) return std::monostate{};
  const nlohmann::json parsed = platform::parseJsonText(stored->get<std::string>());
  // The dereference relies on the is_object() test, the one condition pictureFromDictonary needs
  // to return a record.
  if (parsed.is_object()) return *pictureFromDictonary(&parsed);
  if (!parsed.is_array()) return std::monostate{};
  std::vector<Picture> pictures;
  for (const nlohmann::json& element : parsed) {
    if (std::optional<Picture> p = pictureFromDictonary(&element)) pictures.push_back(std::move(*p));
  }
  // An array without a single record gives an empty list, not the monostate.
  return pictures;
}

QZUtils::PictureResult QZUtils::pictureFromEntityProperty(const nlohmann::json* entity, const std::string& property) {
  if (!entity || !entity->is_object()) return std::monostate{};
  // When the key exists its value decides alone: if that is no object, the result is nothing,
  // without falling back to the entity.
  const nlohmann::json* record = entity->contains(property) ? &(*entity)[property] : entity;
  if (std::optional<Picture> p = pictureFromDictonary(record)) return *p;
  return std::monostate{};
}

void QZUtils::setAccountReader(std::function<AccountFacts()> reader) {
  std::lock_guard<std::mutex> lock(g_reader_mutex);
  readerSlot() = std::move(reader);
}

std::string QZUtils::getLoginNameWithPlaceholderString(const std::string& placeholder) {
  std::optional<std::string> name = facts().loginName;
  // An empty login name counts as missing and gives way to the placeholder.
  return name && !name->empty() ? *name : placeholder;
}

std::optional<std::string> QZUtils::getChineseName() { return facts().employeeName; }
std::optional<std::string> QZUtils::getUnitCode() { return facts().unitCode; }

std::string QZUtils::getUserIconUrlWithRtxName(const std::string& loginName) {
  return facts().portalBaseUrl + "/m/headPortrait.do?userInfo=" + loginName;
}
