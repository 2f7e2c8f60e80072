// What the device does with an address the application hands to it (the
// system's answers to canOpenURL / openURL): a phone address goes to the
// phone (platform/telephone.h), a web address to the device's browser, any
// other to the installed application of its scheme
// (platform/installed_applications.h). The application's start installs
// these as the handlers of platform::ui::Application; every address opened
// is also recorded there, which the console prints ("opened: tel:…").
#pragma once

#include <string>

namespace platform::ui {

// Whether something on the device answers the address: the phone for
// "tel:" / "telprompt:" while the device has a phone part, the browser for
// "http:" / "https:", otherwise an installed application of its scheme.
bool deviceCanOpenURL(const std::string& url);
// Hands the address over: a phone address is dialled (false without a
// phone part or a number); any other is taken as it always was.
bool deviceOpenURL(const std::string& url);

// Makes Application::shared() answer through the two above.
void installDeviceUrlHandlers();

}  // namespace platform::ui
