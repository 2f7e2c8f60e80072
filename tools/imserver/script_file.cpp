/*
 * Applies a JSON script to a ServerPair: access steps join the access server's queue in script
 * order, then login, heartbeat, silent, password and presence settings go to the IM server, and
 * applySyncScript takes the remaining sections. Settings take effect as they are read, so a false
 * return can leave earlier keys already applied. JSON type errors met after parsing end in one
 * catch that turns them into the error text.
 */
#include "imserver/script_file.h"

#include "imserver/sync_script.h"

#include <fstream>

#include <nlohmann/json.hpp>

namespace imserver {

namespace {

bool accessStep(const nlohmann::json& j, ServerPair& servers, AccessStep& step, std::string& error) {
  std::string kind = j.value("kind", "assign");
  // Built from the IM port as it stands now, so a port picked by start() is only included once the
  // pair has been started.
  AccessReply assign = servers.assignReply();
  if (kind == "assign") {
    step = AccessStep::answer(assign);
  } else if (kind == "overload") {
    step = AccessStep::answer(AccessReply::overload(static_cast<int16_t>(j.value("wait", 30))));
  } else if (kind == "update") {
    step = AccessStep::answer(AccessReply::update(static_cast<int8_t>(j.value("type", 3)),
                                                  j.value("version", "9.9.9"), j.value("url", "http://update"),
                                                  assign.imHost, assign.imPort));
  } else if (kind == "refuse") {
    step = AccessStep::answer(
        AccessReply::refusal(static_cast<int8_t>(j.value("result", 1)), j.value("message", "refused")));
  } else if (kind == "split") {
    step = AccessStep::split(assign);
  } else if (kind == "silence") {
    step = AccessStep::silence();
  } else if (kind == "close") {
    step = AccessStep::closeWithoutReply();
  } else {
    error = "unknown access kind \"" + kind + "\"";
    return false;
  }
  return true;
}

}  // namespace

bool applyScriptFile(const std::string& path, ServerPair& servers, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot open script " + path;
    return false;
  }
  // With exceptions off, bad syntax gives a discarded value instead of a throw; this call stands
  // outside the try block below.
  nlohmann::json script = nlohmann::json::parse(in, nullptr, false);
  if (script.is_discarded() || !script.is_object()) {
    error = "script " + path + " is not a JSON object";
    return false;
  }
  try {
    for (const auto& j : script.value("access", nlohmann::json::array())) {
      AccessStep step;
      // Steps before a bad one are already queued at this point and stay queued.
      if (!accessStep(j, servers, step, error)) return false;
      servers.access().enqueue(step);
    }
    if (script.contains("login")) {
      const auto& l = script["login"];
      LoginReply reply;
      reply.result = static_cast<int8_t>(l.value("result", 0));
      reply.message = l.value("message", "");
      // The casts narrow without a range check: 70000 here would become 4464, and a
      // maxSendFileSize of 300 would become 44.
      reply.aliveInterval = static_cast<uint16_t>(l.value("aliveInterval", 90));
      reply.maxGroupMembers = static_cast<uint16_t>(l.value("maxGroupMembers", 500));
      reply.maxSendFileSize = static_cast<uint8_t>(l.value("maxSendFileSize", 20));
      reply.serverValidityHours = static_cast<uint8_t>(l.value("serverValidityHours", 24));
      reply.userId = l.value("userId", 0u);
      servers.im().setLoginReply(reply);
    }
    for (const auto& r : script.value("heartbeat", nlohmann::json::array())) {
      servers.im().queueHeartbeatResult(r.get<int32_t>());
    }
    // Requests the server never answers (the client's bounds must carry on).
    for (const auto& command : script.value("silent", nlohmann::json::array())) {
      servers.im().silence(command.get<uint16_t>());
    }
    // This and the presence mode are set on every run, so a script without the keys turns password
    // checks off and selects the bitmap.
    servers.im().setCheckPasswords(script.value("checkPasswords", false));
    servers.im().setPresenceAsBitmap(script.value("presence", "bitmap") != "grouped");
    if (!applySyncScript(script, servers, error)) {
      error = "script " + path + ": " + error;
      return false;
    }
  } catch (const nlohmann::json::exception& e) {
    error = std::string("script ") + path + ": " + e.what();
    return false;
  }
  return true;
}

}  // namespace imserver
