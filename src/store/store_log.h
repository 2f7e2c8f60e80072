// The storage core's diagnostic lines. They go to the IM file log; until
// that log is wired in, to whatever sink the application (or a test)
// installs. Lines never carry a secret or a row's values.
#pragma once

#include <functional>
#include <string>

namespace store {

void storeLog(const std::string& line);
// Installs the sink for every line (nullptr: lines are dropped).
void setStoreLogSink(std::function<void(const std::string&)> sink);

}  // namespace store
