#include "NetWorks/server_result.h"

#include "Utils/string_helpers.h"

ServerResult::ServerResult(const std::optional<nlohmann::json>& dictionary) {
  if (!dictionary || !dictionary->is_object()) {
    msg = "网络错误";
    status = kServerStatusNoDictionary;
    return;
  }
  dic = *dictionary;
  auto m = dictionary->find("msg");
  if (m != dictionary->end()) {
    msg = m->is_string() ? m->get<std::string>() : m->dump();
  }
  auto s = dictionary->find("status");
  if (s != dictionary->end()) {
    if (s->is_number_integer()) {
      status = static_cast<int32_t>(s->get<int64_t>());
    } else if (s->is_number()) {
      status = static_cast<int32_t>(s->get<double>());
    } else if (s->is_string()) {
      status = utils::longValue(s->get<std::string>());
    } else if (s->is_boolean()) {
      status = s->get<bool>() ? 1 : 0;
    }
  }
}
