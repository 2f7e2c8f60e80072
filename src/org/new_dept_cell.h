// The department row of the contacts tab: the name (tag 102) on a white
// sliding surface. Also the row of the groups section's pseudo-departments.
// A row that may slide is dragged to the left to uncover one button behind
// the surface; it reports every step to its delegate.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Conv/list/menu_cell_delegate.h"
#include "platform/ui/button.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/table_view_cell.h"

class Dept;

class NewDeptCell : public platform::ui::TableViewCell {
 public:
  static constexpr int kNameTag = 102;

  explicit NewDeptCell(const std::string& reuseIdentifier);

  // Adds the department-row name label to a row's content view.
  static void addCommonView(platform::ui::TableViewCell& cell);
  void configCell(const Dept& dept);

  platform::ui::View& cellView() { return *cell_view_; }

  // --- the swipe menu ---
  static constexpr double kMenuButtonWidthPoints = 114;
  static constexpr double kMenuButtonInitialWidthPoints = 128;

  // Gives the row its drag recogniser (once, however often it is filled).
  void configContextMenuView();
  // The menu's view under the row's surface, once.
  void makeContextMenuView();
  void handlePan(platform::ui::PanGestureRecognizer& pan);
  bool gestureRecognizerShouldBegin(platform::ui::GestureRecognizer& recognizer);
  void setMenuOptionsViewHiddenAnimatedCompletionHandler(bool hidden, bool animated,
                                                         std::function<void()> completion = {});
  double contextMenuWidth();
  // None when the row is not editable.
  platform::ui::Button* deleteButton();
  void setDeleteButtonTitle(const std::string& title);
  const std::string& deleteButtonTitle() const { return delete_button_title_; }
  // A row filled for a department that may not slide keeps its recogniser
  // but ignores drags.
  void setSlides(bool slides) { slides_ = slides; }
  bool slides() const { return slides_; }
  void setEditable(bool editable) { editable_ = editable; }
  bool editable() const { return editable_; }
  bool isContextMenuHidden() const { return context_menu_hidden_; }
  bool shouldDisplayContextMenuView() const { return should_display_context_menu_view_; }
  platform::ui::View& contextMenuView() { return *context_menu_view_; }
  void deleteButtonTapped();
  menuCellDelegate* delegate = nullptr;  // not owned
  double menuOptionButtonTitlePadding = 0;
  double menuOptionsAnimationDuration = 0.08;
  double bounceValue = 20;

  void layoutSubviews() override;
  void prepareForReuse() override;
  void setHighlighted(bool highlighted, bool animated) override;
  void setSelected(bool selected, bool animated) override;

 private:
  std::shared_ptr<platform::ui::View> cell_view_;
  std::shared_ptr<platform::ui::View> context_menu_view_;
  std::shared_ptr<platform::ui::Button> delete_button_;
  std::shared_ptr<platform::ui::PanGestureRecognizer> pan_;
  std::string delete_button_title_;
  bool context_menu_hidden_ = true;
  bool should_display_context_menu_view_ = false;
  bool editable_ = true;
  bool slides_ = true;
  double initial_touch_position_x_ = 0;
};
