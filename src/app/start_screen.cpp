/*
 * Builds the console's own start screen: a navigation stack whose root is a table of three topics.
 * Choosing a row pushes a topic screen made from that row's text. There, two buttons report their
 * outcome in one shared status label: a greeting that asks through an alert, and a server check.
 */
#include "app/start_screen.h"

#include <string>
#include <vector>

#include "platform/ui/alert_view.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/table_view.h"
#include "util/StringUtil.h"
#include "util/ui/BaseViewController.h"
#include "util/ui/PSBackButtonUtil.h"
#include "util/ui/UIAdapterUtil.h"
#include "util/ui/UserTipsUtil.h"
#include "util/ui/screen_services.h"

namespace app {

using namespace platform::ui;

namespace {

// The IM text of the key with its one "%@" filled in.
std::string localizedWith(const std::string& key, const std::string& value) {
  return StringUtil::fillFormat(util::ui::localized(key), {value});
}

// One part of the application: what it is, a greeting that asks first, and
// the check that the server can be reached.
class TopicScreen : public ViewController {
 public:
  // The topic is both the screen's title and the value filled into its texts. setTitle reads
  // topic_, not the parameter, which has been moved from by then.
  explicit TopicScreen(std::string topic) : topic_(std::move(topic)) { setTitle(topic_); }

  void viewDidLoad() override {
    UIAdapterUtil::setBackGroundColorOfController(*this);
    // The button is kept because viewWillAppear dereferences back_, so viewDidLoad has to run
    // before the screen appears.
    back_ = UIAdapterUtil::setLeftButtonItemWithTitleAndTargetAndSelector("", *this, [this] {
      if (navigationController()) navigationController()->popViewControllerAnimated(true);
    });
    auto label = std::make_shared<Label>(Rect(15, 20, 290, 40));
    label->text = localizedWith("console_this_is", topic_);
    view()->addSubview(label);
    status_ = std::make_shared<Label>(Rect(15, 70, 290, 40));
    view()->addSubview(status_);
    addButton(util::ui::localized("console_say_hello"), 120, [this] {
      auto alert = AlertView::make(util::ui::appName(), localizedWith("console_say_hello_to", topic_), nullptr,
                                   util::ui::localized("cancel"), {util::ui::localized("confirm")});
      // The screen may have gone when the alert is answered.
      std::weak_ptr<Label> status = status_;
      // The completion holds only the weak label and not `this`, so answering the alert late does
      // not touch a screen that is gone. Index 1 counts as the confirmation; any other index
      // reports that nothing was said.
      alert->completion = [status](int index) {
        if (auto s = status.lock()) {
          s->text = util::ui::localized(index == 1 ? "console_hello_said" : "console_nothing_said");
        }
      };
      alert->show();
    });
    addButton(util::ui::localized("console_check_connection"), 174, [this] {
      // Only a successful check writes the status; otherwise the label keeps its earlier text.
      if (UserTipsUtil::checkNetworkAndUserstatus()) status_->text = util::ui::localized("console_connected");
    });
  }
  // Runs at each appearance, so the count is brought up to date when the user comes back to this
  // screen.
  void viewWillAppear(bool) override {
    // The back button tells how many messages wait in all conversations.
    PSBackButtonUtil::showNoReadNumAndButton(0, *back_);
  }

 private:
  // The buttons are 44 high, and the caller chooses y: the one at 120 ends at 164, which leaves a
  // gap of 10 before the one at 174.
  void addButton(const std::string& title, double y, std::function<void()> action) {
    auto button = std::make_shared<Button>(ButtonType::System, Rect(15, y, 290, 44));
    button->setTitle(title);
    // The action is moved into the handler, so the button owns it after addButton has returned.
    button->addTarget([action = std::move(action)](Control&) { action(); }, kTouchUpInside, this);
    view()->addSubview(button);
  }

  std::string topic_;
  std::shared_ptr<Button> back_;
  std::shared_ptr<Label> status_;
};

class StartScreen : public BaseViewController, public TableViewDataSource, public TableViewDelegate {
 public:
  StartScreen() { setTitle(util::ui::appName()); }
  void viewDidLoad() override {
    UIAdapterUtil::setBackGroundColorOfController(*this);
    table_ = std::make_shared<TableView>(view()->bounds(), TableViewStyle::Plain);
    // The table calls back into this object for its rows, so both links are set before reloadData
    // asks for them.
    table_->setDataSource(this);
    table_->setDelegate(this);
    UIAdapterUtil::setExtraCellLineHidden(*table_);
    view()->addSubview(table_);
    table_->reloadData();
  }
  int tableViewNumberOfRowsInSection(TableView&, int) override { return static_cast<int>(topics_.size()); }
  TableViewCellPtr tableViewCellForRowAtIndexPath(TableView& t, IndexPath ip) override {
    auto cell = t.dequeueReusableCellWithIdentifier("topic");
    if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "topic");
    // A reused cell still carries the row it showed before, so the text and the accessory are set
    // for new and reused cells alike.
    cell->textLabel().text = topics_[ip.row];
    cell->accessoryType = TableViewCellAccessoryType::DisclosureIndicator;
    return cell;
  }
  void tableViewDidSelectRowAtIndexPath(TableView& t, IndexPath ip) override {
    t.deselectRowAtIndexPath(ip, true);
    // Needs an enclosing navigation controller, which is not checked here; makeStartScreen
    // provides it.
    navigationController()->pushViewController(std::make_shared<TopicScreen>(topics_[ip.row]), true);
  }

 private:
  // The texts are looked up once, when the screen is constructed, so a later change of language
  // does not reach a screen that already exists. Their order is the order of the rows.
  std::vector<std::string> topics_{util::ui::localized("console_topic_messages"),
                                   util::ui::localized("console_topic_contacts"),
                                   util::ui::localized("console_topic_settings")};
  std::shared_ptr<TableView> table_;
};

}  // namespace

std::shared_ptr<ViewController> makeStartScreen() {
  return std::make_shared<NavigationController>(std::make_shared<StartScreen>());
}

}  // namespace app
