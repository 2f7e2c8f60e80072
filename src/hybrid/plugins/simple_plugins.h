// The small plug-ins: echo, device and account facts, the single sign-on
// account, phone calls, the hosting page's navigation and the shake page.
#pragma once

#include <string>

#include "hybrid/bridge/hybrid_plugin.h"

class EchoPlugin : public hybrid::HybridPlugin {
 public:
  bool execute(const hybrid::InvokedUrlCommand& command) override;
  void echo(const hybrid::InvokedUrlCommand& command);
};

class AppInfoPlugin : public hybrid::HybridPlugin {
 public:
  bool execute(const hybrid::InvokedUrlCommand& command) override;
  void getAppInfo(const hybrid::InvokedUrlCommand& command);
};

class LoginPlugin : public hybrid::HybridPlugin {
 public:
  bool execute(const hybrid::InvokedUrlCommand& command) override;
  void ssoAccount(const hybrid::InvokedUrlCommand& command);
};

class MakeCallPlugin : public hybrid::HybridPlugin {
 public:
  bool execute(const hybrid::InvokedUrlCommand& command) override;
  void callPhones(const hybrid::InvokedUrlCommand& command);
  // The "tel://" address about to be called.
  std::string phoneUrl;
};

class NaviPlugin : public hybrid::HybridPlugin {
 public:
  bool execute(const hybrid::InvokedUrlCommand& command) override;
  void backAction(const hybrid::InvokedUrlCommand& command);
  void toRootAction(const hybrid::InvokedUrlCommand& command);
  void hiddenNavi(const hybrid::InvokedUrlCommand& command);
  void previouAction(const hybrid::InvokedUrlCommand& command);
};

class MotionPlugin : public hybrid::HybridPlugin {
 public:
  bool execute(const hybrid::InvokedUrlCommand& command) override;
  void motioning(const hybrid::InvokedUrlCommand& command);
};

namespace hybrid {
// A phone number from page text forms a "tel:" address only when it holds
// nothing but digits, "+" and "-" (anything else could add parameters or
// another scheme's parts to the address).
bool isDialableNumber(const std::string& number);
}  // namespace hybrid
