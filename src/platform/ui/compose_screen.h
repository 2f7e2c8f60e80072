// The screen the system's composers (mail, text message) show: a title,
// "取消" and "发送" in the bar, and one line naming the recipients.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/view_controller.h"

namespace platform::ui {

void layOutComposeScreen(ViewController& screen, const std::string& title, const std::vector<std::string>& recipients,
                         std::function<void()> cancel, std::function<void()> send);

}  // namespace platform::ui
