// The script keys of the synchronisation features, for example:
//   {"offline": {"fault": "no end", "batchSize": 5,
//                "messages": [{"to": 1001, "from": 1002, "text": "hi", "group": ""}]},
//    "directory": {"generated": {"employees": 3000, "departments": 40},
//                  "pageRecords": 50, "files": ["depts", "links"]},
//    "files": {"requireSignature": true, "maxAgeSeconds": 300, "prefix": "/",
//              "databaseStatus": 404}}
// Offline faults: "none", "fewer than announced", "no end". "files" in
// "directory" lists the parts the sync-mode answer offers as zipped files.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "imserver/server_pair.h"

namespace imserver {

// False with a reason for a value it does not understand. May throw the
// JSON library's exceptions for values of the wrong kind.
bool applySyncScript(const nlohmann::json& script, ServerPair& servers, std::string& error);

}  // namespace imserver
