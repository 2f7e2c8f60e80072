/*
 * Builds an attachment row whose look follows from three values: its document, the first-row flag
 * and the hidden-button flag. Each setter stores its value and calls applyState, which works out
 * the hidden flags afresh, so the setters can be called in any order. Taps go to the delegate,
 * which must be cleared if it is destroyed before the row.
 */
#include "office/documents/my_cell.h"

namespace {
using platform::ui::Color;
using platform::ui::Rect;

// No entity, a value that is not an object, or a title that is missing or not a string all give an
// empty title; get on a non-string would throw.
std::string myCellTitle(const std::optional<nlohmann::json>& entity) {
  if (!entity || !entity->is_object()) return "";
  auto it = entity->find("title");
  return it != entity->end() && it->is_string() ? it->get<std::string>() : "";
}
}  // namespace

MyCell::MyCell() : platform::ui::TableViewCell(platform::ui::TableViewCellStyle::Default, kReuseIdentifier) {
  selectionStyle = platform::ui::TableViewCellSelectionStyle::None;
  titleBackView = std::make_shared<platform::ui::View>();
  titleBackView->backgroundColor = Color::rgb255(244, 246, 249);
  titleLabel = std::make_shared<platform::ui::Label>();
  titleLabel->text = "附件";
  titleLabel->font = platform::ui::Font::systemFont(15);
  titleLabel->textColor = Color::rgb255(156, 162, 172);
  titleBackView->addSubview(titleLabel);
  txtLabel = std::make_shared<platform::ui::Label>();
  txtLabel->font = platform::ui::Font::systemFont(15);
  txtLabel->textColor = Color::rgb255(0x54, 0x5c, 0x69);
  addBtnBackView = std::make_shared<platform::ui::View>();
  addBtn = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::Custom);
  addBtn->setTitle("添加附件");
  addBtn->setTitleColor(Color::rgb255(33, 83, 140));
  addBtn->accessibilityLabel = "添加附件";
  addBtn->addTarget(
      [this](platform::ui::Control&) {
        if (delegate) delegate->MyCellAddItemItem(*this);
      },
      platform::ui::kTouchUpInside, this);
  addBtnBackView->addSubview(addBtn);
  delBtnBackView = std::make_shared<platform::ui::View>();
  deleteBtn = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::Custom);
  deleteBtn->setTitle("删除");
  deleteBtn->setTitleColor(Color::rgb255(223, 5, 32));
  deleteBtn->addTarget(
      [this](platform::ui::Control&) {
        // The delegate receives a reference to the row's own entity_, so it must copy the item
        // before calling setEntity on this cell.
        if (delegate && entity_) delegate->MyCellDeleteItemItem(*this, *entity_);
      },
      platform::ui::kTouchUpInside, this);
  delBtnBackView->addSubview(deleteBtn);
  for (auto v : std::initializer_list<std::shared_ptr<platform::ui::View>>{titleBackView, txtLabel, addBtnBackView,
                                                                          delBtnBackView}) {
    contentView().addSubview(v);
  }
  // A new row has no document and is not first, so it starts with the add button showing and the
  // heading hidden.
  applyState();
}

void MyCell::setEntity(std::optional<nlohmann::json> entity) {
  entity_ = std::move(entity);
  txtLabel->text = myCellTitle(entity_);
  deleteBtn->accessibilityLabel = "删除 " + txtLabel->text;
  applyState();
  setNeedsLayout();
}

void MyCell::setIsFirst(bool first) {
  isFirst_ = first;
  applyState();
  setNeedsLayout();
}

// No layout pass is requested, because no frame depends on this flag.
void MyCell::setHiddenDeleteButton(bool hidden) {
  hiddenDeleteButton_ = hidden;
  applyState();
}

void MyCell::applyState() {
  titleBackView->hidden = !isFirst_;
  // The flag hides the add button as well as the delete button. With the flag off, a row with a
  // document shows only delete and a row without one shows only add.
  addBtnBackView->hidden = entity_.has_value() || hiddenDeleteButton_;
  delBtnBackView->hidden = !entity_.has_value();
  deleteBtn->hidden = hiddenDeleteButton_;
}

void MyCell::layoutSubviews() {
  platform::ui::TableViewCell::layoutSubviews();
  const double w = bounds().size.width;
  // The first row gives its top 43 points to the heading: at height 87 the content starts at 43
  // and has 44 left.
  const double top = isFirst_ ? kHeadingPoints : 0;
  const double rowH = std::max(0.0, bounds().size.height - top);
  titleBackView->setFrame(Rect(0, 0, w, kHeadingPoints));
  titleLabel->setFrame(Rect(12, 12, w - 24, 22));
  txtLabel->setFrame(Rect(12, top, w - 90, std::min(rowH, 44.0)));
  addBtnBackView->setFrame(Rect(0, top, w, rowH));
  addBtn->setFrame(Rect(12, 8, 100, 28));
  delBtnBackView->setFrame(Rect(w - 70, top, 70, std::min(rowH, 44.0)));
  deleteBtn->setFrame(Rect(10, 8, 50, 28));
}
