/*
 * Builds a two-row menu of icons and text buttons when its view loads, and turns a tap on either
 * button into a notification posted by name alone. The menu holds no link to whoever listens, and
 * calling an action method directly posts the same notification as a tap.
 */
#include "FileAssistant/audio_type_choose_view_controller.h"

#include "platform/notification_center.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"

using namespace platform::ui;

namespace fileassistant {

namespace {
std::shared_ptr<ImageView> picture(const char* name, Rect frame) {
  auto v = std::make_shared<ImageView>(Image::pictureNamed(name, frame.size));
  v->setFrame(frame);
  return v;
}

std::shared_ptr<Button> choice(const char* title, Rect frame) {
  auto b = std::make_shared<Button>(ButtonType::Custom, frame);
  b->setTitle(title);
  b->setTitleColor(Color::white());
  b->setTitleColor(Color::lightGray(), kStateHighlighted);
  b->setTitleColor(Color::lightGray(), kStateSelected);
  return b;
}
}  // namespace

void audioTypeChooseViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  view()->addSubview(picture("short_audio_icon.png", Rect(2, 0, 19, 38)));
  view()->addSubview(picture("long_audio_icon.png", Rect(0, 40, 19, 38)));
  view()->addSubview(picture("long_audio_line.png", Rect(15, 45, 60, 1)));
  // Kept as a member as well, so that shortButton() can hand it out; before the view loads it is
  // null.
  short_ = choice("语音片", Rect(20, 10, 60, 30));
  // Fires when the finger lifts inside the button, so sliding off before lifting posts nothing.
  short_->addTarget([this](Control&) { shortAction(); }, kTouchUpInside, this);
  view()->addSubview(short_);
  long_ = choice("长语音", Rect(20, 50, 60, 30));
  long_->addTarget([this](Control&) { longAction(); }, kTouchUpInside, this);
  view()->addSubview(long_);
}

void audioTypeChooseViewController::shortAction() {
  platform::NotificationCenter::defaultCenter().post(kShortAudioNotification);
}

void audioTypeChooseViewController::longAction() {
  platform::NotificationCenter::defaultCenter().post(kLongAudioNotification);
}

}  // namespace fileassistant
