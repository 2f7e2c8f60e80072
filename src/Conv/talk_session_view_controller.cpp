#include "Conv/talk_session_view_controller.h"

std::shared_ptr<talkSessionViewController> talkSessionViewController::getTalkSession() {
  static std::shared_ptr<talkSessionViewController> shared = std::make_shared<talkSessionViewController>();
  return shared;
}

void talkSessionViewController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  web_link_opener_.start(*this);
}

void talkSessionViewController::viewWillDisappear(bool animated) {
  ViewController::viewWillDisappear(animated);
  web_link_opener_.stop();
}
