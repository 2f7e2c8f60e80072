#include "Conv/talk_session_view_controller.h"

std::shared_ptr<talkSessionViewController> talkSessionViewController::getTalkSession() {
  static std::shared_ptr<talkSessionViewController> shared = std::make_shared<talkSessionViewController>();
  return shared;
}
