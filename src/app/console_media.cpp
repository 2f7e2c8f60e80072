/*
 * Sets what the simulated device offers (microphone, headphones, permissions, composers, photos,
 * camera) and plays gestures on the recording, chat and picture screens. The device commands
 * mostly change state shared by the whole process, so a setting lasts until another command
 * replaces it. The gesture commands find their target from the front controller, send control
 * events or call the screen directly, and run the main loop for a while so that timers and queued
 * work proceed as they would under a real finger. A handler returns false when the argument or the
 * screen in front does not fit.
 */
#include "app/console_media.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "Conv/render/input_text_view.h"
#include "Conv/chat_opener.h"
#include "FileAssistant/trevik_view_controller.h"
#include "FileAssistant/zelm_image_pre_view_view_controller.h"
#include "platform/checked_numbers.h"
#include "platform/ui/touch.h"
#include "app/console.h"
#include "hybrid/record/record_view.h"
#include "platform/audio_session.h"
#include "platform/audio_source.h"
#include "platform/contacts_store.h"
#include "platform/run_loop.h"
#include "platform/ui/assets_library.h"
#include "platform/ui/button.h"
#include "platform/ui/capture_device.h"
#include "platform/ui/pasteboard.h"
#include "platform/ui/text_field.h"
#include "platform/ui/window.h"
#include "platform/ui/image_picker_controller.h"
#include "platform/ui/mail_compose_view_controller.h"
#include "platform/ui/message_compose_view_controller.h"

namespace app {

namespace {

// The tone stands in as the microphone's source when a recording command finds none set, so a
// recording has sound without any setup.
constexpr double kToneHz = 440;
constexpr double kToneLevel = 0.5;
// The longest press that hold and talk accept. Long voice recording allows ten times as much, 700
// seconds.
constexpr double kMaxHoldSeconds = 70;

// Depth-first search for the recording panel. A RecordView ends the search on its branch: it
// counts only while it has a superview, and its own subviews are not searched.
RecordView* findRecordPanel(platform::ui::View& view) {
  if (auto* panel = dynamic_cast<RecordView*>(&view)) return panel->superview() ? panel : nullptr;
  for (const auto& sub : view.subviews()) {
    if (auto* panel = findRecordPanel(*sub)) return panel;
  }
  return nullptr;
}

// Runs the main loop instead of sleeping, because a sleep would block the very timers and
// callbacks that a recording or an animation waits for. Fractions work too: 0.5 is half a second,
// cut to whole ticks of the platform clock.
void runFor(double seconds) {
  platform::RunLoop::main().runFor(
      std::chrono::duration_cast<platform::Clock::Duration>(std::chrono::duration<double>(seconds)));
}

}  // namespace

void installMediaConsoleCommands() {
  Console::addCommand("microphone", "microphone tone|FILE (what the phone's microphone hears)",
                      [](platform::ui::ViewController*, const std::string& arg) {
                        // With no argument the command means the tone, so a file that is really
                        // called "tone" needs a path such as ./tone.
                        if (arg.empty() || arg == "tone") {
                          platform::Microphone::setSource(
                              std::make_shared<platform::ToneAudioSource>(kToneHz, kToneLevel));
                          return true;
                        }
                        auto source = platform::openAudioFileSource(arg);
                        // A file that cannot be opened leaves the earlier source in place.
                        if (!source) return false;
                        platform::Microphone::setSource(source);
                        return true;
                      });
  Console::addCommand("headphones", "headphones in|out (plug headphones into the phone or pull them out)",
                      [](platform::ui::ViewController*, const std::string& arg) {
                        // Refusing other words here matters, since the comparison below would take
                        // anything but "in" as pulling the plug.
                        if (arg != "in" && arg != "out") return false;
                        platform::AudioSession::sharedInstance().plugHeadphones(arg == "in");
                        return true;
                      });
  Console::addCommand("record-permission", "record-permission ask-grant|ask-refuse|granted|denied (the right to record)",
                      [](platform::ui::ViewController*, const std::string& arg) {
                        using Permission = platform::AudioSession::RecordPermission;
                        auto& session = platform::AudioSession::sharedInstance();
                        // The two ask forms leave the permission undecided and fix the answer in
                        // advance: the second argument is true for ask-grant and false for
                        // ask-refuse. The other two words set the decided state directly.
                        if (arg == "ask-grant" || arg == "ask-refuse") {
                          session.setRecordPermission(Permission::Undetermined, arg == "ask-grant");
                        } else if (arg == "granted") {
                          session.setRecordPermission(Permission::Granted);
                        } else if (arg == "denied") {
                          session.setRecordPermission(Permission::Denied);
                        } else {
                          return false;
                        }
                        return true;
                      });
  Console::addCommand("paste", "paste (the edit menu's paste in the text input that has the keyboard)",
                      [](platform::ui::ViewController* front, const std::string&) {
                        if (!front || !front->view()->window()) return false;
                        // There may be no first responder. The casts below turn a null pointer
                        // into null, so the command then ends in false.
                        platform::ui::View* focus = front->view()->window()->firstResponder();
                        // The chat's input has a paste of its own and may refuse it. It is tried
                        // first, and a refusal ends the command instead of falling through to the
                        // plain text insertion below.
                        if (auto* input = dynamic_cast<conv::InputTextView*>(focus)) {
                          if (!input->canPerformActionWithSender(conv::InputTextView::EditAction::Paste)) return false;
                          input->paste();
                          return true;
                        }
                        auto text = platform::ui::Pasteboard::generalPasteboard().string();
                        // The remaining inputs take text only, so a pasteboard without a string
                        // has nothing to give them.
                        if (!text) return false;
                        if (auto* field = dynamic_cast<platform::ui::TextField*>(focus)) return field->insertText(*text);
                        if (auto* view = dynamic_cast<platform::ui::TextView*>(focus)) return view->insertText(*text);
                        return false;
                      });
  Console::addCommand(
      "addressbook", "addressbook ask-grant|ask-refuse|allowed|denied|restricted (the device's address book)",
      [](platform::ui::ViewController*, const std::string& arg) {
        using platform::ContactsAuthorization;
        auto& book = platform::ContactsStore::shared();
        // The ask forms need both calls: the first puts the book back to undecided, the second
        // fixes the answer for the next request. The decided states leave that stored answer as it
        // was.
        if (arg == "ask-grant" || arg == "ask-refuse") {
          book.setAuthorization(ContactsAuthorization::NotDetermined);
          book.setGrantsOnRequest(arg == "ask-grant");
        } else if (arg == "allowed") {
          book.setAuthorization(ContactsAuthorization::Authorized);
        } else if (arg == "denied") {
          book.setAuthorization(ContactsAuthorization::Denied);
        } else if (arg == "restricted") {
          book.setAuthorization(ContactsAuthorization::Restricted);
        } else {
          return false;
        }
        return true;
      });
  Console::addCommand("mail", "mail ok|none|noaccount|failing (the system's mail composer)",
                      [](platform::ui::ViewController*, const std::string& arg) {
                        // This is a reference to the shared modes, so the changes outlast the
                        // command. Each failure word changes one flag and keeps the others: "none"
                        // followed by "failing" leaves both in force until "ok" restores the
                        // defaults.
                        auto& modes = platform::ui::MailComposeViewController::modes();
                        if (arg == "ok") {
                          modes = {};
                        } else if (arg == "none") {
                          modes.available = false;
                        } else if (arg == "noaccount") {
                          modes.canSendMail = false;
                        } else if (arg == "failing") {
                          modes.sendingFails = true;
                        } else {
                          return false;
                        }
                        return true;
                      });
  Console::addCommand("sms", "sms ok|none|noservice (the system's text-message composer)",
                      [](platform::ui::ViewController*, const std::string& arg) {
                        // Works like the mail modes: failures add up until "ok" resets them.
                        auto& modes = platform::ui::MessageComposeViewController::modes();
                        if (arg == "ok") {
                          modes = {};
                        } else if (arg == "none") {
                          modes.available = false;
                        } else if (arg == "noservice") {
                          modes.canSendText = false;
                        } else {
                          return false;
                        }
                        return true;
                      });
  Console::addCommand("photos", "photos FOLDER (the photo library's pictures)",
                      [](platform::ui::ViewController*, const std::string& arg) {
                        std::error_code ec;
                        // The error_code overload makes a missing or unreadable path a plain
                        // false; the other overload would throw.
                        if (arg.empty() || !std::filesystem::is_directory(arg, ec)) return false;
                        platform::ui::AssetsLibrary::setLibraryFolder(arg);
                        return true;
                      });
  Console::addCommand("camera",
                      "camera FILE|FOLDER (the picture the camera takes, and what the scanner's camera sees: "
                      "the picture, or the folder's pictures one per frame)",
                      [](platform::ui::ViewController*, const std::string& arg) {
                        std::error_code ec;
                        if (arg.empty()) return false;
                        // One path can serve two consumers. The capture device is offered it as a
                        // source of frames, and a regular file also becomes the image picker's
                        // picture. A folder can only be frames, and the command succeeds if either
                        // use took the path.
                        const bool frames = platform::ui::CaptureDevice::setFrameSource(arg);
                        const bool file = std::filesystem::is_regular_file(arg, ec);
                        if (file) platform::ui::ImagePickerController::setCameraImageFile(arg);
                        // A scanner on screen sees the pictures and answers.
                        if (frames) runFor(1.0);
                        return frames || file;
                      });
  Console::addCommand(
      "hold", "hold SECONDS [play|delete] (hold the recording panel's record button; play or delete: drag there to let go)",
      [](platform::ui::ViewController* front, const std::string& arg) {
        // The panel is searched for in the front controller's own view tree, so a panel attached
        // elsewhere in the window is not found.
        RecordView* panel = front ? findRecordPanel(*front->view()) : nullptr;
        std::istringstream in(arg);
        double seconds = 0;
        std::string how;
        in >> seconds >> how;
        // A missing or unreadable number leaves seconds at 0 and is refused here, before any event
        // is sent. "5 play" gives 5 and "play"; "5" alone leaves the word empty, which means
        // letting go on the button itself.
        if (!panel || seconds <= 0 || seconds > kMaxHoldSeconds || (!how.empty() && how != "play" && how != "delete")) {
          return false;
        }
        // Only fills a gap: a source chosen earlier with the microphone command is kept.
        if (!platform::Microphone::source()) {
          platform::Microphone::setSource(std::make_shared<platform::ToneAudioSource>(kToneHz, kToneLevel));
        }
        // Holds a share of the panel's ownership. The run loop turns while the button is down, and
        // a callback may take the panel off the screen and drop its last other owner.
        auto keep = std::static_pointer_cast<RecordView>(panel->self());
        keep->recordButton->sendActionsForControlEvents(platform::ui::kTouchDown);
        runFor(seconds);
        if (how.empty()) {
          keep->recordButton->sendActionsForControlEvents(platform::ui::kTouchUpInside);
        } else {
          // The finger slides onto the target and lets go there.
          auto* window = keep->window();
          auto& target = how == "play" ? *keep->playButton : *keep->deleteButton;
          // The panel may have left the screen during the hold; then there is nothing to drag
          // across.
          if (window && keep->superview()) {
            // Both ends are button centres converted with a null view, which gives window
            // coordinates, the space in which the window's pan works.
            const auto from = keep->recordButton->convertPointToView(platform::ui::Point{keep->recordButton->bounds().midX(), keep->recordButton->bounds().midY()}, nullptr);
            const auto to = target.convertPointToView(platform::ui::Point{target.bounds().midX(), target.bounds().midY()}, nullptr);
            window->pan(from, to, 8);
          }
        }
        // Gives the work started by the release time to run before the console shows the screen
        // again.
        runFor(0.5);
        return true;
      });
  Console::addCommand(
      "talk", "talk SECONDS [cancel] (hold the chat's hold-to-talk button; cancel: slide off it first)",
      [](platform::ui::ViewController* front, const std::string& arg) {
        // The lookup answers null when the front controller has no chat controls, and the press
        // button may be missing as well; either way there is nothing to hold.
        auto* chat = conv::chatControlsOf(front);
        if (!chat || !chat->pressButton()) return false;
        // The voice toggle first, when the text input shows.
        if (chat->pressButton()->hidden) chat->talkButton()->sendActionsForControlEvents(platform::ui::kTouchUpInside);
        // The tap on the toggle must have brought up the press button. If it is still hidden, no
        // press is sent.
        if (chat->pressButton()->hidden) return false;
        std::istringstream in(arg);
        double seconds = 0;
        std::string how;
        in >> seconds >> how;
        // The same limits as for hold, but the only word allowed after the number is "cancel".
        if (seconds <= 0 || seconds > kMaxHoldSeconds || (!how.empty() && how != "cancel")) return false;
        if (!platform::Microphone::source()) {
          platform::Microphone::setSource(std::make_shared<platform::ToneAudioSource>(kToneHz, kToneLevel));
        }
        auto* button = chat->pressButton();
        button->sendActionsForControlEvents(platform::ui::kTouchDown);
        runFor(seconds);
        // A cancel needs both events in this order: the finger first leaves the button, then lifts
        // outside it. An ordinary release is sent only while the chat still records, since the
        // recording may have ended by itself during the hold.
        if (how == "cancel") {
          button->sendActionsForControlEvents(platform::ui::kTouchDragOutside);
          button->sendActionsForControlEvents(platform::ui::kTouchUpOutside);
        } else if (chat->isRecording()) {
          button->sendActionsForControlEvents(platform::ui::kTouchUpInside);
        }
        // The clip is stored and its upload starts half a second later.
        runFor(1.0);
        return true;
      });
  Console::addCommand(
      "voice", "voice modes | voice long SECONDS (the voice mode chooser; long voice recorded for the time)",
      [](platform::ui::ViewController* front, const std::string& arg) {
        auto* chat = conv::chatControlsOf(front);
        if (!chat) return false;
        std::istringstream in(arg);
        std::string what;
        double seconds = 0;
        in >> what >> seconds;
        // The word alone decides here. For "modes" the number fails to parse and stays 0, which
        // does no harm because it is read only for "long".
        if (what == "modes") {
          // What a long press on the voice toggle shows.
          chat->showAudioTypeChooser();
          runFor(0.2);
          return true;
        }
        // The number is checked before the view opens, so "voice long 0" changes nothing on the
        // screen.
        if (what != "long" || seconds <= 0 || seconds > 10 * kMaxHoldSeconds) return false;
        if (!platform::Microphone::source()) {
          platform::Microphone::setSource(std::make_shared<platform::ToneAudioSource>(kToneHz, kToneLevel));
        }
        // The view has to be shown before its button is used. One button both starts and stops:
        // the first tap begins the recording, and the second ends it.
        chat->showLongAudioView();
        chat->longAudioPlayButton()->sendActionsForControlEvents(platform::ui::kTouchUpInside);
        runFor(seconds);
        // A recording that ended by itself during the wait gets no second tap, as that would no
        // longer be a stop.
        if (chat->isLongRecording()) {
          chat->longAudioPlayButton()->sendActionsForControlEvents(platform::ui::kTouchUpInside);
        }
        runFor(1.0);
        return true;
      });
  Console::addCommand("add", "add photos|camera (the chat's add panel's album picker or camera)",
                      [](platform::ui::ViewController* front, const std::string& arg) {
                        auto* chat = conv::chatControlsOf(front);
                        // Both words are checked first, so that in the choice below "not photos"
                        // can only mean the camera.
                        if (!chat || (arg != "photos" && arg != "camera")) return false;
                        chat->iconbuttonAction(arg == "photos" ? 0 : 1);
                        runFor(0.5);
                        return true;
                      });
  Console::addCommand("page", "page next|prev|N|zoom|pinch FACTOR|tap (the picture gallery and the picked-picture preview)",
                      [](platform::ui::ViewController* front, const std::string& arg) {
                        auto* gallery = dynamic_cast<fileassistant::TrevikViewController*>(front);
                        auto* preview = dynamic_cast<fileassistant::ZelmImagePreViewViewController*>(front);
                        // From here on one of the two pointers is set, which is why the branches
                        // below test each before using it.
                        if (!gallery && !preview) return false;
                        // Read once, before any move, so next and prev count from the page that
                        // was showing when the command came in.
                        const int current = gallery ? gallery->currentIndex() : preview->currentIndex();
                        // Stays null when the preview's index lies outside its list. Paging works
                        // without it, but zoom, pinch and tap require it and otherwise end in
                        // false.
                        fileassistant::ZoomingPhotoPage* page = nullptr;
                        if (gallery) {
                          page = gallery->pageView(current);
                        } else if (current >= 0 && current < static_cast<int>(preview->photoViews().size())) {
                          page = preview->photoViews()[static_cast<size_t>(current)].get();
                        }
                        // Half the frame's size without its origin, so the point is in the page's
                        // own coordinates: a 320 by 480 page gives (160, 240). It captures the
                        // pointer by value, so page must be settled before this line, and it may
                        // be called only when page is not null.
                        const auto middle = [page] {
                          const auto b = page->frame();
                          return platform::ui::Point{b.width() / 2, b.height() / 2};
                        };
                        if (arg == "next") {
                          if (gallery) gallery->next();
                          if (preview) preview->gotoImageByIndex(current + 1 < 0 ? 0 : current + 1, false);
                        } else if (arg == "prev") {
                          if (gallery) gallery->previous();
                          // On the first picture prev asks for index 0 again, not for -1.
                          if (preview) preview->gotoImageByIndex(current > 0 ? current - 1 : 0, false);
                        } else if (!arg.empty() && std::isdigit(static_cast<unsigned char>(arg[0]))) {
                          // Pages are typed from 1 but indexed from 0: "page 3" goes to index 2.
                          const int to = platform::leadingInteger<int>(arg, 0) - 1;
                          if (gallery) gallery->gotoImageByIndex(to, false);
                          if (preview) preview->gotoImageByIndex(to, false);
                        } else if (arg == "zoom" && page) {
                          // A double tap in the middle of the picture.
                          page->doubleTapAt(middle());
                        } else if (arg.rfind("pinch ", 0) == 0 && page) {
                          // Skips the six characters of "pinch ", so "pinch 2.5" gives 2.5. Text
                          // without a leading number falls back to 0, which the next line refuses
                          // along with negative factors.
                          const double factor = platform::leadingNumber(std::string_view(arg).substr(6), 0.0);
                          if (factor <= 0) return false;
                          page->pinch(middle(), factor);
                        } else if (arg == "tap" && page) {
                          // A single tap: full screen on or off half a second later.
                          page->touchesEnded(platform::ui::Touch{});
                        } else {
                          return false;
                        }
                        // Reached only when a branch above acted; the wait covers the delayed
                        // effect of a single tap.
                        runFor(0.5);
                        return true;
                      });
}

}  // namespace app
