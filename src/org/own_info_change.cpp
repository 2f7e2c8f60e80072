/*
 * Turns the session's notifications about a change of the user's own details into one of three
 * answers, and builds the bar and text field for editing them. The two parts don't call each
 * other: a screen supplies its own save action to the editor and separately registers the callback
 * that receives the answer.
 */
#include "org/own_info_change.h"

#include <optional>
#include <string>

#include "platform/notification_center.h"
#include "session/session_notifications.h"
#include "util/ui/UIAdapterUtil.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;

namespace org {

namespace {

// Both the name and the command number have to match: MODIFYUSER_NOTIFICATION with 16 gives
// Refused, but TIMEOUT_NOTIFICATION with 16 gives nullopt, which the observer drops.
std::optional<OwnInfoAnswer> answerOf(const std::string& name, int cmdId) {
  if (name == "MODIFYUSER_NOTIFICATION" && cmdId == 15) return OwnInfoAnswer::Accepted;
  if (name == "MODIFYUSER_NOTIFICATION" && cmdId == 16) return OwnInfoAnswer::Refused;
  if (name == "TIMEOUT_NOTIFICATION" && cmdId == 0) return OwnInfoAnswer::TimedOut;
  return std::nullopt;
}

}  // namespace

void observeOwnInfoAnswers(const void* observer, std::function<void(OwnInfoAnswer)> onAnswer) {
  auto& center = platform::NotificationCenter::defaultCenter();
  for (const char* name : {"MODIFYUSER_NOTIFICATION", "TIMEOUT_NOTIFICATION"}) {
    std::string n = name;
    // Each closure carries its own copy of the name, because the answer depends on which of the
    // two notifications arrived.
    center.addObserver(observer, n, [onAnswer, n](const platform::Notification& note) {
      auto notice = session::imNotificationOf(note.object);
      if (!notice) return;
      if (auto answer = answerOf(n, notice->cmdId)) onAnswer(*answer);
    });
  }
}

std::shared_ptr<TextField> addOwnFieldEditor(ViewController& screen, std::function<void()> cancel,
                                             std::function<void()> save) {
  UIAdapterUtil::setLeftButtonItemWithTitleAndTargetAndSelector(util::ui::localized("cancel"), screen,
                                                                std::move(cancel));
  UIAdapterUtil::setRightButtonItemWithTitleAndTargetAndSelector(util::ui::localized("save"), screen,
                                                                 std::move(save));
  auto field = std::make_shared<TextField>(Rect(20, 19, 280, 40));
  field->borderStyle = TextBorderStyle::RoundedRect;
  field->contentVerticalAlignment = ContentVerticalAlignment::Center;
  screen.view()->addSubview(field);
  return field;
}

}  // namespace org
