// The gatekeeper of the portal login. Pages that need a signed-in user ask
// it; when nobody is, it presents the gesture lock (a pattern is stored for
// the account) or the login form, keeps the caller's completion and calls
// it once when the login ends. It also checks the login when the
// application returns to the foreground.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>

#include "platform/ui/view_controller.h"

class LoginManager {
 public:
  // The end of a login: YES logged in, NO cancelled. Copies of one
  // completion are the same completion, so a request that brings back the
  // completion already held does not hold it twice.
  class Completion {
   public:
    Completion() = default;
    Completion(std::nullptr_t) {}  // NOLINT: an absent completion
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Completion> &&
                                                std::is_invocable_v<std::decay_t<F>&, bool>>>
    Completion(F f) : fn_(std::make_shared<std::function<void(bool)>>(std::move(f))) {}  // NOLINT
    explicit operator bool() const { return fn_ && *fn_; }
    void operator()(bool success) const {
      if (*this) (*fn_)(success);
    }
    bool isSameAs(const Completion& other) const { return fn_ == other.fn_; }

   private:
    std::shared_ptr<std::function<void(bool)>> fn_;
  };

  static LoginManager& sharedInstance();
  static void releaseInstance();

  // Returns whether the portal account is logged in.
  bool checkUserLoginNeedAutoOpenLoginComplete(platform::ui::ViewController& vc, bool needAutoOpenLogin,
                                               Completion complete);
  // YES when someone is logged in or the portal tab shell is not in the
  // page's navigator; otherwise the login is presented and the completion
  // waits for its end.
  void checkUserLoginFromBackgroundComplete(platform::ui::ViewController& vc, Completion complete);
  void presentLoginSourceTypeCompleteIsExecuteLastCompletion(platform::ui::ViewController& vc, int32_t sourceType,
                                                             Completion complete, bool isExecuteLastCompletion);
  void userLoginSourceTypeCompleteIsExecuteLastCompletion(platform::ui::ViewController& vc, int32_t sourceType,
                                                          Completion complete, bool isExecuteLastCompletion);
  void loginSuccesBlock(bool success);

  Completion loginCompletion;
  bool isShowLogin = false;
  bool isOfficeHomeContainerNeedRefresh = false;
  int32_t loginSourceType = 0;
  Completion lastCompletion;

 private:
  LoginManager() = default;
  void keepCompletion(Completion complete, bool isExecuteLastCompletion);
  void presentChoice(platform::ui::ViewController& vc);
  void presentForm(platform::ui::ViewController& vc);
};
