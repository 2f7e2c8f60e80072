// The storage core's diagnostic lines. They go to the IM's diagnostic log
// (LogUtil: the engine's daily log while a connection has one, else the
// file log "Orvix.log"), which echoes each to the trace log. A test may put
// a sink of its own in their place. Lines never carry a secret or a row's
// values.
#pragma once

#include <functional>
#include <string>

namespace store {

void storeLog(const std::string& line);
// Installs a sink for every line instead of the diagnostic log (nullptr:
// the diagnostic log again).
void setStoreLogSink(std::function<void(const std::string&)> sink);

}  // namespace store
