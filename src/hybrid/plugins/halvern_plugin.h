// The IM plug-in: a web page opens an employee's profile card, the
// organisation directory, or a chat with a list of employees (a group made
// on the IM server when needed). It reaches the IM only through the
// session manager, which hands back ready-made IM screens.
#pragma once

#include <memory>

#include "hybrid/bridge/hybrid_plugin.h"

namespace platform::ui {
class ProgressHUD;
class ViewController;
}

class HalvernPlugin : public hybrid::HybridPlugin {
 public:
  bool execute(const hybrid::InvokedUrlCommand& command) override;
  void openUserContact(const hybrid::InvokedUrlCommand& command);
  void openContact(const hybrid::InvokedUrlCommand& command);
  void createAndOpenConv(const hybrid::InvokedUrlCommand& command);

 private:
  void push(std::shared_ptr<platform::ui::ViewController> screen);
  std::shared_ptr<platform::ui::ProgressHUD> hud_;
};
