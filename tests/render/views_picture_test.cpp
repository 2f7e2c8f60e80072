/*
 * Draws small view trees into pictures and checks what can be seen in them, by the colour at
 * single points or by the number of matching pixels in a rectangle. Most tests add views to the
 * white root view that the fixture puts in the window, snap the whole window, and read the picture
 * in window points. A picture does not follow later changes, so views, text, focus and offsets
 * must be set before the snap, and a second look needs a second snap. Text is checked by pixel
 * counts, because the exact shapes of letters are not fixed. Tests that touch global state, such
 * as the motion sensors or the view image renderer, put it back themselves.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/motion_sensors.h"
#include "platform/run_loop.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/simple_controls.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_field.h"
#include "platform/ui/ui_fixture.h"
#include "platform/ui/view_image.h"
#include "render/picture_support.h"
#include "render/screen_picture.h"

using namespace platform::ui;
using rendertest::Picture;

namespace {

using rendertest::kRed;
using rendertest::kGreen;
using rendertest::kBlue;
const Color kYellow = Color::rgb255(255, 255, 0);
using rendertest::kWhite;

// The frame is in the superview's coordinates: a box at 25, 25 inside one at 150, 160 starts at
// 175, 185 of the window, and the sample points below are worked out that way.
std::shared_ptr<View> box(Rect frame, Color color) {
  auto v = std::make_shared<View>(frame);
  v->backgroundColor = color;
  return v;
}

// Gives each test a new root controller. Its white background is what the checks for "nothing is
// drawn here" compare with, so a view under test that should be told from empty space needs
// another colour.
class ViewPictures : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    root_ = std::make_shared<ViewController>();
    root_->view()->backgroundColor = kWhite;
    window_->setRootViewController(root_);
    window_->makeKeyAndVisible();
  }
  View& screen() { return *root_->view(); }

  std::shared_ptr<ViewController> root_;
};

struct Expect {
  const char* what;
  Point at;
  Color color;
};

// Distances below 0.08 pass, which leaves room for rounding, for instance of a half transparent
// colour in 8 bits, but not for mixing up two of the test colours. The failures are not fatal, so
// one run reports every wrong point of a picture.
void check(const Picture& p, const std::vector<Expect>& cases) {
  for (const auto& c : cases) {
    Color got = p.at(c.at.x, c.at.y);
    EXPECT_LT(rendertest::distance(got, c.color), 0.08)
        << c.what << " at " << toString(c.at) << ": got " << got.red << "," << got.green << "," << got.blue;
  }
}

TEST_F(ViewPictures, BackgroundsCornersBordersAlphaAndClipping) {
  screen().addSubview(box(Rect(20, 40, 100, 50), kRed));
  auto round = box(Rect(150, 40, 100, 100), kGreen);
  // The arc of the top left corner has its centre at 180, 70. The point 152, 42 lies about 39.6
  // from it, beyond the radius of 30, and must be white; 200, 41 lies on the straight part of the
  // edge between the arcs and stays green.
  round->cornerRadius = 30;
  screen().addSubview(round);
  auto framed = box(Rect(20, 160, 100, 50), kWhite);
  // The border lies inside the frame: it covers x from 20 to 24, so 21.5 must be blue.
  framed->borderWidth = 4;
  framed->borderColor = kBlue;
  screen().addSubview(framed);
  auto clipping = box(Rect(150, 160, 50, 50), kYellow);
  clipping->clipsToBounds = true;
  // The blue child reaches from 175, 185 to 275, 285, but its parent ends at 200, 210. So 190, 200
  // is blue and 220, 220 must be cut away.
  clipping->addSubview(box(Rect(25, 25, 100, 100), kBlue));
  screen().addSubview(clipping);
  auto open = box(Rect(20, 260, 50, 50), kYellow);
  // The same child without clipping reaches from 45, 285 to 145, 385, so it shows at 100, 330,
  // well outside its parent, which ends at 70, 310.
  open->addSubview(box(Rect(25, 25, 100, 100), kBlue));
  screen().addSubview(open);
  auto hidden = box(Rect(200, 300, 50, 50), kRed);
  hidden->hidden = true;
  screen().addSubview(hidden);
  auto faint = box(Rect(200, 400, 50, 50), Color::black());
  // Black at half alpha over the white root gives 0.5 in each colour channel.
  faint->alpha = 0.5;
  screen().addSubview(faint);

  Picture p = rendertest::snap(*window_);
  ASSERT_NE(p.image, nullptr);
  check(p, {
               {"background", {70, 65}, kRed},
               {"rounded middle", {200, 90}, kGreen},
               {"rounded corner cut", {152, 42}, kWhite},
               {"square edge of the rounded view", {200, 41}, kGreen},
               {"border", {21.5, 185}, kBlue},
               {"inside the border", {70, 185}, kWhite},
               {"clipping view", {160, 170}, kYellow},
               {"child inside the clip", {190, 200}, kBlue},
               {"child outside the clip", {220, 220}, kWhite},
               {"child outside an unclipping view", {100, 330}, kBlue},
               {"hidden view", {225, 325}, kWhite},
               {"half transparent black", {225, 425}, Color{0.5, 0.5, 0.5, 1}},
           });
}

// A view may round only some of its corners, as a mask path does.
TEST_F(ViewPictures, OnlyTheMaskedCornersAreRounded) {
  auto left = box(Rect(20, 40, 100, 100), kGreen);
  left->cornerRadius = 30;
  // The corners left out of the mask must stay filled up to the edge: 118, 42 is 2 points from the
  // right edge and the top, where a radius of 30 would have cut it away.
  left->maskedCorners = kRectCornerTopLeft | kRectCornerBottomLeft;
  screen().addSubview(left);
  auto bottom = box(Rect(150, 40, 100, 100), kRed);
  bottom->cornerRadius = 30;
  bottom->maskedCorners = kRectCornerBottomLeft | kRectCornerBottomRight;
  // The border has to follow the same choice of corners: at the square top corners it fills the
  // corner itself, so 151, 41 is blue, while 248, 138 lies outside the arc and shows the white
  // root.
  bottom->borderWidth = 4;
  bottom->borderColor = kBlue;
  screen().addSubview(bottom);
  Picture p = rendertest::snap(*window_);
  ASSERT_NE(p.image, nullptr);
  check(p, {
               {"rounded top left cut", {22, 42}, kWhite},
               {"rounded bottom left cut", {22, 138}, kWhite},
               {"square top right", {118, 42}, kGreen},
               {"square bottom right", {118, 138}, kGreen},
               {"square top left with its border", {151, 41}, kBlue},
               {"square top right with its border", {249, 41}, kBlue},
               {"rounded bottom right cut", {248, 138}, kWhite},
               {"middle", {200, 90}, kRed},
           });
}

TEST_F(ViewPictures, ImagesKeepTheirCapsWhenStretched) {
  // 12 x 12: a red frame 4 wide around a green middle.
  Canvas c(12, 12);
  c.fill(kRed);
  c.fillRect(Rect(4, 4, 4, 4), kGreen);
  ImagePtr plain = c.image();
  auto stretched = std::make_shared<ImageView>(Rect(20, 40, 200, 60));
  // The caps keep their 4 points and only the middle grows, so green runs from x 24 to 216. Plain
  // scaling to 200 points would make the red edge about 67 wide and turn the point at x 26 red.
  stretched->image = plain->resizableImageWithCapInsets(EdgeInsets{4, 4, 4, 4});
  screen().addSubview(stretched);
  // With the content mode left as it is, the picture fills the view: 12 points become 120, the red
  // edge becomes 40 wide, and 30, 130 still lies in it.
  auto scaled = std::make_shared<ImageView>(Rect(20, 120, 120, 120));
  scaled->image = plain;
  screen().addSubview(scaled);
  auto centred = std::make_shared<ImageView>(Rect(160, 120, 120, 120));
  centred->image = plain;
  // Centred, the picture keeps its 12 points and covers x 214 to 226 and y 174 to 186, with the
  // rest of the view left clear.
  centred->contentMode = ContentMode::Center;
  screen().addSubview(centred);

  Picture p = rendertest::snap(*window_);
  check(p, {
               {"left cap", {22, 70}, kRed},
               {"top cap", {120, 42}, kRed},
               {"right cap", {218, 70}, kRed},
               {"stretched middle", {120, 70}, kGreen},
               {"middle near the left cap", {26, 70}, kGreen},
               {"scaled frame", {30, 130}, kRed},
               {"scaled middle", {80, 180}, kGreen},
               {"centred image", {220, 180}, kGreen},
               {"around the centred image", {170, 130}, kWhite},
           });
}

TEST_F(ViewPictures, ScrolledContentShowsAtItsOffsetInsideTheScrollView) {
  auto scroll = std::make_shared<ScrollView>(Rect(0, 100, 320, 200));
  scroll->setContentSize(Size{320, 1000});
  scroll->addSubview(box(Rect(0, 0, 320, 100), kBlue));
  scroll->addSubview(box(Rect(0, 300, 320, 100), kRed));
  screen().addSubview(scroll);
  // Content at y shows at 100 + y - 250 in the window. The red box at 300 lands at 150 to 250, and
  // the blue one at 0 would land at -150, out of sight. The offset is within the 800 points that
  // 1000 of content leave in a view 200 high.
  scroll->setContentOffset(Point{0, 250});

  Picture p = rendertest::snap(*window_);
  check(p, {
               {"content above the offset is gone", {160, 110}, kWhite},
               {"content at the offset", {160, 160}, kRed},
               {"content scrolled out above the view", {160, 60}, kWhite},
           });
}

TEST_F(ViewPictures, ControlsShowTheirStateAndText) {
  auto placeholder = std::make_shared<TextField>(Rect(20, 40, 200, 30));
  placeholder->placeholder = "用户名";
  placeholder->borderStyle = TextBorderStyle::RoundedRect;
  screen().addSubview(placeholder);
  auto typed = std::make_shared<TextField>(Rect(20, 80, 200, 30));
  typed->setText("demo");
  screen().addSubview(typed);
  auto secret = std::make_shared<TextField>(Rect(20, 120, 200, 30));
  secret->setText("secret");
  secret->secureTextEntry = true;
  screen().addSubview(secret);
  // The frame gives only a position. The counts below look at 51 x 31 points from there, the room
  // the switch takes by itself.
  auto on = std::make_shared<Switch>(Rect(20, 170, 0, 0));
  on->setOn(true);
  screen().addSubview(on);
  auto off = std::make_shared<Switch>(Rect(100, 170, 0, 0));
  screen().addSubview(off);
  auto button = std::make_shared<Button>(ButtonType::Custom, Rect(20, 220, 200, 44));
  button->backgroundColor = kBlue;
  button->setTitle("登录");
  screen().addSubview(button);

  Picture p = rendertest::snap(*window_);
  // The placeholder is light gray, typed text dark.
  Rect placeholderText(30, 45, 100, 20);
  // The low threshold of 0.1 lets pale text count as ink on white; the next check then shows that
  // none of it is as dark as typed text.
  EXPECT_GT(p.ink(placeholderText, kWhite, 0.1), 20);
  EXPECT_EQ(p.count(placeholderText, Color::black(), 0.3), 0);
  EXPECT_GT(p.count(Rect(20, 85, 60, 20), Color::black(), 0.3), 10);
  // Bullets, not the secret: narrower than the word and with no letters'
  // ascenders (the "t" of "secret" stands above the bullets' band).
  EXPECT_GT(p.ink(Rect(20, 120, 80, 30), kWhite), 10);
  // Zero ink over the whole width also needs a field without a drawn border, which is why this one
  // does not set the rounded style of the first.
  EXPECT_EQ(p.ink(Rect(20, 120, 200, 8), kWhite), 0);
  EXPECT_GT(p.count(Rect(20, 170, 51, 31), on->onTintColor), 100);
  EXPECT_EQ(p.count(Rect(100, 170, 51, 31), on->onTintColor), 0);
  // The title is drawn in white over the blue in the middle of the button.
  EXPECT_GT(p.count(Rect(90, 225, 60, 34), kWhite, 0.3), 20);
  // The left 40 points hold no white, so the title is centred and not merely present.
  EXPECT_EQ(p.count(Rect(20, 220, 40, 44), kWhite, 0.3), 0);
}

// A field taller than its line puts the line where it is asked to: in the
// middle, at the top or at the bottom.
TEST_F(ViewPictures, AFieldsLineSitsWhereItsVerticalAlignmentSays) {
  struct Case {
    ContentVerticalAlignment alignment;
    // One of the three bands sampled below, each 20 high and starting 0, 30 or 60 points down the
    // 80 point field. The 10 points between two bands are not looked at.
    double inkFrom;  // where the text's ink lies, from the field's top
  };
  const Case cases[] = {{ContentVerticalAlignment::Top, 0},
                        {ContentVerticalAlignment::Center, 30},
                        {ContentVerticalAlignment::Bottom, 60}};
  double x = 10;
  for (const Case& c : cases) {
    // Fields 90 wide at steps of 100 start at 10, 110 and 210, so the ink of one cannot fall into
    // the bands of its neighbour.
    auto f = std::make_shared<TextField>(Rect(x, 40, 90, 80));
    f->setText("WWW");
    f->contentVerticalAlignment = c.alignment;
    screen().addSubview(f);
    x += 100;
  }
  Picture p = rendertest::snap(*window_);
  // Starts again at the first field, so that the second loop meets the fields in the order in
  // which they were added.
  x = 10;
  for (const Case& c : cases) {
    for (double band : {0.0, 30.0, 60.0}) {
      const int ink = p.count(Rect(x, 40 + band, 90, 20), Color::black(), 0.3);
      // The exact comparison of doubles is fine here: both sides come from the same literals, 0,
      // 30 and 60, with no arithmetic between.
      if (band == c.inkFrom) {
        EXPECT_GT(ink, 10) << "no text in the band at " << band;
      } else {
        EXPECT_EQ(ink, 0) << "text in the band at " << band << " of the field at " << x;
      }
    }
    x += 100;
  }
}

TEST_F(ViewPictures, TheClearButtonShowsWhereTheFieldShowsIt) {
  auto editing = std::make_shared<TextField>(Rect(20, 40, 200, 30));
  editing->clearButtonMode = TextFieldViewMode::WhileEditing;
  editing->setText("a@b.cn");
  screen().addSubview(editing);
  auto idle = std::make_shared<TextField>(Rect(20, 80, 200, 30));
  idle->clearButtonMode = TextFieldViewMode::WhileEditing;
  idle->setText("a@b.cn");
  screen().addSubview(idle);
  // A long text stops short of the button instead of running under it.
  auto longText = std::make_shared<TextField>(Rect(20, 120, 200, 30));
  longText->clearButtonMode = TextFieldViewMode::Always;
  // Sixty wide letters are far too long for 200 points, so the text would reach the button if it
  // were not cut.
  longText->setText(std::string(60, 'W'));
  screen().addSubview(longText);
  // The first two fields differ only in this focus. It is taken once the field is in the window
  // and before the snap.
  ASSERT_TRUE(editing->becomeFirstResponder());

  Picture p = rendertest::snap(*window_);
  const Color grey = Color::rgb255(179, 179, 184);
  // The button's rectangle is in the field's own coordinates, while the picture is read in window
  // points; a null target view converts to the window.
  auto shown = [&](const TextField& f) { return f.convertRectToView(f.clearButtonRect(), nullptr); };
  Rect button = shown(*editing);
  ASSERT_FALSE(button.isEmpty());
  EXPECT_GT(p.count(button, grey, 0.05), 80);
  EXPECT_LT(rendertest::distance(p.at(button.midX(), button.midY()), kWhite), 0.2);  // the cross
  // The right 40 points of the idle field, which ends at x 220, hold none of the button's grey.
  EXPECT_EQ(p.count(Rect(180, 80, 40, 30), grey, 0.05), 0);  // not while idle
  Rect longButton = shown(*longText);
  EXPECT_GT(p.count(longButton, grey, 0.05), 80);
  EXPECT_EQ(p.count(longButton, Color::black(), 0.3), 0);
  editing->resignFirstResponder();
}

// Answers three rows whatever the section and makes a new cell at each call. Titles count from
// one, so row 0 reads "第1行". Only row 1 gets an accessory, which lets one picture show both cases.
class Rows : public TableViewDataSource {
 public:
  int tableViewNumberOfRowsInSection(TableView&, int) override { return 3; }
  TableViewCellPtr tableViewCellForRowAtIndexPath(TableView&, IndexPath ip) override {
    auto cell = std::make_shared<TableViewCell>();
    cell->textLabel().text = "第" + std::to_string(ip.row + 1) + "行";
    if (ip.row == 1) cell->accessoryType = TableViewCellAccessoryType::DisclosureIndicator;
    return cell;
  }
};

TEST_F(ViewPictures, TableRowsWithSeparatorsAndAccessories) {
  Rows rows;
  auto table = std::make_shared<TableView>(Rect(0, 0, 320, 400), TableViewStyle::Plain);
  table->separatorColor = kRed;
  table->setDataSource(&rows);
  screen().addSubview(table);
  table->reloadData();
  ASSERT_EQ(table->visibleCells().size(), 3u);
  Rect second = table->rectForRowAtIndexPath(IndexPath{0, 1});

  // Scale 2 gives two pixels to a point, so that a line thinner than a point is still drawn
  // clearly enough to count.
  Picture p = rendertest::snap(*window_, 2);
  // A separator under each row, from the inset on.
  EXPECT_GT(p.count(Rect(20, second.minY() - 1, 280, 1.5), kRed, 0.3), 200);
  EXPECT_EQ(p.count(Rect(0, second.minY() - 1, 14, 1.5), kRed, 0.3), 0);
  // Each row's title, and the chevron only on the second row.
  for (int row = 0; row < 3; ++row) {
    // The row's rectangle can be used as window points only because the table sits at 0, 0 and is
    // not scrolled.
    Rect r = table->rectForRowAtIndexPath(IndexPath{0, row});
    EXPECT_GT(p.ink(Rect(15, r.minY() + 5, 100, r.height() - 10), kWhite), 20) << row;
    // Five points are left off at the top and the bottom: the red separators would count as ink
    // too and make the zero for the other rows fail.
    int chevron = p.ink(Rect(r.maxX() - 33, r.minY() + 5, 33, r.height() - 10), kWhite, 0.1);
    if (row == 1) {
      EXPECT_GT(chevron, 10);
    } else {
      EXPECT_EQ(chevron, 0) << row;
    }
  }
}

}  // namespace

namespace {

// A view drawn into an image of its own bounds: its background and its
// subviews' texts at their places, whether or not it is in a window.
TEST_F(ViewPictures, AViewDrawsIntoAnImageOfItsBoundsWithItsTexts) {
  auto card = box(Rect(40, 100, 200, 60), kYellow);
  auto label = std::make_shared<Label>(Rect(10, 10, 120, 40));
  label->text = "季度报告";
  label->font = Font::systemFont(20);
  label->textColor = Color::black();
  card->addSubview(label);
  auto patch = box(Rect(150, 10, 40, 40), kBlue);
  card->addSubview(patch);
  // The card is removed at the end of each pass, so the second pass draws it without a window. The
  // local pointer keeps it alive in between.
  for (bool inWindow : {true, false}) {
    SCOPED_TRACE(inWindow ? "in a window" : "alone");
    if (inWindow) screen().addSubview(card);
    Picture p{render::drawViewImage(*card, 2), 2};
    ASSERT_NE(p.image, nullptr);
    // 200 x 60 points at scale 2. The card's origin of 40, 100 plays no part, and the points below
    // count from its own corner.
    EXPECT_EQ(p.image->pixelWidth(), 400);
    EXPECT_EQ(p.image->pixelHeight(), 120);
    check(p, {{"the card's background", {5, 5}, kYellow}, {"the patch", {170, 30}, kBlue}});
    EXPECT_GT(p.ink(Rect(10, 10, 120, 40), kYellow), 50) << "the label's text is drawn";
    // This strip lies under the label and the patch, which both end at y 50, so only plain
    // background may show there.
    EXPECT_EQ(p.ink(Rect(135, 55, 60, 5), kYellow), 0);
    card->removeFromSuperview();
  }
  // A view without width has nothing to draw, and the answer is null instead of an empty image.
  EXPECT_EQ(render::drawViewImage(*box(Rect(0, 0, 0, 10), kRed)), nullptr);
  // Installed, it is the platform's drawing of views.
  render::installViewImageRenderer();
  ImagePtr drawn = renderedImageOfView(*card);
  // The renderer is global. It is cleared before the assertion, which could leave the test early
  // and keep it installed for the tests that follow.
  setViewImageRenderer({});
  ASSERT_NE(drawn, nullptr);
  EXPECT_EQ(drawn->pixelWidth(), 200);
  // With no renderer installed the same call answers null, which shows that the image above came
  // from the installed one.
  EXPECT_EQ(renderedImageOfView(*card), nullptr);
}

}  // namespace

namespace {

// A picture of w x h pixels, opaque where `opaque` says so, clear elsewhere.
ImagePtr maskPicture(int w, int h, const std::function<bool(int, int)>& opaque) {
  // Four bytes a pixel, row after row, all zero at first. Only the fourth, the alpha, is written:
  // in a picture 10 wide, the pixel at column 2 of row 1 has it at (1 * 10 + 2) * 4 + 3 = 51. The
  // colour stays black, since a mask goes by opacity.
  std::vector<uint8_t> rgba(static_cast<size_t>(w * h * 4), 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) rgba[static_cast<size_t>((y * w + x) * 4 + 3)] = opaque(x, y) ? 255 : 0;
  }
  return std::make_shared<Image>(w, h, 1, std::move(rgba));
}

// A layer's mask shows the view, its border and its subviews only where the
// picture is opaque, stretched over the mask's frame; outside that frame
// nothing shows.
TEST_F(ViewPictures, AMaskShowsTheViewOnlyWhereItsPictureIsOpaque) {
  auto masked = box(Rect(20, 40, 100, 100), kGreen);
  masked->borderWidth = 4;
  masked->borderColor = kBlue;
  masked->addSubview(box(Rect(0, 60, 100, 40), kRed));
  // The left half opaque, on a picture of 10 x 10 stretched over 80 x 100.
  masked->layerMask = LayerMask{maskPicture(10, 10, [](int x, int) { return x < 5; }), Rect(0, 0, 80, 100)};
  screen().addSubview(masked);
  Picture p = rendertest::snap(*window_);
  ASSERT_NE(p.image, nullptr);
  check(p, {
               {"opaque part", {40, 70}, kGreen},
               {"clear part", {90, 70}, kWhite},
               {"subview in the opaque part", {40, 120}, kRed},
               {"subview in the clear part", {90, 120}, kWhite},
               {"border in the opaque part", {21.5, 70}, kBlue},
               {"border outside the mask's frame", {118.5, 70}, kWhite},
           });
  // An empty mask stands for none, so the part that was clear before shows again.
  masked->layerMask = LayerMask{};
  check(rendertest::snap(*window_), {{"no mask", {90, 70}, kGreen}});
}

// The tilt moves where a view with motion effects shows, and only that.
TEST_F(ViewPictures, TheTiltMovesAViewWithMotionEffects) {
  // The sensors are shared by the whole process, so an earlier tilt must not leak in; the reset at
  // the end does the same for later tests.
  platform::MotionSensors::reset();
  auto still = box(Rect(20, 40, 40, 40), kRed);
  auto tilted = box(Rect(150, 40, 40, 40), kGreen);
  auto group = std::make_shared<MotionEffectGroup>();
  // The two numbers are the shifts at the ends of the tilt. The reading of 1 on x below gives the
  // full 10, and 0.5 on y gives half of 20, so the view moves by 10 both ways, from 150, 40 to
  // 160, 50.
  group->motionEffects = {{"center.x", MotionEffect::Axis::Horizontal, -10, 10},
                          {"center.y", MotionEffect::Axis::Vertical, -20, 20}};
  tilted->addMotionEffect(group);
  screen().addSubview(still);
  screen().addSubview(tilted);
  // Lying still face up: nothing moves.
  EXPECT_EQ(tilted->presentationFrame(), tilted->frame());
  platform::MotionSensors::feedAcceleration({1, 0.5, 0});
  // Lets the main loop finish what the reading has queued before the places are compared.
  platform::RunLoop::main().runUntilIdle();
  // The frame used for layout stays as it was; only the presentation frame carries the shift.
  EXPECT_EQ(tilted->frame(), Rect(150, 40, 40, 40));
  EXPECT_EQ(tilted->presentationFrame(), Rect(160, 50, 40, 40));
  Picture p = rendertest::snap(*window_);
  check(p, {
               {"still view", {22, 42}, kRed},
               {"left edge the tilted view left", {152, 45}, kWhite},
               {"tilted view's new right part", {195, 85}, kGreen},
           });
  tilted->removeMotionEffect(group.get());
  EXPECT_EQ(tilted->presentationFrame(), tilted->frame());
  platform::MotionSensors::reset();
}

}  // namespace
