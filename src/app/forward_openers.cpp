/*
 * Installs and removes the openers of the forward picker. The new-chat opener pushes a member
 * picker onto the forward picker's own navigation stack and hands it the record and the flags
 * saying where the forward came from. The chosen target goes back to the forward picker, which
 * does the forwarding.
 */
#include "app/forward_openers.h"

#include <memory>

#include "Conv/forwarding_recent_view_controller.h"
#include "FileAssistant/forward_opener.h"
#include "org/new_choose_member_view_controller.h"
#include "platform/ui/navigation_controller.h"
#include "store/records/conv_record.h"

namespace app {

namespace {
constexpr int32_t kPickForwardTarget = 7;
}

void installForwardOpeners() {
  ForwardingRecentViewController::installFileAssistantOpener();
  ForwardingRecentViewController::setNewChatOpener([](ForwardingRecentViewController& picker) {
    auto* nav = picker.navigationController();
    // Outside a navigation stack there is nowhere to push, so the opener does nothing.
    if (!nav) return;
    auto members = std::make_shared<NewChooseMemberViewController>();
    members->setTypeTag(kPickForwardTarget);
    // The member picker writes the target into the record; the file
    // assistant's files get theirs from the forward picker.
    members->setForwardRecord(picker.forwardRecord() ? picker.forwardRecord() : std::make_shared<ConvRecord>());
    members->isComeFromChatHistory = picker.isComeFromChatHistory;
    members->isComeFromFileAssistant = picker.isComeFromFileAssistant();
    if (picker.isComeFromFileAssistant()) members->setForwardRecordsArray(picker.forwardRecordsArray());
    // The callback may run after the forward picker is gone; the lock then yields null and the
    // choice is dropped.
    std::weak_ptr<platform::ui::ViewController> weak = picker.weak_from_this();
    members->onForwardTarget = [weak](const ConvRecord& target) {
      if (auto p = std::dynamic_pointer_cast<ForwardingRecentViewController>(weak.lock())) {
        p->forwardToChosenTarget(target.conv_id.get(), target.conv_type.get());
      }
    };
    nav->pushViewController(members, true);
  });
}

void removeForwardOpeners() {
  fileassistant::setForwardOpener(nullptr);
  ForwardingRecentViewController::setNewChatOpener(nullptr);
}

}  // namespace app
