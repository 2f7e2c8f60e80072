/*
 * Carries the "offline", "directory" and "files" sections of a script to the matching services of
 * the ServerPair. An absent section leaves its service untouched, while a present one sets its
 * plain options even where keys are missing, using the defaults given here.
 */
#include "imserver/sync_script.h"

#include <ctime>

namespace imserver {

bool applySyncScript(const nlohmann::json& script, ServerPair& servers, std::string& error) {
  if (script.contains("offline")) {
    const auto& o = script["offline"];
    // Looked up before any setter runs, so an unknown fault name leaves the offline settings
    // unchanged.
    auto fault = offlineFaultNamed(o.value("fault", "none"));
    if (!fault) {
      error = "unknown offline fault \"" + o.value("fault", "") + "\"";
      return false;
    }
    servers.im().offline().setFault(*fault);
    servers.im().offline().setBatchSize(o.value("batchSize", size_t{10}));
    for (const auto& m : o.value("messages", nlohmann::json::array())) {
      uint32_t time = m.value("time", 0u);
      // Zero stands for "now", the same as a missing time.
      if (time == 0) time = static_cast<uint32_t>(std::time(nullptr));
      // "to" and "from" are required: at() throws when one is missing, and messages queued before
      // it remain.
      servers.im().offline().queueText(m.at("to").get<uint32_t>(), m.at("from").get<uint32_t>(),
                                       m.value("text", ""), time, m.value("group", ""));
    }
  }
  if (script.contains("directory")) {
    const auto& d = script["directory"];
    if (d.contains("generated")) {
      const auto& g = d["generated"];
      servers.im().setDirectory(generatedDirectory(g.value("employees", size_t{1000}), g.value("departments", size_t{40})));
    }
    servers.im().setDirectoryPageRecords(d.value("pageRecords", size_t{0}));
    // Both flags are gathered first and set once, so an unknown part changes no mode and an empty
    // list switches both off.
    bool depts = false, links = false;
    for (const auto& part : d.value("files", nlohmann::json::array())) {
      std::string name = part.get<std::string>();
      if (name == "depts") {
        depts = true;
      } else if (name == "links") {
        links = true;
      } else {
        error = "unknown directory file part \"" + name + "\"";
        return false;
      }
    }
    servers.im().setDirectoryFileMode(depts, links);
  }
  if (script.contains("files")) {
    const auto& f = script["files"];
    servers.files().setRequireSignature(f.value("requireSignature", true));
    servers.files().setMaxAgeSeconds(f.value("maxAgeSeconds", kSignatureMaxAgeSeconds));
    servers.files().setPathPrefix(f.value("prefix", "/"));
    servers.files().setDatabaseStatus(f.value("databaseStatus", 0));
  }
  return true;
}

}  // namespace imserver
