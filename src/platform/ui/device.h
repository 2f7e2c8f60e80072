// The device's kind, as the interface-idiom question answers it. Phones by
// default; tests and settings make it a tablet, or a device too old to
// answer the question at all.
#pragma once

namespace platform::ui {

enum class UserInterfaceIdiom { Phone, Pad };

class Device {
 public:
  static bool respondsToUserInterfaceIdiom();
  static UserInterfaceIdiom userInterfaceIdiom();
  static void setUserInterfaceIdiom(UserInterfaceIdiom idiom);
  // An old device that cannot answer the question (taken for a phone).
  static void setRespondsToUserInterfaceIdiom(bool responds);
  // A tablet: a device that answers the question with the tablet idiom.
  static bool isTablet() { return respondsToUserInterfaceIdiom() && userInterfaceIdiom() == UserInterfaceIdiom::Pad; }
};

}  // namespace platform::ui
