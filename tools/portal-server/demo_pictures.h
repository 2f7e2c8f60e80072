// The demo's pictures, served as they lie in the fixtures' picture folder:
// "/pictures/NAME.png" (service icons, news), and a portrait for a person
// (".../m/headPortrait.do?userInfo=NAME" and "/pictures/heads/ID.jpg"), one
// of four chosen by the name so that people look different.
#pragma once

#include <optional>
#include <string>

namespace portalserver {

std::optional<std::string> demoPicture(const std::string& path, const std::string& userInfo);

}  // namespace portalserver
