// A JSON script for the stand-alone server, for example:
//   {"access": [{"kind": "overload", "wait": 30}, {"kind": "assign"}],
//    "login": {"result": 0, "aliveInterval": 120},
//    "heartbeat": [0, 0, 2], "checkPasswords": true, "presence": "grouped",
//    "silent": [106, 81]}
// Access kinds: "assign", "overload" (wait), "update" (type, version, url),
// "refuse" (result, message), "split" (an assign sent in pieces), "silence",
// "close". "silent" lists request commands that get no answer.
#pragma once

#include <string>

#include "imserver/server_pair.h"

namespace imserver {

// Applies the script; false with a reason when it cannot be read or parsed.
bool applyScriptFile(const std::string& path, ServerPair& servers, std::string& error);

}  // namespace imserver
