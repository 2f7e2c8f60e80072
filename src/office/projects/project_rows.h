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

// Runs the releaser at exit, before the portal store goes: the pages hang
// off the window, which outlives the store, and a provider must not
// outlive the store it caches rows in.
// The releaser is kept while its page lives: a page that is gone has let
// its providers go already, so its entry is dropped.
void releaseProvidersAtExit(std::weak_ptr<const void> page, std::function<void()> releaser);
// How many releasers are kept (those of pages gone are dropped at the next one).
size_t providerReleasersKept();

}  // namespace office
