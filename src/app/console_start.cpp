// The console's own start: a key window with the application's start screen
// (or, until the shell gives one, a small screen that shows the console at
// work), driven from standard input.
#include <memory>
#include <mutex>

#include "app/console.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/table_view.h"
#include "platform/ui/window.h"

namespace app {

using namespace platform::ui;

namespace {
std::mutex g_mutex;
RootFactory g_factory;

// A detail screen: a label and a button that asks before it acts.
class DetailScreen : public ViewController, public AlertViewDelegate {
 public:
  explicit DetailScreen(std::string topic) : topic_(std::move(topic)) { setTitle(topic_); }
  void viewDidLoad() override {
    auto label = std::make_shared<Label>(Rect(15, 20, 290, 40));
    label->text = "This is " + topic_ + ".";
    view()->addSubview(label);
    status_ = std::make_shared<Label>(Rect(15, 70, 290, 40));
    view()->addSubview(status_);
    auto button = std::make_shared<Button>(ButtonType::System, Rect(15, 120, 290, 44));
    button->setTitle("Say hello");
    button->addTarget([this](Control&) {
      AlertView::make("Hello", "Say hello to " + topic_ + "?", this, "Cancel", {"OK"})->show();
    }, kTouchUpInside, this);
    view()->addSubview(button);
  }
  void alertViewClickedButtonAtIndex(AlertView&, int index) override {
    status_->text = index == 1 ? "Hello said." : "Nothing said.";
  }

 private:
  std::string topic_;
  std::shared_ptr<Label> status_;
};

class StartScreen : public ViewController, public TableViewDataSource, public TableViewDelegate {
 public:
  StartScreen() { setTitle("Tormi Office"); }
  void viewDidLoad() override {
    table_ = std::make_shared<TableView>(view()->bounds(), TableViewStyle::Plain);
    table_->setDataSource(this);
    table_->setDelegate(this);
    view()->addSubview(table_);
    table_->reloadData();
  }
  int tableViewNumberOfRowsInSection(TableView&, int) override { return static_cast<int>(topics_.size()); }
  TableViewCellPtr tableViewCellForRowAtIndexPath(TableView& t, IndexPath ip) override {
    auto cell = t.dequeueReusableCellWithIdentifier("topic");
    if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "topic");
    cell->textLabel().text = topics_[ip.row];
    cell->accessoryType = TableViewCellAccessoryType::DisclosureIndicator;
    return cell;
  }
  void tableViewDidSelectRowAtIndexPath(TableView& t, IndexPath ip) override {
    t.deselectRowAtIndexPath(ip, true);
    navigationController()->pushViewController(std::make_shared<DetailScreen>(topics_[ip.row]), true);
  }

 private:
  std::vector<std::string> topics_{"Messages", "Contacts", "Settings"};
  std::shared_ptr<TableView> table_;
};
}  // namespace

void setConsoleRootFactory(RootFactory factory) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_factory = std::move(factory);
}

int runConsole(std::istream& in, std::ostream& out) {
  RootFactory factory;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    factory = g_factory;
  }
  auto root = factory ? factory() : nullptr;
  if (!root) root = std::make_shared<NavigationController>(std::make_shared<StartScreen>());
  auto window = std::make_shared<Window>();
  window->setRootViewController(root);
  window->makeKeyAndVisible();
  Console console(*window, out);
  int status = console.run(in);
  ModalPanel::dismissAllWithoutCalls();
  window->setRootViewController(nullptr);
  return status;
}

}  // namespace app
