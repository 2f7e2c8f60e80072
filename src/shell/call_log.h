// A record of the calls the shell makes into the outside services and the
// IM (one short line each, never a secret), so that start-up order and the
// stand-ins' use can be read back by tests and the console.
#pragma once

#include <string>
#include <vector>

namespace shell {

class CallLog {
 public:
  static void add(const std::string& line);
  static std::vector<std::string> entries();
  static void clear();
};

}  // namespace shell
