// Log lines of requests never carry secrets: the values of any parameter or
// JSON key whose name contains "passwd", "password" or "token" (any case),
// and the values of Cookie / Set-Cookie headers, become "***".
#pragma once

#include <string>

namespace utils {
std::string redactSecrets(const std::string& line);
}  // namespace utils
