/*
 * Lists the prepared contact as a column of labels, built once when the view loads, and offers two
 * bar buttons that end the screen. The fields are read only, and saving hands over the contact
 * just as it was given to the constructor.
 */
#include "platform/ui/new_person_view_controller.h"

#include "platform/ui/bar_button_item.h"
#include "platform/ui/label.h"

namespace platform::ui {

void NewPersonViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  setTitle("新联系人");
  view()->backgroundColor = Color::white();
  navigationItem().leftBarButtonItems = {
      BarButtonItem::withTitle("取消", BarButtonItemStyle::Plain, [this](BarButtonItem&) { cancel(); })};
  navigationItem().rightBarButtonItems = {
      BarButtonItem::withTitle("完成", BarButtonItemStyle::Done, [this](BarButtonItem&) { done(); })};
  std::vector<std::string> lines;
  // Family name first with no space between, the Chinese order.
  const std::string name = person_.lastName + person_.firstName;
  if (!name.empty()) lines.push_back(name);
  for (const std::string* s : {&person_.jobTitle, &person_.department, &person_.organization})
    if (!s->empty()) lines.push_back(*s);
  for (const auto& [label, value] : person_.phones) lines.push_back(label + " " + value);
  for (const auto& [label, value] : person_.emails) lines.push_back(label + " " + value);
  // Rows are 30 high with a gap of 6, so they start at 20, 56, 92 and so on.
  double y = 20;
  for (const std::string& line : lines) {
    auto label = std::make_shared<Label>(Rect(20, y, view()->bounds().width() - 40, 30));
    label->text = line;
    label->font = Font::systemFont(16);
    view()->addSubview(label);
    y += 36;
  }
}

void NewPersonViewController::done() {
  ContactsStore::shared().addContact(person_);
  // Stored before the delegate hears of it. The pointer is to this screen's own member, so a
  // delegate that needs the contact after the screen is gone must copy it.
  if (newPersonViewDelegate) newPersonViewDelegate->newPersonViewControllerDidCompleteWithNewPerson(*this, &person_);
}

void NewPersonViewController::cancel() {
  if (newPersonViewDelegate) newPersonViewDelegate->newPersonViewControllerDidCompleteWithNewPerson(*this, nullptr);
}

}  // namespace platform::ui
