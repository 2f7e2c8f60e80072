// The voice mode chooser: a long press on the voice toggle shows it in a
// pop-over above the toggle; a choice or a tap beside it closes it.
#include "Conv/chat/voice_input.h"

#include <memory>

#include "FileAssistant/audio_type_choose_view_controller.h"
#include "platform/run_loop.h"
#include "platform/ui/button.h"
#include "platform/ui/screen.h"
#include "platform/ui/view_controller.h"

using namespace platform::ui;

namespace conv {

void ChatVoice::showAudioTypeChooser() {
  auto& m = built();
  dismissAudioTypeChooser();
  // A clear cover over the whole chat: a tap beside the menu closes it.
  m.popover = Button::buttonWithType(ButtonType::Custom);
  m.popover->backgroundColor = Color::clear();
  m.popover->addTarget([this](Control&) { dismissAudioTypeChooser(); }, kTouchUpInside, this);
  m.audioChooser = std::make_shared<fileassistant::audioTypeChooseViewController>();
  auto menu = m.audioChooser->view();
  menu->backgroundColor = Color::rgb255(0, 0, 0, 0.75);
  menu->cornerRadius = 6;
  m.popover->setFrame(screenView().bounds());
  const Rect toggle = bar_.talk->convertRectToView(bar_.talk->bounds(), &screenView());
  // A tablet gives the menu the room of a pop-over: 300 by 500 points.
  const Size size = platform::ui::Device::current().isTablet() ? Size{300, 500} : Size{90, 88};
  menu->setFrame(Rect(2, toggle.minY() - size.height - 4, size.width, size.height));
  // The menu above the cover, beside it rather than inside it.
  screenView().addSubview(m.popover);
  screenView().addSubview(menu);
}

// The chooser lives only while it shows; it goes after the touch that
// chose in it has been handled.
void ChatVoice::dismissAudioTypeChooser() {
  if (!popover) return;
  popover->hidden = true;
  std::shared_ptr<View> cover = std::move(popover);
  std::shared_ptr<ViewController> chooser = std::move(audioChooser);
  if (chooser) chooser->view()->hidden = true;
  platform::RunLoop::main().post([cover, chooser] {
    cover->removeFromSuperview();
    if (chooser) chooser->view()->removeFromSuperview();
  });
}

}  // namespace conv
