/*
 * Falls back to the file log when the engine declines the line.
 */
#include "util/LogUtil.h"

#include "util/file_log.h"
#include "util/im_services.h"

void LogUtil::debug(const std::string& text) {
  if (util::imServices()->debug(text + "\n")) return;
  if (log_debug_disabled()) return;
  write_debug_line(text);
}
