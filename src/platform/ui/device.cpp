/*
 * Two process-wide atomics hold the answers, so the static methods need no Device object. A
 * setter's change shows in the next query, including those made by isTablet.
 */
#include "platform/ui/device.h"

#include <atomic>

namespace platform::ui {

namespace {
std::atomic<UserInterfaceIdiom> g_idiom{UserInterfaceIdiom::Phone};
std::atomic<bool> g_responds{true};
}  // namespace

bool Device::respondsToUserInterfaceIdiom() { return g_responds.load(); }
UserInterfaceIdiom Device::userInterfaceIdiom() { return g_idiom.load(); }
void Device::setUserInterfaceIdiom(UserInterfaceIdiom idiom) { g_idiom = idiom; }
void Device::setRespondsToUserInterfaceIdiom(bool responds) { g_responds = responds; }

}  // namespace platform::ui
