#include "app/options.h"

namespace app {

const char* usage() {
  return "usage: tormi [--home DIR] [--settings FILE] [--resources DIR] [--once] [--console]";
}

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string* error) {
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        *error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    if (a == "--once") {
      o.once = true;
    } else if (a == "--console") {
      o.console = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--home") {
      if (!value(o.home)) return std::nullopt;
    } else if (a == "--settings") {
      if (!value(o.settings)) return std::nullopt;
    } else if (a == "--resources") {
      if (!value(o.resources)) return std::nullopt;
    } else {
      *error = "unknown argument: " + a;
      return std::nullopt;
    }
  }
  return o;
}

}  // namespace app
