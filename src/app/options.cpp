/*
 * Turns the command line into an Options value, reading the arguments once from left to right. An
 * option that takes a value also consumes the argument after it. The first bad argument ends the
 * parsing with one line in *error and no options at all. Given twice, an option keeps its last
 * value.
 */
#include "app/options.h"

#include <charconv>

namespace app {

namespace {

// "HOST:PORT" with a non-empty host and a port from 1 to 65535.
bool parseAccess(const std::string& text, std::string& host, uint16_t& port) {
  // The last colon divides the text, so "::1:80" gives the host "::1" and port 80.
  auto colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) return false;
  unsigned value = 0;
  const char* first = text.data() + colon + 1;
  const char* last = text.data() + text.size();
  auto [end, ec] = std::from_chars(first, last, value);
  // from_chars stops at the first character that is no digit; comparing end with last is what
  // refuses "80x". The outputs are written only after this check, so a refused text leaves them as
  // they were.
  if (ec != std::errc() || end != last || value == 0 || value > 65535) return false;
  host = text.substr(0, colon);
  port = static_cast<uint16_t>(value);
  return true;
}

}  // namespace

const char* usage() {
  return "usage: tormi [--home DIR] [--settings FILE] [--resources DIR] [--once] [--console] [--verbose]\n"
         "             [--access HOST:PORT] [--account NAME] [--password-file FILE]\n"
         "             [--server-key FILE] [--portal URL] [--file-port N] [--device-networks URL]";
}

// `error` must not be null, as failures write through it unchecked. --help does not end the
// parsing: a bad argument after it still fails.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string* error) {
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Captures i by reference, so ++i here also makes the loop step over the value. The value is
    // taken as it stands, even when it looks like an option.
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
    } else if (a == "--verbose") {
      o.verbose = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--home") {
      if (!value(o.home)) return std::nullopt;
    } else if (a == "--settings") {
      if (!value(o.settings)) return std::nullopt;
    } else if (a == "--resources") {
      if (!value(o.resources)) return std::nullopt;
    } else if (a == "--access") {
      std::string text;
      if (!value(text)) return std::nullopt;
      if (!parseAccess(text, o.accessHost, o.accessPort)) {
        *error = "--access needs HOST:PORT, not " + text;
        return std::nullopt;
      }
    } else if (a == "--file-port") {
      std::string text;
      if (!value(text)) return std::nullopt;
      std::string host;
      // Puts a fixed host in front to reuse the port check of parseAccess; the host split off is
      // dropped.
      if (!parseAccess("127.0.0.1:" + text, host, o.filePort)) {
        *error = "--file-port needs a port number, not " + text;
        return std::nullopt;
      }
    } else if (a == "--account") {
      if (!value(o.account)) return std::nullopt;
    } else if (a == "--password-file") {
      if (!value(o.passwordFile)) return std::nullopt;
    } else if (a == "--server-key") {
      if (!value(o.serverKey)) return std::nullopt;
    } else if (a == "--portal") {
      if (!value(o.portal)) return std::nullopt;
      if (o.portal.rfind("http://", 0) != 0 && o.portal.rfind("https://", 0) != 0) {
        *error = "--portal needs an http:// or https:// address, not " + o.portal;
        return std::nullopt;
      }
      while (o.portal.size() > 8 && o.portal.back() == '/') o.portal.pop_back();
    } else if (a == "--device-networks") {
      if (!value(o.deviceNetworks)) return std::nullopt;
      if (o.deviceNetworks.rfind("http://", 0) != 0) {
        *error = "--device-networks needs an http:// address, not " + o.deviceNetworks;
        return std::nullopt;
      }
    } else {
      *error = "unknown argument: " + a;
      return std::nullopt;
    }
  }
  return o;
}

}  // namespace app
