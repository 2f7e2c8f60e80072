// A field of a document row as the document pages show it: a text as it
// is, a number as its digits, anything else as nothing.
#pragma once

#include <string>

#include "NetWorks/cache/portal_store.h"

namespace office {
std::string documentText(const networks::ManagedObject& row, const char* key);
}  // namespace office
