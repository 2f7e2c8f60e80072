#include "app/console.h"

#include <algorithm>
#include <chrono>
#include <istream>
#include <ostream>
#include <sstream>

#include "platform/run_loop.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/label.h"
#include "platform/ui/menu_controller.h"
#include "platform/ui/navigation_controller.h"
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

namespace {
constexpr const char* kRule = "----------------------------------------";

std::string oneLine(std::string s) {
  std::replace(s.begin(), s.end(), '\n', ' ');
  return s;
}

bool hasTapGesture(const View& v) {
  for (auto& g : v.gestureRecognizers()) {
    if (g->enabled && (dynamic_cast<TapGestureRecognizer*>(g.get()) ||
                       dynamic_cast<LongPressGestureRecognizer*>(g.get()))) {
      return true;
    }
  }
  return false;
}

// The texts of the labels inside a view (a cell's content).
void collectTexts(const View& v, std::vector<std::string>& out) {
  if (v.hidden || v.alpha < 0.01) return;
  if (auto* l = dynamic_cast<const Label*>(&v); l && !l->text.empty()) out.push_back(oneLine(l->text));
  if (auto* b = dynamic_cast<const Button*>(&v)) {
    if (!b->currentTitle().empty()) out.push_back("(" + b->currentTitle() + ")");
    return;
  }
  for (auto& s : v.subviews()) collectTexts(*s, out);
}

std::string join(const std::vector<std::string>& parts, const std::string& sep) {
  std::string out;
  for (const auto& p : parts) {
    if (p.empty()) continue;
    if (!out.empty()) out += sep;
    out += p;
  }
  return out;
}
}  // namespace

Console::Console(Window& window, std::ostream& out) : window_(window), out_(out) {}

const char* Console::help() {
  return "commands: tap N | tap TEXT | longpress N | type TEXT | clear | return | back | tab N |\n"
         "          scroll up|down [POINTS] | swipe N | delete | answer N | menu N | wait SECONDS |\n"
         "          draw N N N ... (a pattern over the nodes 0-8) | show | snap FILE.png |\n"
         "          help | quit";
}

int Console::add(Element e) {
  elements_.push_back(std::move(e));
  return static_cast<int>(elements_.size());
}

ViewController* Console::front() const { return window_.topViewController(); }

void Console::renderTable(TableView& t, std::vector<std::string>& lines) {
  if (auto h = t.tableHeaderView()) walk(*h, lines, 1);
  int lastSection = -1;
  for (const IndexPath& ip : t.indexPathsForVisibleRows()) {
    if (ip.section != lastSection) {
      lastSection = ip.section;
      if (auto hv = t.headerViewForSection(ip.section)) {
        std::vector<std::string> texts;
        collectTexts(*hv, texts);
        if (!texts.empty()) lines.push_back("  == " + join(texts, " ") + " ==");
      }
    }
    auto cell = t.cellForRowAtIndexPath(ip);
    if (!cell) continue;
    std::vector<std::string> texts;
    collectTexts(cell->contentView(), texts);
    std::string text = join(texts, " | ");
    if (cell->accessoryType == TableViewCellAccessoryType::DisclosureIndicator) text += " >";
    if (cell->accessoryType == TableViewCellAccessoryType::Checkmark) text += " ✓";
    if (cell->isSelected()) text = "*" + text;
    if (t.deleteConfirmationIndexPath() == ip) text += "   [" + t.deleteConfirmationTitle() + "]";
    Element e{Kind::Row, cell, nullptr, &t, ip, -1, text};
    int n = add(e);
    lines.push_back("[" + std::to_string(n) + "] " + text);
  }
  if (auto f = t.tableFooterView()) walk(*f, lines, 1);
}

void Console::walk(View& v, std::vector<std::string>& lines, int depth) {
  if (v.hidden || v.alpha < 0.01) return;
  auto self = v.weak_from_this();
  if (auto* t = dynamic_cast<TableView*>(&v)) {
    renderTable(*t, lines);
    return;
  }
  if (auto* b = dynamic_cast<Button*>(&v)) {
    std::string title = b->currentTitle();
    if (title.empty()) {
      auto img = b->currentImage() ? b->currentImage() : b->currentBackgroundImage();
      title = !b->accessibilityLabel.empty() ? b->accessibilityLabel
                                              : (img && !img->name.empty() ? "[" + img->name + "]" : "button");
    }
    if (!b->enabled()) title += " (disabled)";
    int n = add(Element{Kind::Button, self, nullptr, nullptr, {}, -1, title});
    lines.push_back("[" + std::to_string(n) + "] (" + title + ")");
    return;
  }
  if (auto* f = dynamic_cast<TextField*>(&v)) {
    std::string shown = f->text().empty() ? f->placeholder + "_"
                                          : (f->secureTextEntry ? std::string(f->text().size(), '*') : f->text());
    if (f->isFirstResponder()) shown += " <typing>";
    int n = add(Element{Kind::Field, self, nullptr, nullptr, {}, -1, f->placeholder});
    lines.push_back("[" + std::to_string(n) + "] [" + shown + "]");
    return;
  }
  if (auto* tv = dynamic_cast<TextView*>(&v)) {
    std::string shown = oneLine(tv->text());
    if (tv->isFirstResponder()) shown += " <typing>";
    int n = add(Element{Kind::TextArea, self, nullptr, nullptr, {}, -1, ""});
    lines.push_back("[" + std::to_string(n) + "] {" + shown + "}");
    return;
  }
  if (auto* s = dynamic_cast<Switch*>(&v)) {
    int n = add(Element{Kind::Switch, self, nullptr, nullptr, {}, -1, ""});
    lines.push_back("[" + std::to_string(n) + "] <" + (s->isOn() ? "on" : "off") + ">");
    return;
  }
  if (auto* w = dynamic_cast<WebView*>(&v)) {
    lines.push_back("web: " + w->pageTitle() + (w->isLoading() ? " (loading)" : ""));
    std::istringstream text(w->pageText());
    for (std::string line; std::getline(text, line);) {
      if (line.find_first_not_of(" \t\r") != std::string::npos) lines.push_back("  " + line);
    }
    return;
  }
  if (dynamic_cast<shell::GestureLockView*>(&v)) {
    lines.push_back(std::string("[pattern: nodes 0 1 2 / 3 4 5 / 6 7 8") +
                    (v.userInteractionEnabled ? ", draw N N N ...]" : ", locked]"));
    // The nodes are the view itself; its subviews (if any) are its drawing.
  } else if (hasTapGesture(v)) {
    std::vector<std::string> texts;
    collectTexts(v, texts);
    std::string text = texts.empty() ? (v.accessibilityLabel.empty() ? "view" : v.accessibilityLabel) : join(texts, " ");
    int n = add(Element{Kind::Tappable, self, nullptr, nullptr, {}, -1, text});
    lines.push_back("[" + std::to_string(n) + "] <" + text + ">");
    return;
  }
  if (auto* a = dynamic_cast<ActivityIndicatorView*>(&v); a && a->isAnimating()) lines.push_back("(working...)");
  if (auto* l = dynamic_cast<Label*>(&v); l && !l->text.empty()) {
    std::istringstream text(l->visibleText());
    for (std::string line; std::getline(text, line);) lines.push_back(line);
  }
  for (auto& sub : std::vector<std::shared_ptr<View>>(v.subviews())) walk(*sub, lines, depth + 1);
}

std::string Console::render() {
  window_.layoutIfNeeded();
  elements_.clear();
  std::vector<std::string> lines;
  ViewController* top = front();
  NavigationController* nav = top ? top->navigationController() : nullptr;
  if (nav && !nav->isNavigationBarHidden()) {
    NavigationItem& item = top->navigationItem();
    std::string title = item.title.empty() ? top->title() : item.title;
    if (item.titleView) {
      std::vector<std::string> texts;
      collectTexts(*item.titleView, texts);
      if (!texts.empty()) title = join(texts, " ");
    }
    lines.push_back("==== " + title + " ====");
    std::vector<std::string> bar;
    std::string back = nav->backButtonTitle();
    if (!back.empty()) {
      int n = add(Element{Kind::BarItem, {}, nullptr, nullptr, {}, -1, "<", true});
      bar.push_back("[" + std::to_string(n) + "] < " + back);
    }
    for (auto* items : {&item.leftBarButtonItems, &item.rightBarButtonItems}) {
      for (auto& i : *items) {
        if (i->isSpace()) continue;
        int n = add(Element{Kind::BarItem, {}, i, nullptr, {}, -1, i->displayTitle(), items == &item.leftBarButtonItems});
        bar.push_back("[" + std::to_string(n) + "] " + i->displayTitle());
      }
    }
    if (!bar.empty()) lines.push_back(join(bar, "   "));
    lines.push_back(kRule);
  } else if (top && !top->title().empty()) {
    lines.push_back("==== " + top->title() + " ====");
    lines.push_back(kRule);
  }
  if (top) walk(*top->view(), lines, 0);
  // Overlays the window holds outside the screens (the loading indicator).
  for (auto& sub : std::vector<std::shared_ptr<View>>(window_.subviews())) {
    bool isScreen = false;
    for (ViewController* vc = window_.rootViewController(); vc; vc = vc->presentedViewController()) {
      if (vc->isViewLoaded() && vc->view() == sub) isScreen = true;
    }
    if (isScreen || sub->hidden || sub->alpha < 0.01) continue;
    std::vector<std::string> overlay;
    walk(*sub, overlay, 0);
    if (!overlay.empty()) lines.push_back("~~ " + join(overlay, " / ") + " ~~");
  }
  // The tab bar of the screen's tab controller.
  if (auto* tabs = top ? top->tabBarController() : nullptr; tabs && !tabs->isTabBarHidden()) {
    lines.push_back(kRule);
    std::vector<std::string> items;
    for (size_t i = 0; i < tabs->viewControllers().size(); ++i) {
      ViewController* tab = tabs->viewControllers()[i].get();
      TabBarItem& item = tab->tabBarItem();
      std::string title = item.title;
      // A navigation stack without its own item shows its root screen's.
      auto* stack = dynamic_cast<NavigationController*>(tab);
      if (title.empty() && stack && !stack->viewControllers().empty()) {
        title = stack->viewControllers().front()->tabBarItem().title;
      }
      std::string t = "{tab " + std::to_string(i + 1) + "} " + title;
      if (!item.badgeValue.empty()) t += " (" + item.badgeValue + ")";
      if (static_cast<int>(i) == tabs->selectedIndex()) t = "*" + t;
      items.push_back(t);
    }
    lines.push_back(join(items, "  "));
  }
  if (auto panel = ModalPanel::frontPanel()) {
    lines.push_back(panel->isActionSheet() ? "!! SHEET: " + panel->title : "!! ALERT: " + panel->title);
    if (!panel->message.empty()) lines.push_back("!! " + oneLine(panel->message));
    if (auto* alert = dynamic_cast<AlertView*>(panel.get())) {
      for (int i = 0; TextField* f = alert->textFieldAtIndex(i); ++i) {
        std::string shown = f->secureTextEntry ? std::string(f->text().size(), '*') : f->text();
        lines.push_back("!! [" + (shown.empty() ? f->placeholder + "_" : shown) + "]");
      }
    }
    std::vector<std::string> buttons;
    for (int i = 0; i < panel->numberOfButtons(); ++i) {
      buttons.push_back("{answer " + std::to_string(i) + "} " + panel->buttonTitleAtIndex(i));
    }
    lines.push_back("!! " + join(buttons, "  "));
  }
  auto& menu = MenuController::shared();
  if (menu.isMenuVisible()) {
    std::vector<std::string> items;
    for (size_t i = 0; i < menu.menuItems.size(); ++i) {
      items.push_back("{menu " + std::to_string(i) + "} " + menu.menuItems[i].title);
    }
    lines.push_back("## MENU: " + join(items, "  "));
  }
  if (Application::shared().isIgnoringInteractionEvents()) lines.push_back("(touches blocked)");
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

Console::Element* Console::find(const std::string& ref) {
  if (!ref.empty() && std::all_of(ref.begin(), ref.end(), ::isdigit)) {
    size_t n = std::stoul(ref);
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
  if (Application::shared().isIgnoringInteractionEvents() || ModalPanel::frontPanel()) return false;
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
      } else {
        e.table->tapRowAtIndexPath(e.row);
      }
      return true;
    default:
      break;
  }
  auto v = e.view.lock();
  if (!v) return false;
  if (auto* f = dynamic_cast<TextField*>(v.get())) return f->becomeFirstResponder();
  if (auto* tv = dynamic_cast<TextView*>(v.get())) return tv->becomeFirstResponder();
  Point centre = v->convertPointToView(Point{v->bounds().midX(), v->bounds().midY()}, nullptr);
  if (window_.hitTest(centre) && window_.hitTest(centre)->isDescendantOfView(v.get())) return window_.tap(centre);
  // Covered or outside the window: tap the control itself.
  if (auto* c = dynamic_cast<Control*>(v.get())) {
    c->simulateTap();
    return true;
  }
  return false;
}

bool Console::longPress(Element& e) {
  if (e.kind == Kind::Row) {
    auto cell = e.table->cellForRowAtIndexPath(e.row);
    if (!cell) return false;
    Point c = cell->convertPointToView(Point{cell->bounds().midX(), cell->bounds().midY()}, nullptr);
    return window_.longPress(c);
  }
  auto v = e.view.lock();
  if (!v) return false;
  return window_.longPress(v->convertPointToView(Point{v->bounds().midX(), v->bounds().midY()}, nullptr));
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
    return true;
  }
  if (cmd == "snap") {
    snap(arg);
    return true;
  }
  if (cmd == "show") {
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
      ok = cmd == "type" ? f->insertText(arg) : cmd == "clear" ? f->clearText() : f->pressReturn();
    } else if (auto* tv = dynamic_cast<TextView*>(focus)) {
      ok = cmd == "type" ? tv->insertText(arg) : cmd == "return" ? tv->insertText("\n") : tv->replaceRange({0, platform::ui::utf16Length(tv->text())}, "");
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
    ok = tabs && !arg.empty() && std::all_of(arg.begin(), arg.end(), ::isdigit) &&
         tabs->selectTabAtIndex(std::stoi(arg) - 1);
  } else if (cmd == "scroll") {
    std::istringstream a(arg);
    std::string dir;
    double points = 0;
    a >> dir >> points;
    ok = false;
    for (auto& e : elements_) {
      if (e.kind == Kind::Row && (dir == "up" || dir == "down")) {
        double d = points > 0 ? points : e.table->bounds().height() * 0.8;
        e.table->scrollBy(0, dir == "down" ? d : -d);
        ok = true;
        break;
      }
    }
  } else if (cmd == "answer") {
    auto panel = ModalPanel::frontPanel();
    ok = panel && !arg.empty() && std::all_of(arg.begin(), arg.end(), ::isdigit) &&
         panel->tapButtonAtIndex(std::stoi(arg));
  } else if (cmd == "menu") {
    ok = !arg.empty() && std::all_of(arg.begin(), arg.end(), ::isdigit) &&
         MenuController::shared().tapItemAtIndex(std::stoi(arg));
  } else if (cmd == "wait") {
    double seconds = arg.empty() ? 1 : std::atof(arg.c_str());
    platform::RunLoop::main().runFor(std::chrono::duration_cast<platform::Clock::Duration>(
        std::chrono::duration<double>(std::clamp(seconds, 0.0, 60.0))));
  } else {
    out_ << "? unknown command: " << cmd << "\n" << help() << "\n";
    return true;
  }
  if (!ok) out_ << "? could not " << line << "\n";
  settle();
  shown_ = render();
  out_ << shown_;
  out_.flush();
  return true;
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
  settle();
  shown_ = render();
  out_ << shown_;
  out_.flush();
  std::string line;
  for (;;) {
    LineReader::Read r = in.next(line);
    if (r == LineReader::Read::End) break;
    if (r == LineReader::Read::Idle) {
      refresh();
      continue;
    }
    out_ << "> " << line << "\n";
    if (!execute(line)) break;
  }
  return 0;
}

int Console::run(std::istream& in) {
  StreamLineReader reader(in);
  return run(reader);
}

}  // namespace app
