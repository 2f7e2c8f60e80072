#include "office/search_layer_view_controller.h"

#include "platform/ui/screen.h"

SearchLayerViewController::~SearchLayerViewController() {
  if (tableView) {
    tableView->setDataSource(nullptr);
    tableView->setDelegate(nullptr);
  }
}

std::shared_ptr<platform::ui::Button> SearchLayerViewController::addVeilAndResultsTable(const std::string& veilName,
                                                                                        double height) {
  std::weak_ptr<ViewController> weak = weak_from_this();
  auto veil = platform::ui::Button::buttonWithType(platform::ui::ButtonType::Custom);
  veil->setFrame(view()->bounds());
  veil->accessibilityLabel = veilName;
  veil->addTarget(
      [weak](platform::ui::Control&) {
        auto self = std::dynamic_pointer_cast<SearchLayerViewController>(weak.lock());
        if (self && self->touchViewEndEventBlock) self->touchViewEndEventBlock();
      },
      platform::ui::kTouchUpInside);
  view()->addSubview(veil);
  tableView = std::make_shared<platform::ui::TableView>(
      platform::ui::Rect(0, 0, platform::ui::Screen::bounds().width(), height), platform::ui::TableViewStyle::Plain);
  tableView->setDataSource(this);
  tableView->setDelegate(this);
  tableView->hidden = true;
  view()->addSubview(tableView);
  return veil;
}

void SearchLayerViewController::setSearchControllerHidden(bool hidden) {
  view()->hidden = hidden;
  if (hidden) return;
  view()->backgroundColor = platform::ui::Color::black(0.5);
  if (tableView) tableView->hidden = true;
}
