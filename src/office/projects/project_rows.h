// Reading cached project and member rows as the screens show them.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "NetWorks/cache/portal_store.h"

namespace office {

// A text field of a row ("" when absent); numbers as their decimal text.
std::string rowText(const networks::ManagedObject& row, const std::string& key);
// A number field of a row (0 when absent or not a number).
double rowNumber(const networks::ManagedObject& row, const std::string& key);
// A server time field's milliseconds (0 when it holds no digits).
double rowMillis(const networks::ManagedObject& row, const std::string& key);

}  // namespace office
