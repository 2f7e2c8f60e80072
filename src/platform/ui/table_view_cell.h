// A table row's view: a content view with a title, a detail text and an
// image, an accessory at the right, background views and the selected state.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

namespace platform::ui {

enum class TableViewCellStyle { Default, Value1, Value2, Subtitle };
enum class TableViewCellAccessoryType { None, DisclosureIndicator, DetailDisclosureButton, Checkmark };
enum class TableViewCellSelectionStyle { None, Blue, Gray, Default };

class TableViewCell : public View {
 public:
  static constexpr double kMarginPoints = 15;
  static constexpr double kAccessoryWidthPoints = 33;

  explicit TableViewCell(TableViewCellStyle style = TableViewCellStyle::Default,
                         std::string reuseIdentifier = "");

  const std::string& reuseIdentifier() const { return reuse_identifier_; }
  TableViewCellStyle style() const { return style_; }

  View& contentView() { return *content_view_; }
  Label& textLabel() { return *text_label_; }
  Label& detailTextLabel() { return *detail_label_; }
  ImageView& imageView() { return *image_view_; }
  const Label& textLabel() const { return *text_label_; }
  const Label& detailTextLabel() const { return *detail_label_; }

  TableViewCellAccessoryType accessoryType = TableViewCellAccessoryType::None;
  std::shared_ptr<View> accessoryView;
  TableViewCellSelectionStyle selectionStyle = TableViewCellSelectionStyle::Default;
  std::shared_ptr<View> backgroundView;
  std::shared_ptr<View> selectedBackgroundView;
  EdgeInsets separatorInset{0, 15, 0, 0};
  EdgeInsets layoutMargins{8, 8, 8, 8};
  int indentationLevel = 0;
  double indentationWidth = 10;

  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected, bool animated = false);
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool highlighted, bool animated = false);
  bool showingDeleteConfirmation() const { return delete_confirmation_; }
  // A cell with swipe buttons of its own shows them here.
  virtual void setShowingDeleteConfirmation(bool s) { delete_confirmation_ = s; }

  // Called when the table hands the cell out again from its reuse pool.
  virtual void prepareForReuse();
  // How many times the cell was handed out again (diagnostics and tests).
  int reuseCount() const { return reuse_count_; }
  void noteReused() { ++reuse_count_; }

  void layoutSubviews() override;

 private:
  void placeBackground(const std::shared_ptr<View>& v);
  TableViewCellStyle style_;
  std::string reuse_identifier_;
  std::shared_ptr<View> content_view_;
  std::shared_ptr<Label> text_label_;
  std::shared_ptr<Label> detail_label_;
  std::shared_ptr<ImageView> image_view_;
  std::shared_ptr<View> shown_accessory_;
  std::shared_ptr<View> shown_background_;
  bool selected_ = false;
  bool highlighted_ = false;
  bool delete_confirmation_ = false;
  int reuse_count_ = 0;
};

using TableViewCellPtr = std::shared_ptr<TableViewCell>;

}  // namespace platform::ui
