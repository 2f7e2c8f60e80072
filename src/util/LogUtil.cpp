#include "util/LogUtil.h"

#include "util/file_log.h"
#include "util/im_services.h"

void LogUtil::debug(const std::string& text) {
  if (util::imServices()->debug(text + "\n")) return;
  if (log_debug_disabled()) return;
  const std::string stamp = log_time_stamp();
  write_log_line("%s [DEBU](%s %d) %s\n", stamp.c_str(), "+[LogUtil debug:]", 15, text.c_str());
}
