// QZUtils: bar buttons, buttons, images and a row of optional icons.
#include <filesystem>

#include "Utils/grouped_card_view.h"
#include "Utils/qz_utils.h"
#include "Utils/utils_tunables.h"
#include "platform/atomic_file.h"
#include "platform/bundle.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/screen.h"
#include "platform/ui/table_view.h"
#include "platform/ui/table_view_cell.h"
#include "platform/ui/utf16.h"

using platform::ui::BarButtonItem;
using platform::ui::Button;
using platform::ui::ButtonType;
using platform::ui::Font;
using platform::ui::Image;
using platform::ui::ImagePtr;
using platform::ui::Rect;

namespace {

// An empty action adds no target, since calling an empty std::function would throw. The handler
// holds its own copy of the action, so the caller's may go away.
std::shared_ptr<Button> customButton(QZUtils::Action action, Rect frame) {
  auto button = std::make_shared<Button>(ButtonType::Custom, frame);
  if (action) {
    button->addTarget([action](platform::ui::Control&) { action(); }, platform::ui::kTouchUpInside);
  }
  return button;
}

// A named picture that really exists (the bundle's or one drawn in code),
// never the named stand-in.
ImagePtr existingPicture(const std::string& name) {
  ImagePtr image = Image::pictureNamed(name);
  return image && !image->isPlaceholder ? image : nullptr;
}

}  // namespace

// The button takes its size from the normal picture. When that picture does not exist the frame
// falls back to a default Size and no image is set, but the button is still returned with its
// action. The picture's name doubles as the accessibility label, so renaming a picture also
// changes what assistive tools and lookups by label find.
std::shared_ptr<Button> QZUtils::buttonWithTargetActionImageNameHighlightedImageName(
    Action action, const std::string& imageName, const std::string& highlightedImageName) {
  ImagePtr image = existingPicture(imageName);
  const platform::ui::Size size = image ? image->size() : platform::ui::Size{};
  auto button = customButton(std::move(action), Rect(0, 0, size.width, size.height));
  if (image) button->setImage(image);
  if (ImagePtr highlighted = existingPicture(highlightedImageName)) {
    button->setImage(highlighted, platform::ui::kStateHighlighted);
  }
  button->accessibilityLabel = imageName;
  return button;
}

// The highlighted picture is found by suffix: "back" looks for "back_h". If there is none, the
// button simply gets no image of its own for the highlighted state.
std::shared_ptr<Button> QZUtils::buttonWithTargetActionImageName(Action action, const std::string& imageName) {
  return buttonWithTargetActionImageNameHighlightedImageName(std::move(action), imageName, imageName + "_h");
}

std::shared_ptr<BarButtonItem> QZUtils::ulvaneBarButtonItemWithTargetActionImageNameHighlightedImageName(
    Action action, const std::string& imageName, const std::string& highlightedImageName) {
  return BarButtonItem::withCustomView(
      buttonWithTargetActionImageNameHighlightedImageName(std::move(action), imageName, highlightedImageName));
}

std::shared_ptr<BarButtonItem> QZUtils::ulvaneBarButtonItemWithTargetActionImageName(Action action,
                                                                                    const std::string& imageName) {
  return BarButtonItem::withCustomView(buttonWithTargetActionImageName(std::move(action), imageName));
}

std::shared_ptr<BarButtonItem> QZUtils::ulvaneBarButtonItemWithTargetActionTitleBackgroundImageName(
    Action action, const std::string& title, const std::string& backgroundImageName) {
  // The background decides the button's size and the title does not, so a long title does not
  // widen it.
  ImagePtr background = existingPicture(backgroundImageName);
  const platform::ui::Size size = background ? background->size() : platform::ui::Size{};
  auto button = customButton(std::move(action), Rect(0, 7, size.width, size.height));
  if (background) button->setBackgroundImage(background);
  button->setTitle(title);
  button->titleLabel().font = Font::boldSystemFont(17);
  button->setTitleColor(platform::ui::Color::white());
  return BarButtonItem::withCustomView(button);
}

std::shared_ptr<BarButtonItem> QZUtils::pellixBarButtonItemWithTargetActionTitle(Action action,
                                                                                const std::string& title) {
  // There is no picture to measure here, so the frame is a fixed 60 x 20 points, whatever the
  // title's length.
  auto button = customButton(std::move(action), Rect(0, 7, 60, 20));
  button->setTitle(title);
  button->titleLabel().font = Font::boldSystemFont(14);
  button->setTitleColor(platform::ui::Color::white());
  return BarButtonItem::withCustomView(button);
}

std::shared_ptr<BarButtonItem> QZUtils::triangleBarButtonItemWithTargetActionTitle(Action action,
                                                                                  const std::string& title) {
  // The width and the arrow's place follow the title's length in characters.
  const size_t length = platform::ui::utf16Length(title);
  // Lengths 2 and 3 have their own sizes; any other length, including 0 and 1, takes the widest. A
  // two-character title gives width 45 and inset 30, and one of five gives 67 and 55. Length is
  // counted in UTF-16 units, so a character outside the basic plane counts as two. Both tables
  // must change together, or the arrow loses its place beside the title.
  const double width = length == 2 ? 45 : length == 3 ? 55 : 67;
  const double inset = length == 2 ? 30 : length == 3 ? 40 : 55;
  auto button = customButton(std::move(action), Rect(0, 0, width, 30));
  button->setTitle(title);
  button->titleLabel().font = Font::systemFont(13);
  // The negative inset shifts the title one way and the positive one pushes the arrow the other,
  // which puts the arrow after the title.
  button->titleEdgeInsets = platform::ui::EdgeInsets{0, -25, 0, 0};
  button->imageEdgeInsets = platform::ui::EdgeInsets{0, inset, 0, 0};
  // This asks for the picture directly and not through existingPicture, so a placeholder image
  // would be shown here too.
  button->setImage(Image::pictureNamed("downarrow.png"));
  return BarButtonItem::withCustomView(button);
}

ImagePtr QZUtils::rescaleImageToSizeWithImage(const platform::ui::Size& size, const Image& image) {
  return image.scaledTo(size, 1.0);
}

ImagePtr QZUtils::imageWithContentFileNameOfType(const std::string& name, const std::string& type) {
  const std::filesystem::path path = platform::Bundle::main().resourcePath() / (name + "." + type);
  std::error_code ec;
  // The error_code form reports a missing or unreadable path as false where the other overload
  // could throw, so the caller gets null.
  if (!std::filesystem::is_regular_file(path, ec)) return nullptr;
  return Image::fromFile(path);
}

ImagePtr QZUtils::imageInMemoryEffectiveWithImageName(const std::string& name) {
  return imageWithContentFileNameOfType(name + "@2x", "png");
}

// Calls are chained, each result being the next icon's left edge. With left 10, a view 20 wide and
// spacing 5 the result is 35; a hidden view returns 10 unchanged, so it leaves no gap. Only x is
// moved, so the view's size and height in the row must be set beforehand.
double QZUtils::loadCellImageViewLeftHasBoolSpacing(platform::ui::View& view, double left, bool has, double spacing) {
  if (!has) {
    view.hidden = true;
    return left;
  }
  view.hidden = false;
  Rect frame = view.frame();
  frame.origin.x = left;
  view.setFrame(frame);
  return frame.maxX() + spacing;
}

void QZUtils::iOS6GroupedTableViewCellForRowAtIndexPath(platform::ui::TableView* tableView,
                                                        platform::ui::TableViewCell& cell,
                                                        const platform::ui::IndexPath& indexPath) {
  if (!tableView || platform::ui::Device::current().systemVersionBefore(7, 0)) return;
  const Rect bounds = cell.bounds();
  const int rows = tableView->numberOfRowsInSection(indexPath.section);
  utils::GroupedCardPlace place = utils::GroupedCardPlace::Middle;
  // This test comes first because the row of a one-row section is both first and last. With three
  // rows, row 0 is First, row 1 Middle and row 2 Last.
  if (rows <= 1) {
    place = utils::GroupedCardPlace::Alone;
  } else if (indexPath.row == 0) {
    place = utils::GroupedCardPlace::First;
  } else if (indexPath.row == rows - 1) {
    place = utils::GroupedCardPlace::Last;
  }
  cell.backgroundView = std::make_shared<utils::GroupedCardView>(bounds, utils::kGroupedCardInsetPoints, place);
  // Views here take no path masks: a clear cell shows only the card, as a
  // cell masked to the card's shape would.
  cell.backgroundColor = platform::ui::Color::clear();
  cell.setNeedsLayout();
  // The detail text goes on top again so the card lies beneath it.
  cell.addSubview(cell.detailTextLabel().shared_from_this());
  platform::ui::View& content = cell.contentView();
  Rect contentBounds = content.bounds();
  // Moving the bounds' origin left by the inset shows the content that much further right, in line
  // with the card's edge.
  contentBounds.origin.x -= utils::kGroupedCardInsetPoints;
  content.setBounds(contentBounds);
  // The separator style belongs to the table, so this one cell switches the lines off for every
  // row.
  tableView->separatorStyle = platform::ui::TableViewCellSeparatorStyle::None;
}
