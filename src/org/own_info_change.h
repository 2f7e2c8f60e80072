// What the screens that change the user's own details share: the edit
// screens' layout of one text field under a cancel / save bar, and the
// session's answer to the user-info change request (accepted, refused, or
// timed out).
#pragma once

#include <functional>
#include <memory>

#include "platform/ui/text_field.h"
#include "platform/ui/view_controller.h"

namespace org {

enum class OwnInfoAnswer { Accepted, Refused, TimedOut };

// Watches, for `observer`, the session's answers to a user-info change
// request; other notices of the same names are passed over. The observer
// stops watching with the notification centre's removeObserver.
void observeOwnInfoAnswers(const void* observer, std::function<void(OwnInfoAnswer)> onAnswer);

// Puts "cancel" and "save" in the screen's bar and adds its one rounded
// text field; the field.
std::shared_ptr<platform::ui::TextField> addOwnFieldEditor(platform::ui::ViewController& screen,
                                                           std::function<void()> cancel,
                                                           std::function<void()> save);

}  // namespace org
