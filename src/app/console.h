// The console front end: the application's window drawn as text (the
// navigation title and bar buttons, the labels, buttons, fields and table
// rows on screen with their numbers, the tabs, any alert, menu or loading
// indicator) after every change, and commands that tap, type, go back, pick
// a tab, scroll, answer an alert, long-press or take a picture (snap). A person in a terminal and a
// test script drive it the same way, through standard input.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "app/line_reader.h"
#include "platform/ui/geometry.h"

namespace platform::ui {
class BarButtonItem;
class TableView;
class View;
class ViewController;
class Window;
}  // namespace platform::ui

namespace app {

class Console {
 public:
  Console(platform::ui::Window& window, std::ostream& out);

  // The screen as text; numbers the elements that commands name.
  std::string render();
  // Runs one command; false for "quit". Unknown commands print a hint.
  bool execute(const std::string& line);
  // Draws the screen, then runs commands from `in` until its end or "quit",
  // drawing the screen after each, and again whenever it changed on its own
  // (a timer, an answer) while no command was waiting. Answers the exit
  // status.
  int run(LineReader& in);
  int run(std::istream& in);
  // Serves what is due on the main loop and draws the screen if it changed
  // since it was last drawn.
  void refresh();
  // Lets the main loop finish what the last command started (animations,
  // delayed calls that are due).
  void settle();

  static const char* help();

 private:
  enum class Kind { BarItem, Button, Field, TextArea, Switch, Row, Tappable, Tab };
  struct Element {
    Kind kind;
    std::weak_ptr<platform::ui::View> view;
    std::shared_ptr<platform::ui::BarButtonItem> item;
    platform::ui::TableView* table = nullptr;
    platform::ui::IndexPath row;
    int tab = -1;
    std::string text;
    bool left = false;  // a bar item on the left (the back position)
  };

  void walk(platform::ui::View& v, std::vector<std::string>& lines, int depth);
  void renderTable(platform::ui::TableView& t, std::vector<std::string>& lines);
  int add(Element e);
  Element* find(const std::string& ref);
  bool tap(Element& e);
  bool longPress(Element& e);
  void snap(const std::string& file);
  // Draws a pattern ("1 2 5 8") on the gesture-lock view of the screen.
  bool drawPattern(const std::string& arg);
  platform::ui::ViewController* front() const;

  platform::ui::Window& window_;
  std::ostream& out_;
  std::vector<Element> elements_;
  std::string shown_;  // the screen as last drawn
};

// The screen the console opens: the application's start screen. Until one
// is installed (the portal shell installs its own) the console opens
// makeStartScreen().
using RootFactory = std::function<std::shared_ptr<platform::ui::ViewController>()>;
void setConsoleRootFactory(RootFactory factory);
bool hasConsoleRootFactory();

// The --console mode: a key window with the start screen, driven from `in`.
int runConsole(LineReader& in, std::ostream& out);

}  // namespace app
