// GzipUtil: inflates zlib or gzip data (the header decides which).
#pragma once

#include <optional>
#include <string>

class GzipUtil {
 public:
  GzipUtil() = delete;
  // The inflated bytes as UTF-8 text; nullopt for empty input, data that is
  // neither zlib nor gzip, a truncated stream or output that is not UTF-8.
  static std::optional<std::string> uncompressZippedData(const std::string& data);
};
