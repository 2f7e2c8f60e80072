// The task pages' document picker: the document list opened to choose one
// document, presented over the page; the chosen document's row goes to
// `chosen`. A page that cannot open the list says so.
#pragma once

#include <functional>

#include <nlohmann/json.hpp>

class SDKViewController;

namespace office {
void presentDocumentPicker(SDKViewController& page, std::function<void(const nlohmann::json&)> chosen);
}  // namespace office
