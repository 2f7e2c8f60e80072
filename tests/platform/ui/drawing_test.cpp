#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/ui/bars.h"
#include "platform/ui/gradient_layer.h"
#include "platform/ui/graphics_context.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/progress_view.h"
#include "platform/ui/screen.h"
#include "platform/ui/view_transition.h"
#include "platform/ui/window.h"
#include "ui_fixture.h"

using namespace platform::ui;

namespace {

// A voice-message bubble the way a chat cell draws one: a stretched bubble
// picture, a gradient sheen, three arcs for the sound and a duration text.
class VoiceBubble : public View {
 public:
  using View::View;
  int seconds = 12;
  bool own = true;
  void drawRect(GraphicsContext& g, Rect r) override {
    auto bubble = Image::pictureNamed(own ? "bubbleSelf" : "bubble")
                      ->resizableImageWithCapInsets(EdgeInsets{30, 22, 9, 22});
    g.drawImage(bubble, r);
    g.save();
    g.clipToRect(r.insetBy(2, 2));
    g.drawLinearGradient(r, Point{0, r.minY()}, Point{0, r.maxY()},
                         {{0, Color::white(0.3)}, {1, Color::white(0)}});
    g.restore();
    for (int i = 1; i <= 3; ++i) {
      g.strokeArc(Point{r.maxX() - 20, r.midY()}, 4.0 * i, -0.7, 0.7, true, Color::darkGray(), 1.5);
    }
    g.drawString(std::to_string(seconds) + "\"", Point{8, 8}, Font::systemFont(12), Color::gray());
  }
};

bool drawsSomething(const Image& img) {
  for (int y = 0; y < img.pixelHeight(); ++y) {
    for (int x = 0; x < img.pixelWidth(); ++x) {
      if (img.pixelAt(x, y).alpha > 0) return true;
    }
  }
  return false;
}

}  // namespace

TEST(CustomDrawing, AViewRecordsWhatItDrawsForTestsAndTheConsole) {
  auto v = std::make_shared<VoiceBubble>(Rect(0, 0, 120, 40));
  DisplayList list = v->drawing();
  auto images = list.all<draw::DrawImage>();
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0]->name, "bubbleSelf");
  EXPECT_TRUE(images[0]->resizable);
  EXPECT_EQ(images[0]->capInsets, (EdgeInsets{30, 22, 9, 22}));
  EXPECT_EQ(images[0]->rect, Rect(0, 0, 120, 40));
  EXPECT_EQ(list.count<draw::Arc>(), 3u);
  ASSERT_EQ(list.count<draw::Gradient>(), 1u);
  EXPECT_EQ(list.all<draw::Gradient>()[0]->stops.size(), 2u);
  auto texts = list.all<draw::DrawText>();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]->plainText, "12\"");
  EXPECT_EQ(texts[0]->fragments[0].frame.origin, (Point{8, 8}));
  EXPECT_EQ(v->drawingDescription(), "image bubbleSelf, gradient, 3 arcs, text \"12\"\"");
  // Drawing is recorded afresh from the view's state.
  v->seconds = 3;
  v->own = false;
  EXPECT_EQ(v->drawingDescription(), "image bubble, gradient, 3 arcs, text \"3\"\"");
  // A plain view draws nothing and says nothing.
  View plain(Rect(0, 0, 10, 10));
  EXPECT_TRUE(plain.drawing().empty());
  EXPECT_EQ(plain.drawingDescription(), "");
}

TEST(CustomDrawing, ShapesPathsAndStateAreRecordedInOrder) {
  GraphicsContext g;
  g.fillRect(Rect(0, 0, 10, 10), Color::white());
  g.strokeRoundedRect(Rect(1, 1, 8, 8), 3, Color::black(), 0.5);
  Path tail;
  tail.moveTo(Point{0, 0}).lineTo(Point{6, 4}).lineTo(Point{0, 8}).close();
  g.fillPath(tail, Color::gray());
  g.translate(5, 5);
  g.rotate(std::numbers::pi / 4);
  g.setAlpha(0.5);
  g.fillArc(Point{0, 0}, 5, 0, std::numbers::pi, true, Color::black());
  const auto& c = g.list().commands;
  ASSERT_EQ(c.size(), 7u);
  EXPECT_TRUE(std::holds_alternative<draw::FillRect>(c[0]));
  EXPECT_EQ(std::get<draw::RoundedRect>(c[1]).mode, DrawMode::Stroke);
  EXPECT_EQ(std::get<draw::DrawPath>(c[2]).path.bounds(), Rect(0, 0, 6, 8));
  EXPECT_EQ(std::get<draw::ConcatTransform>(c[3]).transform, AffineTransform::translation(5, 5));
  EXPECT_NEAR(std::get<draw::ConcatTransform>(c[4]).transform.rotationAngle(), std::numbers::pi / 4, 1e-12);
  EXPECT_EQ(std::get<draw::Arc>(c[6]).mode, DrawMode::Fill);
}

TEST(Pictures, OneRuleResolvesEveryName) {
  // Artwork in the bundle wins.
  auto shipped = Image::pictureNamed("big_group_logo_bg");
  ASSERT_TRUE(shipped);
  EXPECT_FALSE(shipped->isPlaceholder);
  EXPECT_EQ(shipped->name, "big_group_logo_bg");
  // Pictures we draw ourselves, under any of the names screens use.
  for (const char* name : {"bubbleSelf@2x", "bubble.png", "male", "female", "offline", "nav_icon_back",
                           "face_05.png", "rtx_face_12.gif", "new_msg_icon", "send_fail", "date_bg"}) {
    auto img = Image::imageNamed(name);
    ASSERT_TRUE(img) << name;
    EXPECT_FALSE(img->isPlaceholder) << name;
    EXPECT_EQ(img->name, name);
    EXPECT_TRUE(drawsSomething(*img)) << name;
  }
  auto own = Image::imageNamed("bubbleSelf");
  auto other = Image::imageNamed("bubble");
  // Own bubbles have their tail on the right, received ones on the left:
  // below the tail the body leaves that side's edge free.
  auto at = [](const ImagePtr& img, double x, double y) {
    return img->pixelAt(static_cast<int>(x * img->scale()), static_cast<int>(y * img->scale())).alpha;
  };
  EXPECT_EQ(at(own, 47, 35), 0);
  EXPECT_GT(at(own, 2, 35), 0);
  EXPECT_GT(at(own, 48, 16), 0);  // the tail
  EXPECT_EQ(at(other, 2, 35), 0);
  EXPECT_GT(at(other, 47, 35), 0);
  EXPECT_GT(at(other, 1.5, 16), 0);
  // The bar's add button is a plus: its arms are drawn, the corners
  // between them are not.
  auto add = Image::imageNamed("add_ios");
  ASSERT_TRUE(add);
  EXPECT_FALSE(add->isPlaceholder);
  for (Point arm : {Point{22, 22}, Point{15, 22}, Point{29, 22}, Point{22, 15}, Point{22, 29}}) {
    EXPECT_GT(at(add, arm.x, arm.y), 0.5) << arm.x << "," << arm.y;
  }
  for (Point gap : {Point{16, 16}, Point{28, 16}, Point{16, 28}, Point{28, 28}, Point{2, 2}}) {
    EXPECT_EQ(at(add, gap.x, gap.y), 0) << gap.x << "," << gap.y;
  }
  // Every picture the screens load without artwork of their own is drawn,
  // under the names they use.
  for (const char* name :
       {"Selection_01", "Selection_01_ok", "Button_exit_ico", "Button_exit_click_ico", "right_button_bg.png",
        "Return_botton.png", "Return_Click_botton.png", "selectallBtn", "deselectallBtn", "rootDeptBtn1",
        "rootDeptBtn2", "deptNavBtn1", "deptNavBtn2", "group_logo_bg", "Group_ios", "flt_group_logo",
        "broadcast_logo", "ps_logo", "ps_assistant_logo", "app_default_icon", "no_alarm_gray", "no_alarm_white",
        "cellMenueDelete", "cellMenuUp", "cellMenuDown", "no-connect-bj.png", "section_top_bg",
        "section_top_bg_hl", "login_button", "login_button_click", "homeTel", "mobile", "icon_mail", "shortMsg",
        "icon_message", "tel_ico.png", "tel_click_ico.png", "addContact", "addContact_click", "small_male",
        "small_female", "sendMsg_button", "sendMsg_button_press", "addPerson_button", "addPerson_button_press",
        "Layer_line.png", "line_horizontal_long", "single_ps_msg_line", "single_ps_msg_arrow", "downarrow.png",
        "arrow_1.png", "arrow_2.png", "goBackItem.png", "goForwardItem.png", "red_delete.png", "exit_button.png",
        "send_msg_fail.gif", "send_msg_fail_down.gif", "delete", "voice_rcv_play_1.png", "voice_rcv_play_3.png",
        "voice_send_play_2.png", "listen_mode_er_now.png", "listen_mode_close.png", "waterRefreshLoadMore_refresh",
        "loading", "loading_star_w.png", "loading_star_b", "QZActive", "logo", "light", "tick",
        "uicheckbox_checked.png", "uicheckbox_unchecked.png", "gongzonghao", "broadcast.png", "imNotice"}) {
    auto img = Image::imageNamed(name);
    ASSERT_TRUE(img) << name;
    EXPECT_FALSE(img->isPlaceholder) << name;
    EXPECT_TRUE(drawsSomething(*img)) << name;
  }
  // The select marks tell their states apart: an empty ring, or a blue disc
  // with a white tick.
  auto off = Image::imageNamed("Selection_01");
  auto on = Image::imageNamed("Selection_01_ok");
  auto colourAt = [](const ImagePtr& img, double x, double y) {
    return img->pixelAt(static_cast<int>(x * img->scale()), static_cast<int>(y * img->scale()));
  };
  const Color rim = colourAt(off, 15, 4), offInside = colourAt(off, 15, 8), onInside = colourAt(on, 15, 8);
  EXPECT_GT(rim.alpha, 0.5);
  EXPECT_LT(rim.red, 0.9);
  EXPECT_GT(offInside.red, 0.95);
  EXPECT_GT(onInside.blue, 0.9);
  EXPECT_LT(onInside.red, 0.4);
  const Color tickStroke = colourAt(on, 13.5, 19.5);
  EXPECT_GT(tickStroke.red, 0.9);
  EXPECT_EQ(at(on, 1, 1), 0);
  // The chats list's own conversations are 48-point tiles, each of its own
  // colour (none the group's) with its own white glyph: a point of each
  // glyph (the person's head, the megaphone's nearer wave, the bell's
  // clapper) shows the tile in the other two.
  auto far = [](Color a, Color b) {
    return std::abs(a.red - b.red) + std::abs(a.green - b.green) + std::abs(a.blue - b.blue);
  };
  auto white = [](Color c) { return c.alpha > 0.99 && std::min({c.red, c.green, c.blue}) > 0.95; };
  const Color groupTile = colourAt(Image::imageNamed("Group_ios"), 3, 20);
  struct Channel {
    const char* name;
    Point own;
    std::vector<Point> glyph;
  } channels[] = {{"gongzonghao", {21, 12}, {{21, 17}, {32, 30}}},
                  {"broadcast", {36, 24}, {{28.5, 16}, {20, 24}}},
                  {"imNotice", {24, 36}, {{24, 24}, {24, 13}}}};
  std::vector<Color> tiles;
  for (const auto& c : channels) {
    auto img = Image::imageNamed(c.name);
    EXPECT_EQ(img->size(), (Size{48, 48})) << c.name;
    EXPECT_EQ(at(img, 0.2, 0.2), 0) << c.name;
    const Color tile = colourAt(img, 3, 20);
    EXPECT_GT(tile.alpha, 0.99) << c.name;
    EXPECT_FALSE(white(tile)) << c.name;
    EXPECT_LT(far(colourAt(img, 42, 8), tile), 0.02) << c.name;
    EXPECT_GT(far(tile, groupTile), 0.3) << c.name;
    for (const Color& other : tiles) EXPECT_GT(far(tile, other), 0.2) << c.name;
    tiles.push_back(tile);
    for (Point p : c.glyph) EXPECT_TRUE(white(colourAt(img, p.x, p.y))) << c.name << " " << p.x << "," << p.y;
    for (const auto& other : channels) {
      const bool drawn = white(colourAt(img, other.own.x, other.own.y));
      EXPECT_EQ(drawn, &other == &c) << c.name << " at " << other.name << "'s mark";
    }
  }
  // Bar buttons keep the bar visible behind their titles: the grounds are
  // clear in the middle, where the title goes.
  for (const char* name : {"right_button_bg", "Return_botton", "Return_Click_botton"}) {
    auto ground = Image::imageNamed(name);
    EXPECT_LT(at(ground, ground->size().width * 0.6, ground->size().height / 2), 0.5) << name;
  }
  // Plates for text buttons stretch between their rounded corners.
  auto plateGround = Image::imageNamed("Button_exit_ico");
  EXPECT_TRUE(plateGround->isResizable());
  EXPECT_GT(plateGround->capInsets().left, 0);
  EXPECT_GT(at(plateGround, 25, 15), 0.99);
  // Anything else: a placeholder of the asked size that keeps its name.
  auto missing = Image::pictureNamed("no_such_picture", Size{100, 60});
  ASSERT_TRUE(missing);
  EXPECT_TRUE(missing->isPlaceholder);
  EXPECT_EQ(missing->name, "no_such_picture");
  EXPECT_EQ(missing->size(), (Size{100, 60}));
  EXPECT_EQ(Image::imageNamed("no_such_picture")->size(), (Size{40, 40}));
  EXPECT_EQ(Image::pictureNamed(""), nullptr);
  // Drawing by name goes through the same rule, at the drawn size.
  GraphicsContext g;
  g.drawImageNamed("no_such_icon", Rect(0, 0, 30, 20));
  auto drawn = g.list().all<draw::DrawImage>();
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0]->name, "no_such_icon");
  EXPECT_TRUE(drawn[0]->image->isPlaceholder);
  EXPECT_EQ(drawn[0]->image->size(), (Size{30, 20}));
}

TEST(ProgressViews, BarAndRingShowTheirProgress) {
  ProgressView bar(Rect(10, 10, 200, 2));
  struct Case {
    double set;
    double shown;
    std::string text;
  } cases[] = {{0.4, 0.4, "[####------] 40%"}, {-1, 0, "[----------] 0%"}, {7, 1, "[##########] 100%"},
               {std::nan(""), 0, "[----------] 0%"}, {0.25, 0.25, "[###-------] 25%"}};
  for (const auto& c : cases) {
    bar.setProgress(c.set);
    EXPECT_DOUBLE_EQ(bar.progress(), c.shown) << c.set;
    EXPECT_EQ(bar.bar(), c.text) << c.set;
  }
  bar.setProgress(0.5, true);
  EXPECT_EQ(bar.progressRect(), Rect(0, 0, 100, 2));
  DisplayList list = bar.drawing();
  auto fills = list.all<draw::RoundedRect>();
  ASSERT_EQ(fills.size(), 2u);  // track, then the done part
  EXPECT_EQ(fills[1]->rect, Rect(0, 0, 100, 2));
  EXPECT_EQ(fills[1]->color, bar.progressTintColor);
  EXPECT_EQ(bar.drawingDescription(), "progress [#####-----] 50%");
  bar.setProgress(0);
  EXPECT_EQ(bar.drawing().size(), 1u);  // only the track
  EXPECT_EQ(ProgressView(ProgressViewStyle::Bar).sizeThatFits(Size{80, 0}), (Size{80, 3}));

  ProgressRing ring(Rect(0, 0, 44, 44));
  ring.setProgress(0.75);
  ring.centerText = "75%";
  DisplayList ringList = ring.drawing();
  auto arcs = ringList.all<draw::Arc>();
  ASSERT_EQ(arcs.size(), 2u);
  EXPECT_DOUBLE_EQ(arcs[0]->endAngle - arcs[0]->startAngle, 2 * std::numbers::pi);  // the track
  EXPECT_DOUBLE_EQ(arcs[1]->startAngle, -std::numbers::pi / 2);                    // from the top
  EXPECT_DOUBLE_EQ(arcs[1]->endAngle - arcs[1]->startAngle, 1.5 * std::numbers::pi);
  EXPECT_DOUBLE_EQ(arcs[1]->radius, 20.5);
  EXPECT_EQ(ring.drawingDescription(), "progress ring 75% \"75%\"");
  auto texts = ringList.all<draw::DrawText>();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NEAR(texts[0]->frame.midX(), 22, 1e-9);  // centred
  EXPECT_NEAR(texts[0]->frame.midY(), 22, 1e-9);
}

class Transforms : public UiTest {};

TEST_F(Transforms, RotatedAndScaledViewsConvertAndHitTestWhereTheyShow) {
  auto container = std::make_shared<View>(Rect(0, 0, 320, 568));
  window_->addSubview(container);
  // A 100 x 20 bar centred at (160, 100), turned a quarter clockwise: it
  // now stands 20 wide and 100 high.
  auto bar = std::make_shared<View>(Rect(110, 90, 100, 20));
  container->addSubview(bar);
  bar->transform = AffineTransform::rotation(std::numbers::pi / 2);
  Rect shown = bar->transformedFrame();
  EXPECT_NEAR(shown.minX(), 150, 1e-9);
  EXPECT_NEAR(shown.minY(), 50, 1e-9);
  EXPECT_NEAR(shown.width(), 20, 1e-9);
  EXPECT_NEAR(shown.height(), 100, 1e-9);
  EXPECT_EQ(bar->frame(), Rect(110, 90, 100, 20));  // the frame stays as set
  EXPECT_EQ(window_->hitTest(Point{160, 60}), bar.get());
  EXPECT_EQ(window_->hitTest(Point{200, 100}), container.get());  // where it was before turning
  // The bar's left end went to the top.
  Point leftEnd = bar->convertPointToView(Point{0, 10}, nullptr);
  EXPECT_NEAR(leftEnd.x, 160, 1e-9);
  EXPECT_NEAR(leftEnd.y, 50, 1e-9);
  Point back = bar->convertPointFromView(Point{160, 50}, nullptr);
  EXPECT_NEAR(back.x, 0, 1e-9);
  EXPECT_NEAR(back.y, 10, 1e-9);
  // Any angle and a scale.
  bar->transform = AffineTransform::rotation(0.3).scaled(2, 2);
  Rect box = bar->convertRectToView(bar->bounds(), container.get());
  EXPECT_NEAR(box.midX(), 160, 1e-9);
  EXPECT_NEAR(box.midY(), 100, 1e-9);
  EXPECT_GT(box.width(), 190);
  bar->transform = AffineTransform::identity();
  EXPECT_EQ(bar->convertRectToView(bar->bounds(), nullptr), Rect(110, 90, 100, 20));
}

TEST_F(Transforms, TransitionsSwapTwoViewsAndFinishOnTheClock) {
  auto card = std::make_shared<View>(Rect(0, 0, 320, 400));
  window_->addSubview(card);
  auto front = std::make_shared<View>(Rect(10, 10, 100, 100));
  auto above = std::make_shared<View>(Rect(0, 0, 5, 5));
  card->addSubview(front);
  card->addSubview(above);
  auto back = std::make_shared<View>(Rect(10, 10, 100, 100));
  int done = 0;
  bool finished = false;
  transitionFromViewToView(front, back, 0.5, kAnimationOptionTransitionFlipFromLeft, [&](bool f) {
    ++done;
    finished = f;
  });
  // The swap shows at once, in the same place among the siblings.
  ASSERT_EQ(card->subviews().size(), 2u);
  EXPECT_EQ(card->subviews()[0], back);
  EXPECT_EQ(front->superview(), nullptr);
  EXPECT_EQ(lastViewTransition().transition, kAnimationOptionTransitionFlipFromLeft);
  EXPECT_EQ(lastViewTransition().container, card.get());
  advance(0.4);
  EXPECT_EQ(done, 0);
  advance(0.2);
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(finished);
  // Showing and hiding keeps both in the tree.
  transitionFromViewToView(back, above, 0.3,
                           kAnimationOptionTransitionCrossDissolve | kAnimationOptionShowHideTransitionViews);
  EXPECT_TRUE(back->hidden);
  EXPECT_FALSE(above->hidden);
  EXPECT_EQ(back->superview(), card.get());
  // A view outside any tree cannot be swapped; the completion says so.
  transitionFromViewToView(front, back, 0.3, kAnimationOptionTransitionCurlUp, [&](bool f) {
    ++done;
    finished = f;
  });
  pump();
  EXPECT_EQ(done, 2);
  EXPECT_FALSE(finished);
  // A transition over one view's changes.
  bool changed = false;
  transitionWithView(*card, 0.25, kAnimationOptionTransitionCurlDown, [&] { changed = true; });
  EXPECT_TRUE(changed);
  EXPECT_EQ(lastViewTransition().transition, kAnimationOptionTransitionCurlDown);
  advance(1);
}

TEST_F(Transforms, TheScreenSizeIsSettableForBothPhones) {
  EXPECT_EQ(Screen::bounds(), Rect(0, 0, 320, 568));
  EXPECT_TRUE(Screen::isTall());
  {
    ScopedScreenSize small(Size{320, 480});
    EXPECT_FALSE(Screen::isTall());
    EXPECT_EQ(Screen::pixelSize(), (Size{640, 960}));
    EXPECT_EQ(Screen::applicationFrame(), Rect(0, 20, 320, 460));
    Window w;
    EXPECT_EQ(w.frame(), Rect(0, 0, 320, 480));
    EXPECT_EQ(TabBar().frame().maxY(), 480);
    EXPECT_EQ(Keyboard::shownFrame().maxY(), 480);
  }
  EXPECT_EQ(Screen::height(), 568);
  Screen::setSize(Size{0, 0});  // no area: the default
  EXPECT_EQ(Screen::size(), (Size{320, 568}));
}

// A gradient-backed view paints its layer over its bounds: colours spread
// evenly or at their locations, the points taken in the bounds' unit square.
TEST(CustomDrawing, AGradientLayerPaintsItsColoursAlongItsPoints) {
  const Color a = Color::rgb255(10, 20, 30), b = Color::rgb255(40, 50, 60), c = Color::rgb255(70, 80, 90);
  const struct {
    const char* name;
    std::vector<Color> colors;
    std::vector<double> locations;
    std::vector<GradientStop> stops;
  } cases[] = {
      {"none", {}, {}, {}},
      {"one colour fills", {a}, {}, {{0, a}, {1, a}}},
      {"evenly spread", {a, b, c}, {}, {{0, a}, {0.5, b}, {1, c}}},
      {"placed", {a, b, c}, {0, 0.2, 1}, {{0, a}, {0.2, b}, {1, c}}},
      {"locations of another count are not used", {a, b, c}, {0.3, 0.6}, {{0, a}, {0.5, b}, {1, c}}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    auto view = std::make_shared<GradientLayerView>(Rect(5, 7, 100, 40));
    view->gradientLayer().setColors(k.colors);
    view->gradientLayer().locations = k.locations;
    const DisplayList list = view->drawing();
    if (k.stops.empty()) {
      EXPECT_EQ(list.count<draw::Gradient>(), 0u);
      continue;
    }
    ASSERT_EQ(list.count<draw::Gradient>(), 1u);
    const auto* g = list.all<draw::Gradient>()[0];
    EXPECT_EQ(g->stops, k.stops);
    EXPECT_EQ(g->area, Rect(0, 0, 100, 40)) << "over the view's own bounds";
    EXPECT_EQ(g->start, (Point{50, 0}));
    EXPECT_EQ(g->end, (Point{50, 40}));
  }
  // Points elsewhere: left to right.
  auto view = std::make_shared<GradientLayerView>(Rect(0, 0, 80, 20));
  view->gradientLayer().setColors({a, b});
  view->gradientLayer().startPoint = {0, 0.5};
  view->gradientLayer().endPoint = {1, 0.5};
  const DisplayList across = view->drawing();
  ASSERT_EQ(across.count<draw::Gradient>(), 1u);
  EXPECT_EQ(across.all<draw::Gradient>()[0]->start, (Point{0, 10}));
  EXPECT_EQ(across.all<draw::Gradient>()[0]->end, (Point{80, 10}));
}
