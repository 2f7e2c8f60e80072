/*
 * Shows a list of people, one row each with avatar and name, and hands the chosen name to the
 * chat's input. The opener fills dataArray and predelegate before the screen appears; the table
 * then asks this class for its rows, and each appearance reads the array again. A choice appends
 * the text first and then pops the screen, while cancel only pops it. Entries of dataArray must
 * not be null, since rows and choices dereference them unchecked.
 */
#include "Conv/choose_tip_view_controller.h"

#include "Conv/list/conversation_logo.h"
#include "Conv/chat_opener.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/text_view.h"
#include "store/records/emp.h"
#include "util/StringUtil.h"
#include "util/ui/UIAdapterUtil.h"

using namespace platform::ui;

namespace {
constexpr int kAvatarTag = 1;
constexpr int kNameTag = 2;
constexpr const char* kRowIdentifier = "choose_tip_cell";
}  // namespace

void chooseTipViewController::viewDidLoad() {
  setTitle("选择提醒的人");
  UIAdapterUtil::processController(*this);
  view()->backgroundColor = Color::rgb255(235, 240, 244);
  view()->opaque = true;
  UIAdapterUtil::setLeftButtonItemWithTitleAndTargetAndSelector(StringUtil::getLocalizableString("cancel"), *this,
                                                                [this] { backButtonPressed(); });
  // The view may not have its final size yet: the table follows it.
  const double height = view()->bounds().height() > 44 ? view()->bounds().height() - 44 : 460;
  // A view 480 high gives a table of 436; at 44 or less the fallback of 460 is used, so the table
  // never starts with a zero or negative height.
  personGroupTable_ = std::make_shared<TableView>(Rect(0, 0, 320, height), TableViewStyle::Plain);
  personGroupTable_->autoresizingMask = kFlexibleHeight;
  personGroupTable_->backgroundColor = Color::white();
  personGroupTable_->setDataSource(this);
  personGroupTable_->setDelegate(this);
  view()->addSubview(personGroupTable_);
}

void chooseTipViewController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  personGroupTable_->reloadData();
}

void chooseTipViewController::backButtonPressed() {
  if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}

int chooseTipViewController::tableViewNumberOfRowsInSection(TableView&, int) {
  return static_cast<int>(dataArray.size());
}

TableViewCellPtr chooseTipViewController::tableViewCellForRowAtIndexPath(TableView& table, IndexPath ip) {
  // A reused cell already has its avatar and label, so they are built only for a new cell and
  // found again by their tags below. Building them each time would stack views.
  TableViewCellPtr cell = table.dequeueReusableCellWithIdentifier(kRowIdentifier);
  if (!cell) {
    cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, kRowIdentifier);
    cell->backgroundColor = Color::clear();
    cell->selectionStyle = TableViewCellSelectionStyle::Gray;
    // The list avatar with its presence badges, at its own size.
    auto avatar = ConversationLogo::getUserLogoView();
    const Rect own = avatar->frame();
    avatar->setFrame(Rect(10, 7.5, own.width(), own.height()));
    avatar->tag = kAvatarTag;
    // The avatar takes no touches of its own, so a tap on it still chooses the row.
    avatar->userInteractionEnabled = false;
    cell->contentView().addSubview(avatar);
    auto name = std::make_shared<Label>(Rect(68, 15, 242 * 0.65, 20));
    name->tag = kNameTag;
    name->font = Font::boldSystemFont(16);
    name->textColor = Color::black();
    name->backgroundColor = Color::clear();
    cell->contentView().addSubview(name);
  }
  // The table has to get a cell even for a row outside the array, so the cell goes back without
  // being filled.
  if (ip.row < 0 || ip.row >= static_cast<int>(dataArray.size())) return cell;
  const Emp& emp = *dataArray[ip.row];
  if (auto* avatar = dynamic_cast<ImageView*>(cell->contentView().viewWithTag(kAvatarTag))) {
    ConversationLogo::setUserLogoViewAndEmp(*avatar, emp);
  }
  if (auto* name = dynamic_cast<Label*>(cell->contentView().viewWithTag(kNameTag))) name->text = emp.emp_name();
  return cell;
}

void chooseTipViewController::tableViewDidSelectRowAtIndexPath(TableView&, IndexPath ip) {
  if (ip.row < 0 || ip.row >= static_cast<int>(dataArray.size())) return;
  // The trailing space separates the name from what is typed next. Without a predelegate the
  // screen still goes back, and no text is added.
  if (predelegate) predelegate->appendToInput(dataArray[ip.row]->emp_name() + " ");
  if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}
