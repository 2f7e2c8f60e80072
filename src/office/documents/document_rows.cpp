/*
 * Reads the field as JSON and picks by type; dump() would put quotes round strings.
 */
#include "office/documents/document_rows.h"

namespace office {

std::string documentText(const networks::ManagedObject& row, const char* key) {
  const nlohmann::json v = row.valueForKey(key);
  return v.is_string() ? v.get<std::string>() : v.is_number() ? v.dump() : "";
}

}  // namespace office
