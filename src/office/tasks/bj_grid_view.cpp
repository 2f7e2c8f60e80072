#include "office/tasks/bj_grid_view.h"

#include "platform/ui/image_view.h"
#include "platform/ui/image.h"

BJGridView::BJGridView(platform::ui::Rect frame) : platform::ui::View(frame) {}

double BJGridView::contentHeight() const {
  const size_t rows = (names_.size() + kColumns - 1) / kColumns;
  return kItemPoints * static_cast<double>(rows);
}

void BJGridView::setNames(const std::vector<std::string>& names) {
  names_ = names;
  for (auto& t : tiles_) t->removeFromSuperview();
  tiles_.clear();
  deleteBadges.clear();
  for (size_t i = 0; i < names_.size(); ++i) {
    const double x = 5 + kItemPoints * static_cast<double>(i % kColumns);
    const double y = 5 + kItemPoints * static_cast<double>(i / kColumns);
    auto tile = std::make_shared<platform::ui::View>(platform::ui::Rect(x, y, kItemPoints - 10, kItemPoints - 10));
    auto icon = std::make_shared<platform::ui::ImageView>(platform::ui::Rect(15, 4, 40, 40));
    icon->image = platform::ui::Image::pictureNamed("member_placeholderImage");
    icon->accessibilityLabel = "头像";
    tile->addSubview(icon);
    auto name = std::make_shared<platform::ui::Label>(platform::ui::Rect(0, 48, kItemPoints - 10, 18));
    name->text = names_[i];
    name->font = platform::ui::Font::systemFont(12);
    name->textAlignment = platform::ui::TextAlignment::Center;
    tile->addSubview(name);
    auto badge = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::Custom, platform::ui::Rect(50, 0, 20, 20));
    badge->setTitle("×");
    badge->setTitleColor(platform::ui::Color::white());
    badge->backgroundColor = platform::ui::Color::rgb255(230, 30, 30);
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
