/*
 * Shows one role's people in a grid that asks the cell for its tiles and reports deletions and the
 * add tile back to it. setData stores the list before it has the grid reload, since the grid reads
 * the count, rows and tiles from that list through the data source calls. The cell passes
 * deletions and additions on to its delegate and does not change the list itself.
 */
#include "office/tasks/selected_person_cell.h"

#include "Utils/qz_utils.h"
#include "platform/ui/screen.h"

namespace {
using platform::ui::Color;
using platform::ui::Rect;
constexpr double kPersonGridTop = 35;
constexpr int kPersonTilePoints = 80;
constexpr int kPersonIconPoints = 70;
constexpr int kPersonColumns = 4;

// Full rows plus one more, so an exact multiple of four leaves room for the add tile: 3 people
// give 80 points, 4 give 160.
double personGridHeight(size_t count) {
  return static_cast<double>(count / kPersonColumns) * kPersonTilePoints + kPersonTilePoints;
}
}  // namespace

// Needs addButton to exist already. Role 0 gets an empty label, and a role above 3 takes the
// general one instead of reading past the table.
void MyGridView::setGridType(unsigned role) {
  gridType = role;
  const char* names[] = {"", "添加责任人", "添加关注人", "添加审批人"};
  addButton->accessibilityLabel = role <= 3 ? names[role] : "添加";
  addButton->addTarget([this](platform::ui::Control&) { addAction(); }, platform::ui::kTouchUpInside, this);
  setNeedsLayout();
}

// The approver rule comes after the base layout, so it has the last word on the button's hidden
// state.
void MyGridView::layoutSubviews() {
  BJGridView::layoutSubviews();
  // The approver's grid holds one person.
  if (gridType == office::kRoleApprover && addButton) addButton->hidden = !gridItems.empty();
}

void MyGridView::addAction() {
  if (onAdd) onAdd();
}

SelectedPersonCell::SelectedPersonCell(const std::string& title, unsigned role, bool isDetail)
    // No reuse identifier: the form makes a fresh row for every showing, and
    // a pooled one would only be kept, never taken again.
    : platform::ui::TableViewCell(platform::ui::TableViewCellStyle::Default, ""),
      type(role),
      isDetailTaskCell(isDetail) {
  selectionStyle = platform::ui::TableViewCellSelectionStyle::None;
  titleLabel = std::make_shared<platform::ui::Label>(Rect(10, 10, 200, 20));
  titleLabel->text = title;
  titleLabel->font = platform::ui::Font::systemFont(18);
  titleLabel->textColor = Color::rgb255(100, 108, 124);
  contentView().addSubview(titleLabel);
}

// The grid was given this cell as data source and delegate, and onAdd captures it, so all three
// are cut in case the grid outlives the cell. Without a setData call there is no grid.
SelectedPersonCell::~SelectedPersonCell() {
  if (grid) {
    grid->dataSource = nullptr;
    grid->delegate = nullptr;
    grid->onAdd = nullptr;
  }
}

// Four people in an editable form give 200, enough for the 35 points above the grid and its own
// 160.
double SelectedPersonCell::cellHeightFormDataIsDetail(size_t count, bool isDetail) {
  if (count == 0) return 120;
  return 120 + 80 * static_cast<double>(count / (isDetail ? 5 : 4));
}

std::optional<int> SelectedPersonCell::numberOfItemsInTAGridView(BJGridView&) { return static_cast<int>(data.size()); }

std::optional<int> SelectedPersonCell::rowsInTAGridView(BJGridView&) {
  return static_cast<int>(data.size()) / kPersonColumns + 1;
}

std::shared_ptr<BJGridItem> SelectedPersonCell::gridViewViewAtIndex(BJGridView&, int index) {
  if (index < 0 || static_cast<size_t>(index) >= data.size()) return nullptr;
  const auto& person = data[static_cast<size_t>(index)];
  auto item = std::make_shared<BJGridItem>();
  item->backgroundColor = Color::clear();
  item->stringTitle = person.employeeName;
  // An empty username skips the lookup, and an empty result from either path ends in
  // userImage.png.
  const std::string icon = person.username.empty() ? "" : QZUtils::getUserIconUrlWithRtxName(person.username);
  item->m_iconImageName = icon.empty() ? "userImage.png" : icon;
  return item;
}

// data is left alone here, so during the call the person still stands at index in it.
void SelectedPersonCell::gridViewDidDeletedAtIndex(BJGridView&, int index) {
  if (delegate && grid && index >= 0) delegate->gridViewDidOperatorGridViewDelegateIndex(*this, *grid, static_cast<size_t>(index));
}

void SelectedPersonCell::setData(const std::vector<office::TaskPerson>& persons) {
  data = persons;
  const double w = platform::ui::Screen::bounds().width();
  const Rect frame(0, kPersonGridTop, w, personGridHeight(data.size()));
  if (!grid) {
    // A read-only form shows neither badges nor the add tile.
    grid = std::make_shared<MyGridView>(frame, std::make_shared<platform::ui::View>(), kPersonIconPoints,
                                        kPersonIconPoints, this, this,
                                        isDetailTaskCell ? BJGridView::kHideDeleteBadges : BJGridView::kShowDeleteBadges);
    grid->backgroundColor = Color::clear();
    grid->maxPageNumber = 1;
    grid->setIsShowAddButton(!isDetailTaskCell);
    grid->setGridType(type);
    // delegate is read at the tap, so it may be set after setData.
    grid->onAdd = [this] {
      if (delegate) delegate->gridViewDidAdd(*this);
    };
    contentView().addSubview(grid);
  } else {
    grid->setFrame(frame);
    grid->scrollview->setFrame(grid->bounds());
  }
  grid->reloadData();
  grid->setNeedsLayout();
  grid->layoutIfNeeded();
}
