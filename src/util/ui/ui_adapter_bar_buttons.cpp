// The bar buttons with the edge spacing each system generation needs, and
// the titled button on a stretched background picture.
#include "util/ui/UIAdapterUtil.h"

#include "util/ui/PSBackButtonUtil.h"

using namespace platform::ui;

// The spacer's width depends on the target and the system: -10 normally, -20 for a member picker,
// and -10 again for a picker before system 7. Other screens before system 7 get the item without a
// spacer.
std::shared_ptr<Button> UIAdapterUtil::setLeftButtonItemWithTitleAndTargetAndSelector(const std::string& title,
                                                                                      ViewController& target,
                                                                                      Action action) {
  auto button = PSBackButtonUtil::initBackButton(title);
  bool picker = dynamic_cast<MemberPickerScreen*>(&target) != nullptr;
  double space = -10;
  if (picker) {
    button->setBackgroundImage(nullptr);
    space = -20;
  }
  // The action is captured by value, so it outlives this call; an empty one makes the tap do
  // nothing.
  button->addTarget([action](Control&) { if (action) action(); }, kTouchUpInside, &target);
  auto item = BarButtonItem::withCustomView(button);
  if (isBefore7()) {
    // Only screens that are not pickers leave here; a picker goes on to the spacer assignment
    // below with its width reset.
    if (!picker) {
      target.navigationItem().setLeftBarButtonItem(item);
      return button;
    }
    button->setBackgroundImage(nullptr);
    space = -10;
  }
  // The negative space comes first, so it sits between the screen's left edge and the button and
  // pulls the button outwards.
  target.navigationItem().leftBarButtonItems = {BarButtonItem::fixedSpace(space), item};
  return button;
}

std::shared_ptr<Button> UIAdapterUtil::setRightButtonItemWithTitleAndTargetAndSelector(const std::string& title,
                                                                                       ViewController& target,
                                                                                       Action action) {
  auto button = std::make_shared<Button>(ButtonType::Custom, Rect(0, 0, 55, 44));
  // If the picture cannot be loaded, the button is still built, just without a background.
  if (auto bg = Image::imageNamed("right_button_bg.png")) {
    // The caps of 25 points on the left and 6 on the right keep their width, so in the 55-point
    // button only the 24 points between them stretch.
    button->setBackgroundImage(bg->resizableImageWithCapInsets(EdgeInsets{0, 25, 0, 6}));
  }
  button->titleLabel().font = Font::systemFont(17);
  button->contentHorizontalAlignment = ContentHorizontalAlignment::Right;
  // The space item pulls the button to the screen's edge; the title keeps
  // the bar's margin from it.
  button->contentEdgeInsets.right = 8;
  button->setTitle(title);
  button->setTitleColor(Color::gray(), kStateHighlighted);
  button->setTitleColor(Color::gray(), kStateDisabled);
  button->addTarget([action](Control&) { if (action) action(); }, kTouchUpInside, &target);
  auto item = BarButtonItem::withCustomView(button);
  if (isBefore7()) {
    target.navigationItem().setRightBarButtonItem(item);
  } else {
    // The first item in the right-hand list lies nearest the edge, so the -16 space shifts the
    // button towards it.
    target.navigationItem().rightBarButtonItems = {BarButtonItem::fixedSpace(-16), item};
  }
  return button;
}

std::shared_ptr<Button> UIAdapterUtil::setRightButtonItemWithImageAndTargetAndSelector(const ImagePtr& image,
                                                                                       ViewController& target,
                                                                                       Action action) {
  auto button = std::make_shared<Button>(ButtonType::Custom, Rect(0, 0, 46, 44));
  button->setBackgroundImage(image);
  button->addTarget([action](Control&) { if (action) action(); }, kTouchUpInside, &target);
  auto item = BarButtonItem::withCustomView(button);
  if (isBefore7()) {
    target.navigationItem().setRightBarButtonItem(item);
  } else {
    // Same arrangement as for the titled right button, but with a smaller pull of 12 points.
    target.navigationItem().rightBarButtonItems = {BarButtonItem::fixedSpace(-12), item};
  }
  return button;
}

// The button comes back without a frame or an action, so the caller has to size it and add a
// target.
std::shared_ptr<Button> UIAdapterUtil::setNewButtonAndBackgroundImage(const std::string& title, const ImagePtr& image) {
  auto button = std::make_shared<Button>(ButtonType::Custom);
  button->setTitle(title);
  button->titleLabel().font = Font::boldSystemFont(18);
  button->titleLabel().textAlignment = TextAlignment::Center;
  button->setTitleColor(Color::white(), kStateHighlighted);
  if (image) {
    Size s = image->size();
    // The caps are half the picture's size, cut to whole points: a 40 x 30 picture gets 20 and 15,
    // so it stretches at its middle and its corners keep their shape.
    button->setBackgroundImage(image->stretchableImage(static_cast<int>(s.width / 2), static_cast<int>(s.height / 2)));
  }
  return button;
}
