// The console front end: the application's window drawn as text after
// every change, and commands that act on it as a person's finger would.
// What a person can see is drawn in rows by its place on the screen (the
// navigation title and bar buttons first, then the screen top to bottom,
// each row left to right, a row that sits on the right printed on the
// right), with what cannot be seen (outside the window, a clipping view or
// a scroll view's bounds) left out; every control that can be used gets a
// number, also inside table rows and bars. Then the window's overlays, the
// tabs, any alert, menu or loading indicator. A person in a terminal and a
// test script drive it the same way, through standard input; `snap
// FILE.png` writes a picture of the screen.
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

class ZRTabBarController;

namespace app {

// The portal tab container holding a screen (nullptr when none does).
ZRTabBarController* zrTabBarControllerOf(platform::ui::ViewController* vc);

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

  static std::string help();

  // A command a screen library adds (opening the screens that no tab shows
  // yet): `run` gets the screen in front (may be null) and the argument
  // and answers whether it could. The usage line goes into the help.
  using ScreenCommand = std::function<bool(platform::ui::ViewController* front, const std::string& arg)>;
  static void addCommand(const std::string& name, const std::string& usage, ScreenCommand run);

  // Off: a command read is not printed back (a terminal shows what the
  // person typed already).
  void setEchoCommands(bool on) { echo_ = on; }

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
    bool left = false;          // a bar item on the left (the back position)
    platform::ui::Rect visible;  // where a person sees it, in the window
  };
  // A run of text, numbered when it names an element (an index into
  // pending_).
  struct Segment {
    std::string text;
    int element = -1;
  };
  // What one view shows, where it shows.
  struct Piece {
    platform::ui::Rect at;
    std::vector<Segment> segments;
    int order = 0;  // when it was drawn: what is drawn later lies on top
  };
  // An opaque view, which hides what was drawn before it beneath it.
  struct Cover {
    platform::ui::Rect at;
    int order = 0;
  };

  // console_render.cpp
  void walk(platform::ui::View& v, platform::ui::Rect clip, std::vector<Piece>& out);
  void walkTable(platform::ui::TableView& t, platform::ui::Rect clip, std::vector<Piece>& out);
  void walkToolbar(platform::ui::View& bar, platform::ui::Rect at, std::vector<Piece>& out);
  Piece describeCell(platform::ui::TableView& t, platform::ui::IndexPath ip, platform::ui::Rect clip);
  std::vector<std::string> layOut(std::vector<Piece> pieces);
  std::string segmentText(const Segment& s);
  std::string piecesText(std::vector<Piece> pieces, const std::string& separator, bool numbered);
  void renderHeader(std::vector<std::string>& lines);
  void renderFooter(std::vector<std::string>& lines);
  int add(Element e);

  // console.cpp
  Element* find(const std::string& ref);
  bool tap(Element& e);
  bool longPress(Element& e);
  bool drag(Element& e, const std::string& direction, double points);
  void snap(const std::string& file);
  // Draws a pattern ("1 2 5 8") on the gesture-lock view of the screen.
  bool drawPattern(const std::string& arg);
  platform::ui::Point aimAt(const Element& e) const;
  platform::ui::ViewController* front() const;
  void show();

  platform::ui::Window& window_;
  std::ostream& out_;
  std::vector<Element> pending_;   // found while drawing, numbered as printed
  std::vector<int> numbers_;       // by pending_ index: 0 until printed
  std::vector<Element> elements_;  // by number - 1
  bool overlay_ = false;           // drawing the window's overlays
  int order_ = 0;                  // views drawn so far
  std::vector<Cover> covers_;
  // Whether the keyboard showed at the last settle.
  bool keyboard_shown_ = false;
  bool echo_ = true;
  std::string shown_;  // the screen as last drawn
  size_t opened_printed_ = 0;  // the addresses of the opened-address log printed so far
  size_t dialled_printed_ = 0;  // the numbers of the phone's record printed so far
};

// The screen the console opens: the application's start screen. Until one
// is installed (the portal shell installs its own) the console opens
// makeStartScreen().
using RootFactory = std::function<std::shared_ptr<platform::ui::ViewController>()>;
void setConsoleRootFactory(RootFactory factory);
bool hasConsoleRootFactory();

// The --console mode: a key window with the start screen, driven from `in`;
// commands are printed back unless `echo` is off.
int runConsole(LineReader& in, std::ostream& out, bool echo = true);

}  // namespace app
