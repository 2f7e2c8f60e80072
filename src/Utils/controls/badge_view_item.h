// Counters on other controls: the portal's standard red badge item (a dot,
// or a number on a red pill, hidden at 0), a tab that carries one, and the
// glossy drawn badge of table cells.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/display_list.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view_cell.h"
#include "platform/ui/view.h"

// Laid out for an item 60 points wide: the dot spans x 45 to 50, the short
// pill x 45 to 60, the long pill ends at x 60 and grows leftwards.
class UIBadgeViewItem : public platform::ui::View {
 public:
  UIBadgeViewItem();
  explicit UIBadgeViewItem(platform::ui::Rect frame);

  int32_t badgeNumber() const { return badgeNumber_; }
  // A changed number is stored and drawn; an unchanged one does nothing.
  void setBadgeNumber(int32_t number);
  // 0: number badge; anything else a dot. Read at the next drawing.
  int32_t badgeType() const { return badgeType_; }
  void setBadgeType(int32_t type) { badgeType_ = type; }

  platform::ui::ImageView& badgeView() { return *badgeView_; }
  platform::ui::Label& badgeLabel() { return *badgeLabel_; }
  // How many times the badge was drawn.
  int redraws() const { return redraws_; }

  // "(5)", "(99+)", "(•)"; nothing while hidden.
  std::string consoleDescription() const override;

 private:
  void build();
  void redraw();

  int32_t badgeNumber_ = 0;
  int32_t badgeType_ = 0;
  int redraws_ = 0;
  std::shared_ptr<platform::ui::ImageView> badgeView_;
  std::shared_ptr<platform::ui::Label> badgeLabel_;
};

// A tab view of the tab bar that carries a badge item, made at its first
// layout from the tab's bounds.
class AKTabBadgeView : public platform::ui::View {
 public:
  using platform::ui::View::View;

  int32_t badgeNumber() const { return badgeNumber_; }
  void setBadgeNumber(int32_t number);
  int32_t badgeViewType() const { return badgeViewType_; }
  void setBadgeViewType(int32_t type);
  // Nothing before the first layout.
  UIBadgeViewItem* badegView() const { return badegView_.get(); }

  void layoutSubviews() override;

 private:
  std::shared_ptr<UIBadgeViewItem> badegView_;
  int32_t badgeNumber_ = 0;
  int32_t badgeViewType_ = 0;
};

// The drawn badge of a table cell: the text in a glossy rounded pill with a
// white border, whose fill follows the cell's highlight.
class UIBadgeView : public platform::ui::View {
 public:
  UIBadgeView();
  explicit UIBadgeView(platform::ui::Rect frame);

  const std::optional<std::string>& badgeString() const { return badgeString_; }
  void setBadgeString(std::optional<std::string> text);
  std::optional<platform::ui::Font> font;
  std::optional<platform::ui::Color> badgeColor;
  std::optional<platform::ui::Color> badgeColorHighlighted;
  bool shadowEnabled() const { return shadowEnabled_; }
  void setShadowEnabled(bool on);
  // The cell whose highlight the fill follows; not owned.
  platform::ui::TableViewCell* parent = nullptr;
  // Written by each drawing: the text width + 16.
  uint32_t width = 0;

  // Hidden for no text, "" and "0".
  void hideWhenNoContent();
  int getNumber() const;
  // Adds the closed rounded rectangle to the path.
  static void drawRoundedRectInContextWithRadius(platform::ui::Rect rect, platform::ui::Path& path, double radius);

  void drawRect(platform::ui::GraphicsContext& context, platform::ui::Rect rect) override;
  std::string consoleDescription() const override;

 private:
  std::optional<std::string> badgeString_;
  bool shadowEnabled_ = false;
};
