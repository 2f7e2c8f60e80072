#include "app/console.h"

#include "Utils/zr_tab_bar_controller.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <istream>
#include <map>
#include <ostream>
#include <sstream>

#include "platform/checked_numbers.h"
#include "platform/run_loop.h"
#include "platform/telephone.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/button.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/label.h"
#include "platform/ui/menu_controller.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/screen.h"
#include "platform/ui/simple_controls.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_field.h"
#include "platform/ui/text_view.h"
#include "platform/ui/web_view.h"
#include "platform/ui/window.h"
#include "render/screen_picture.h"
#include "shell/gesture_lock_view.h"

namespace app {

using namespace platform::ui;

Console::Console(Window& window, std::ostream& out) : window_(window), out_(out) {}

namespace {
struct ExtraCommand {
  std::string usage;
  Console::ScreenCommand run;
};
std::map<std::string, ExtraCommand>& extraCommands() {
  static std::map<std::string, ExtraCommand> commands;
  return commands;
}
}  // namespace

void Console::addCommand(const std::string& name, const std::string& usage, ScreenCommand run) {
  extraCommands()[name] = ExtraCommand{usage, std::move(run)};
}

std::string Console::help() {
  std::string text =
      "commands: tap N | tap TEXT | longpress N | type TEXT | clear | return | back | tab N |\n"
      "          drag N|NAME up|down|left|right [POINTS] | scroll up|down [POINTS] | pinch FACTOR | swipe N | swipe back |\n"
      "          delete | answer N | menu N | draw N N N ... (a pattern over the nodes 0-8) |\n"
      "          wait SECONDS | show | snap FILE.png | help | quit";
  for (const auto& [name, command] : extraCommands()) text += "\n          " + command.usage;
  return text;
}

ViewController* Console::front() const { return window_.topViewController(); }

Console::Element* Console::find(const std::string& ref) {
  if (!ref.empty() && std::all_of(ref.begin(), ref.end(), ::isdigit)) {
    // A number past any element (21 digits included) names none.
    const size_t n = platform::integerInText<size_t>(ref, 0);
    return n >= 1 && n <= elements_.size() ? &elements_[n - 1] : nullptr;
  }
  for (auto& e : elements_) {
    if (e.text == ref) return &e;
  }
  for (auto& e : elements_) {
    if (e.text.find(ref) != std::string::npos) return &e;
  }
  return nullptr;
}

bool Console::tap(Element& e) {
  if (Application::shared().isIgnoringInteractionEvents()) return false;
  if (auto panel = ModalPanel::frontPanel()) {
    // Only what an owner put on the sheet in front takes a tap then.
    auto* sheet = dynamic_cast<ActionSheet*>(panel.get());
    auto v = e.view.lock();
    if (!sheet || !sheet->hasContent() || !v || !v->isDescendantOfView(&sheet->contentHost(window_.bounds()))) {
      return false;
    }
    auto* c = dynamic_cast<Control*>(v.get());
    if (c) c->simulateTap();
    return c != nullptr;
  }
  switch (e.kind) {
    case Kind::BarItem:
      if (!e.item) {
        auto* nav = front() ? front()->navigationController() : nullptr;
        return nav && nav->popViewControllerAnimated(true) != nullptr;
      }
      return e.item->press();
    case Kind::Row:
      if (e.table->deleteConfirmationIndexPath() == e.row) {
        e.table->confirmDelete();
        return true;
      }
      // A row is touched where it shows: a view laid over its table (the
      // overlay of an open swipe menu) takes the touch instead.
      if (auto cell = e.table->cellForRowAtIndexPath(e.row)) {
        const Point at = aimAt(e);
        View* hit = window_.hitTest(at);
        if (hit && !hit->isDescendantOfView(e.table)) return window_.tap(at);
      }
      e.table->tapRowAtIndexPath(e.row);
      return true;
    default:
      break;
  }
  auto v = e.view.lock();
  if (!v) return false;
  if (auto* f = dynamic_cast<TextField*>(v.get())) return f->becomeFirstResponder();
  if (auto* tv = dynamic_cast<TextView*>(v.get())) return tv->becomeFirstResponder();
  // A view outside the window's tree (a bar's custom view) takes the tap
  // itself; one in it is touched where it shows, and not when another view
  // covers that place.
  if (v->window() != &window_) {
    if (auto* c = dynamic_cast<Control*>(v.get())) {
      c->simulateTap();
      return true;
    }
    return false;
  }
  const Point at = aimAt(e);
  View* hit = window_.hitTest(at);
  return hit && hit->isDescendantOfView(v.get()) && window_.tap(at);
}

Point Console::aimAt(const Element& e) const {
  if (!e.visible.isEmpty()) return Point{e.visible.midX(), e.visible.midY()};
  if (e.kind == Kind::Row && e.table) {
    if (auto cell = e.table->cellForRowAtIndexPath(e.row)) {
      return cell->convertPointToView(Point{cell->bounds().midX(), cell->bounds().midY()}, nullptr);
    }
  }
  auto v = e.view.lock();
  return v ? v->convertPointToView(Point{v->bounds().midX(), v->bounds().midY()}, nullptr) : Point{};
}

bool Console::longPress(Element& e) {
  if (e.kind == Kind::BarItem || e.kind == Kind::Tab) return false;
  if (e.kind != Kind::Row && !e.view.lock()) return false;
  if (!window_.longPress(aimAt(e))) return false;
  // The person looks up a moment later: an edit menu that shows a little
  // after the press (once its screen has the first responder) is there by
  // then.
  platform::RunLoop::main().runFor(std::chrono::milliseconds(100));
  return true;
}

namespace {
// The frames of a view and of everything in it, in drawing order.
std::vector<Rect> viewFrames(const View& v) {
  std::vector<Rect> frames{v.frame()};
  for (const auto& sub : v.subviews()) {
    std::vector<Rect> inner = viewFrames(*sub);
    frames.insert(frames.end(), inner.begin(), inner.end());
  }
  return frames;
}
}  // namespace

bool Console::drag(Element& e, const std::string& direction, double points) {
  if (e.kind == Kind::BarItem || e.kind == Kind::Tab) return false;
  const bool horizontal = direction == "left" || direction == "right";
  if (!horizontal && direction != "up" && direction != "down") return false;
  // The scroll view the finger lands in, to tell whether the pan moved it.
  ScrollView* scroller = e.table;
  auto v = e.view.lock();
  for (View* up = v.get(); !scroller && up; up = up->superview()) scroller = dynamic_cast<ScrollView*>(up);
  if (points <= 0) points = horizontal ? 120 : (scroller ? scroller->bounds().height() * 0.6 : 200);
  // "up" moves the finger up, which scrolls the content on (as on a phone).
  const double dx = direction == "left" ? -points : direction == "right" ? points : 0;
  const double dy = direction == "up" ? -points : direction == "down" ? points : 0;
  const Point from = aimAt(e);
  const Point offset = scroller ? scroller->contentOffset() : Point{};
  const auto confirmation = e.table ? e.table->deleteConfirmationIndexPath() : std::nullopt;
  // A row with a swipe menu of its own slides its content aside: the pan
  // did something when any view of the row moved.
  const auto cell = e.kind == Kind::Row && e.table ? e.table->cellForRowAtIndexPath(e.row) : nullptr;
  const std::vector<Rect> cellFrames = cell ? viewFrames(*cell) : std::vector<Rect>{};
  if (!window_.pan(from, Point{from.x + dx, from.y + dy}, 8)) return false;
  platform::RunLoop::main().runUntilIdle();
  if (scroller && scroller->contentOffset() != offset) return true;
  if (e.table && e.table->deleteConfirmationIndexPath() != confirmation) return true;
  if (cell && viewFrames(*cell) != cellFrames) return true;
  // Where the window's pan does not move scroll views itself, the console
  // does what it would: a sideways drag over a row opens its swipe action,
  // a drag over a scroll view drags its content.
  if (e.kind == Kind::Row && horizontal) return dx < 0 && e.table->swipeToDeleteRowAtIndexPath(e.row);
  if (!scroller || !scroller->scrollEnabled) return true;  // the pan went to the views under the finger
  scroller->beginDragging();
  scroller->dragBy(dx, dy);
  scroller->endDragging();
  return true;
}

namespace {
shell::GestureLockView* findPatternView(View& v) {
  if (v.hidden || v.alpha < 0.01) return nullptr;
  if (auto* p = dynamic_cast<shell::GestureLockView*>(&v)) return p;
  for (auto& sub : v.subviews()) {
    if (auto* p = findPatternView(*sub)) return p;
  }
  return nullptr;
}
}  // namespace

bool Console::drawPattern(const std::string& arg) {
  if (Application::shared().isIgnoringInteractionEvents() || ModalPanel::frontPanel() || !front()) return false;
  std::istringstream in(arg);
  std::vector<int> nodes;
  std::string word;
  while (in >> word) {
    if (word.size() != 1 || word[0] < '0' || word[0] > '8') return false;
    const int node = word[0] - '0';
    // A finger passes each node once.
    if (std::find(nodes.begin(), nodes.end(), node) != nodes.end()) return false;
    nodes.push_back(node);
  }
  if (nodes.empty()) return false;
  shell::GestureLockView* pattern = findPatternView(*front()->view());
  return pattern && pattern->drawNodes(nodes);
}

void Console::settle() {
  auto& loop = platform::RunLoop::main();
  loop.runUntilIdle();
  // Wait out running animations, but never long.
  for (int i = 0; i < 20 && pendingAnimationCount() > 0; ++i) loop.runFor(std::chrono::milliseconds(50));
  loop.runUntilIdle();
  // Screens move their bars a moment after the keyboard came or went (it
  // covers what lies under it): the screen is drawn once they have.
  if (const bool keyboard = Keyboard::shared().isVisible(); keyboard != keyboard_shown_) {
    keyboard_shown_ = keyboard;
    loop.runFor(std::chrono::milliseconds(300));
    for (int i = 0; i < 20 && pendingAnimationCount() > 0; ++i) loop.runFor(std::chrono::milliseconds(50));
    loop.runUntilIdle();
  }
}

// Writes a picture of the window as it is now; the screen itself does not
// change, so it is not drawn again.
void Console::snap(const std::string& file) {
  if (file.empty()) {
    out_ << "? snap needs a file name: snap FILE.png\n";
  } else if (std::string error; render::writeWindowPicture(window_, file, &error)) {
    Size px = window_.bounds().size;
    out_ << "snap: " << file << " (" << px.width * Screen::kScale << " x " << px.height * Screen::kScale
         << " pixels)\n";
  } else {
    out_ << "? could not snap " << file << ": " << error << "\n";
  }
  out_.flush();
}

bool Console::execute(const std::string& raw) {
  std::string line = raw;
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  size_t start = line.find_first_not_of(' ');
  if (start == std::string::npos || line[start] == '#') return true;
  line = line.substr(start);
  std::string cmd = line.substr(0, line.find(' '));
  std::string arg = line.size() > cmd.size() ? line.substr(cmd.size() + 1) : "";
  bool ok = true;
  if (cmd == "quit" || cmd == "exit") return false;
  if (cmd == "help") {
    out_ << help() << "\n";
    out_.flush();
    return true;
  }
  if (cmd == "snap") {
    snap(arg);
    return true;
  }
  if (cmd == "show") {
  } else if (cmd == "drag") {
    // drag N DIRECTION [POINTS], or drag DIRECTION [POINTS] from the middle
    // of the screen.
    std::istringstream a(arg);
    std::string first, direction;
    double points = 0;
    a >> first;
    Element* e = nullptr;
    Element middle{Kind::Tappable, {}, nullptr, nullptr, {}, -1, "", false, {}};
    if (first == "up" || first == "down" || first == "left" || first == "right") {
      direction = first;
      if (ViewController* top = front()) {
        middle.view = top->view();
        for (auto& sub : top->view()->subviews()) {
          if (dynamic_cast<ScrollView*>(sub.get()) && !sub->hidden) {
            middle.view = sub;
            break;
          }
        }
        e = &middle;
      }
    } else {
      e = find(first);
      a >> direction;
      // A knob or handle that only drags is called by its name (a slider's
      // knob is no element: tapping it does nothing).
      if (!e && front()) {
        std::function<View*(View&)> named = [&](View& v) -> View* {
          if (v.hidden || v.alpha <= 0) return nullptr;
          if (v.accessibilityLabel == first) {
            for (const auto& g : v.gestureRecognizers()) {
              if (g->enabled && dynamic_cast<PanGestureRecognizer*>(g.get())) return &v;
            }
          }
          for (const auto& sub : v.subviews()) {
            if (View* found = named(*sub)) return found;
          }
          return nullptr;
        };
        if (View* knob = named(*front()->view())) {
          middle.view = knob->self();
          e = &middle;
        }
      }
    }
    a >> points;
    ok = e && drag(*e, direction, points);
  } else if (cmd == "pinch") {
    // Two fingers spreading (above 1) or closing in the middle of the screen.
    const double factor = platform::leadingNumber(arg, 0.0);
    const Size size = window_.bounds().size;
    ok = factor > 0 && window_.pinch(Point{size.width / 2, size.height / 2}, factor);
  } else if (cmd == "swipe" && arg == "back") {
    // A finger from the left edge of the key window across to its middle,
    // as the drag back of a page goes; done when the front screen changed.
    Window* key = Application::shared().keyWindow();
    Window& w = key ? *key : window_;
    const ViewController* before = w.topViewController();
    const Size size = w.bounds().size;
    ok = w.pan(Point{2, size.height / 2}, Point{size.width * 0.6, size.height / 2}, 6);
    platform::RunLoop::main().runUntilIdle();
    ok = ok && w.topViewController() != before;
  } else if (cmd == "tap" || cmd == "longpress" || cmd == "swipe") {
    Element* e = find(arg);
    if (!e) {
      ok = false;
    } else if (cmd == "tap") {
      ok = tap(*e);
    } else if (cmd == "longpress") {
      ok = longPress(*e);
    } else {
      ok = e->kind == Kind::Row && e->table->swipeToDeleteRowAtIndexPath(e->row);
    }
  } else if (cmd == "delete") {
    ok = false;
    for (auto& e : elements_) {
      if (e.kind == Kind::Row && e.table->deleteConfirmationIndexPath() == e.row) {
        e.table->confirmDelete();
        ok = true;
        break;
      }
    }
  } else if (auto* alert = dynamic_cast<AlertView*>(ModalPanel::frontPanel().get());
             alert && alert->textFieldAtIndex(0) && (cmd == "type" || cmd == "clear")) {
    // An alert's fields take the typing: the first empty one, else the last.
    TextField* field = nullptr;
    for (int i = 0; TextField* f = alert->textFieldAtIndex(i); ++i) {
      field = f;
      if (f->text().empty()) break;
    }
    ok = cmd == "type" ? field->insertText(arg) : field->clearText();
  } else if (cmd == "type" || cmd == "clear" || cmd == "return") {
    View* focus = window_.firstResponder();
    if (!focus) {
      for (auto& e : elements_) {
        auto v = e.view.lock();
        if ((e.kind == Kind::Field || e.kind == Kind::TextArea) && v && v->becomeFirstResponder()) {
          focus = v.get();
          break;
        }
      }
    }
    if (auto* f = dynamic_cast<TextField*>(focus)) {
      // "clear" taps the field's clear button where it shows one.
      ok = cmd == "type"                 ? f->insertText(arg)
           : cmd != "clear"              ? f->pressReturn()
           : f->showsClearButton()       ? f->tapClearButton()
                                         : f->clearText();
    } else if (auto* tv = dynamic_cast<TextView*>(focus)) {
      // The Return key is pressed whatever the screen makes of it (a chat
      // sends instead of breaking the line).
      if (cmd == "return") {
        tv->insertText("\n");
        ok = true;
      } else {
        ok = cmd == "type" ? tv->insertText(arg) : tv->replaceRange({0, platform::ui::utf16Length(tv->text())}, "");
      }
    } else {
      ok = false;
    }
  } else if (cmd == "draw") {
    ok = drawPattern(arg);
  } else if (cmd == "back") {
    ok = false;
    // The system back item, or the screen's own first left item (the IM's
    // back buttons).
    for (auto& e : elements_) {
      if (e.kind == Kind::BarItem && e.left) {
        ok = tap(e);
        break;
      }
    }
    if (!ok && front() && front()->navigationController()) {
      ok = front()->navigationController()->popViewControllerAnimated(true) != nullptr;
    }
  } else if (cmd == "tab") {
    auto* tabs = front() ? front()->tabBarController() : nullptr;
    const bool number = !arg.empty() && arg.size() < 4 && std::all_of(arg.begin(), arg.end(), ::isdigit);
    const int tab = platform::integerInText<int>(arg, 0);
    ok = tabs && number && tabs->selectTabAtIndex(tab - 1);
    if (!tabs && number) {
      // The portal's own tab bar: its tab buttons switch on touch.
      if (auto* zr = zrTabBarControllerOf(front());
          zr && tab >= 1 && static_cast<size_t>(tab) <= zr->viewControllers().size()) {
        zr->setSelectedIndexAnimated(static_cast<uint32_t>(tab - 1), false);
        ok = true;
      }
    }
  } else if (cmd == "scroll") {
    std::istringstream a(arg);
    std::string dir;
    double points = 0;
    a >> dir >> points;
    // The list on the screen, else its first scroll view.
    ScrollView* scroller = nullptr;
    for (auto& e : elements_) {
      if (e.kind == Kind::Row) {
        scroller = e.table;
        break;
      }
    }
    std::function<ScrollView*(View&)> firstScroller = [&](View& v) -> ScrollView* {
      if (v.hidden) return nullptr;
      if (auto* s = dynamic_cast<ScrollView*>(&v); s && s->scrollEnabled) return s;
      for (auto& sub : v.subviews()) {
        if (ScrollView* s = firstScroller(*sub)) return s;
      }
      return nullptr;
    };
    if (!scroller && front()) scroller = firstScroller(*front()->view());
    ok = scroller && (dir == "up" || dir == "down");
    if (ok) {
      double d = points > 0 ? points : scroller->bounds().height() * 0.8;
      scroller->scrollBy(0, dir == "down" ? d : -d);
    }
  } else if (cmd == "answer") {
    auto panel = ModalPanel::frontPanel();
    const std::optional<int> index = platform::integerInText<int>(arg);
    ok = panel && index && std::all_of(arg.begin(), arg.end(), ::isdigit) && panel->tapButtonAtIndex(*index);
  } else if (cmd == "menu") {
    const std::optional<int> index = platform::integerInText<int>(arg);
    ok = index && std::all_of(arg.begin(), arg.end(), ::isdigit) && MenuController::shared().tapItemAtIndex(*index);
  } else if (cmd == "wait") {
    double seconds = arg.empty() ? 1 : platform::leadingNumber(arg, 0.0);
    platform::RunLoop::main().runFor(std::chrono::duration_cast<platform::Clock::Duration>(
        std::chrono::duration<double>(std::clamp(seconds, 0.0, 60.0))));
  } else if (auto extra = extraCommands().find(cmd); extra != extraCommands().end()) {
    // A panel in front takes no command, but "date" and "spin" set the
    // picker a sheet carries.
    ok = !Application::shared().isIgnoringInteractionEvents() && (!ModalPanel::frontPanel() || cmd == "date" || cmd == "spin") &&
         extra->second.run(front(), arg);
  } else {
    out_ << "? unknown command: " << cmd << "\n" << help() << "\n";
    out_.flush();
    return true;
  }
  if (!ok) out_ << "? could not " << line << "\n";
  show();
  return true;
}

void Console::show() {
  settle();
  shown_ = render();
  out_ << shown_;
  // What the application handed to other applications (the dialler, the
  // mail application ...), each address once.
  const auto& opened = Application::shared().openedURLs();
  if (opened_printed_ > opened.size()) opened_printed_ = 0;
  for (; opened_printed_ < opened.size(); ++opened_printed_) out_ << "opened: " << opened[opened_printed_] << "\n";
  // What reached the phone itself: a number it dials (an address handed
  // over but refused, on a device without a phone, shows above only).
  const auto dialled = platform::Telephone::shared().dialled();
  if (dialled_printed_ > dialled.size()) dialled_printed_ = 0;
  for (; dialled_printed_ < dialled.size(); ++dialled_printed_) out_ << "phone: dialling " << dialled[dialled_printed_] << "\n";
  // Also when standard output is a pipe: the person (or the script) on the
  // other end reads each screen as soon as it is drawn.
  out_.flush();
}

void Console::refresh() {
  platform::RunLoop::main().runUntilIdle();
  if (pendingAnimationCount() > 0) return;  // draw the end state, not the way there
  std::string now = render();
  if (now == shown_) return;
  shown_ = std::move(now);
  out_ << shown_;
  out_.flush();
}

int Console::run(LineReader& in) {
  show();
  std::string line;
  for (;;) {
    LineReader::Read r = in.next(line);
    if (r == LineReader::Read::End) break;
    if (r == LineReader::Read::Idle) {
      refresh();
      continue;
    }
    if (echo_) out_ << "> " << line << "\n";
    if (!execute(line)) break;
  }
  return 0;
}

int Console::run(std::istream& in) {
  StreamLineReader reader(in);
  return run(reader);
}

}  // namespace app
