#include "office/tasks/selected_person_cell.h"

#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/screen.h"

namespace {
using platform::ui::Color;
using platform::ui::Rect;
constexpr double kPersonGridTop = 35;
}  // namespace

MyGridView::MyGridView(Rect frame) : platform::ui::View(frame) {
  addButton = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::Custom, Rect(5, 5, 70, 70));
  addButton->setTitle("+");
  addButton->setTitleColor(Color::rgb255(160, 165, 174));
  addButton->borderColor = Color::rgb255(206, 214, 223);
  addButton->borderWidth = 1;
  addButton->cornerRadius = 4;
  addButton->addTarget(
      [this](platform::ui::Control&) {
        if (addAction) addAction();
      },
      platform::ui::kTouchUpInside, this);
  addSubview(addButton);
}

void MyGridView::setGridType(unsigned role) {
  gridType = role;
  const char* names[] = {"", "添加责任人", "添加关注人", "添加审批人"};
  addButton->accessibilityLabel = role <= 3 ? names[role] : "添加";
}

void MyGridView::setNames(const std::vector<std::string>& names) {
  names_ = names;
  for (auto& t : tiles_) t->removeFromSuperview();
  tiles_.clear();
  deleteBadges.clear();
  for (size_t i = 0; i < names_.size(); ++i) {
    const double x = 5 + kItemPoints * static_cast<double>(i % kColumns);
    const double y = 5 + kItemPoints * static_cast<double>(i / kColumns);
    auto tile = std::make_shared<platform::ui::View>(Rect(x, y, kItemPoints - 10, kItemPoints - 10));
    auto icon = std::make_shared<platform::ui::ImageView>(Rect(15, 4, 40, 40));
    icon->image = platform::ui::Image::pictureNamed("member_placeholderImage");
    icon->accessibilityLabel = "头像";
    tile->addSubview(icon);
    auto name = std::make_shared<platform::ui::Label>(Rect(0, 48, kItemPoints - 10, 18));
    name->text = names_[i];
    name->font = platform::ui::Font::systemFont(12);
    name->textAlignment = platform::ui::TextAlignment::Center;
    tile->addSubview(name);
    auto badge = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::Custom, Rect(50, 0, 20, 20));
    badge->setTitle("×");
    badge->setTitleColor(Color::white());
    badge->backgroundColor = Color::rgb255(230, 30, 30);
    badge->cornerRadius = 10;
    badge->accessibilityLabel = "删除 " + names_[i];
    badge->addTarget(
        [this, i](platform::ui::Control&) {
          if (onDelete) onDelete(i);
        },
        platform::ui::kTouchUpInside, this);
    tile->addSubview(badge);
    deleteBadges.push_back(badge);
    addSubview(tile);
    tiles_.push_back(tile);
  }
}

void MyGridView::setGridItems(const std::vector<std::string>& names, bool editable) {
  setNames(names);
  for (auto& badge : deleteBadges) badge->hidden = !editable;
  const size_t n = names.size();
  addButton->setFrame(Rect(5 + kItemPoints * static_cast<double>(n % kColumns),
                           5 + kItemPoints * static_cast<double>(n / kColumns), 70, 70));
  // The approver's grid holds one person.
  addButton->hidden = !editable || (gridType == office::kRoleApprover && n > 0);
  addButton->removeFromSuperview();
  addSubview(addButton);
}

SelectedPersonCell::SelectedPersonCell(const std::string& title, unsigned role, bool isDetail)
    : platform::ui::TableViewCell(platform::ui::TableViewCellStyle::Default, "SelectedPersonCell"),
      type(role),
      isDetailTaskCell(isDetail) {
  selectionStyle = platform::ui::TableViewCellSelectionStyle::None;
  titleLabel = std::make_shared<platform::ui::Label>(Rect(10, 10, 200, 20));
  titleLabel->text = title;
  titleLabel->font = platform::ui::Font::systemFont(18);
  titleLabel->textColor = Color::rgb255(100, 108, 124);
  contentView().addSubview(titleLabel);
}

double SelectedPersonCell::cellHeightFormDataIsDetail(size_t count, bool isDetail) {
  if (count == 0) return 120;
  return 120 + 80 * static_cast<double>(count / (isDetail ? 5 : 4));
}

void SelectedPersonCell::setData(const std::vector<office::TaskPerson>& persons) {
  data = persons;
  const double w = platform::ui::Screen::bounds().width();
  if (!grid) {
    grid = std::make_shared<MyGridView>(Rect(0, kPersonGridTop, w, 80));
    grid->backgroundColor = Color::clear();
    grid->setGridType(type);
    grid->onDelete = [this](size_t index) {
      if (delegate && grid) delegate->gridViewDidOperatorGridViewDelegateIndex(*this, *grid, index);
    };
    grid->addAction = [this] {
      if (delegate) delegate->gridViewDidAdd(*this);
    };
    contentView().addSubview(grid);
  }
  std::vector<std::string> names;
  for (const auto& p : data) names.push_back(p.employeeName);
  grid->setFrame(Rect(0, kPersonGridTop, w, static_cast<double>(data.size() / 4) * 80 + 80));
  grid->setGridItems(names, !isDetailTaskCell);
}
