/*
 * Checks the plain data behind drawing: the list of recorded commands and its one-line
 * description, the paths with their bounds, and the affine transforms. Nothing is painted; the
 * tests build values by hand and compare the results.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "platform/ui/display_list.h"

using namespace platform::ui;

TEST(DisplayLists, DescribeCountsShapesAndNamesPicturesAndTexts) {
  DisplayList list;
  EXPECT_EQ(list.describe(), "nothing drawn");
  list.add(draw::RoundedRect{Rect(0, 0, 40, 20), 6, DrawMode::Fill, Color::white()});
  list.add(draw::SaveState{});
  list.add(draw::ClipRect{Rect(0, 0, 10, 10)});
  list.add(draw::RoundedRect{Rect(1, 1, 38, 18), 6, DrawMode::Stroke, Color::gray()});
  draw::Arc arc;
  arc.center = Point{20, 10};
  arc.radius = 8;
  arc.endAngle = std::numbers::pi;
  list.add(arc);
  list.add(draw::RestoreState{});
  auto img = Image::filled(Color::black(), Size{4, 4});
  list.add(draw::DrawImage{img, "bubble_right", Rect(0, 0, 40, 20), true, EdgeInsets{2, 2, 2, 2}});
  draw::DrawText text;
  text.plainText = "hello\nworld";
  list.add(text);
  // Shapes of one type are counted together, filled or stroked, while the save, clip and restore
  // commands are left out. The line break in the text becomes a space.
  EXPECT_EQ(list.describe(), "2 rounded rects, arc, image bubble_right, text \"hello world\"");
  EXPECT_EQ(list.count<draw::RoundedRect>(), 2u);
  ASSERT_EQ(list.all<draw::DrawImage>().size(), 1u);
  EXPECT_EQ(list.all<draw::DrawImage>()[0]->name, "bubble_right");
  // Index 2 is the clip, after the first rectangle and the saved state; described alone, it does
  // get a text.
  EXPECT_EQ(describe(list.commands[2]), "clip {{0, 0}, {10, 10}}");
}

TEST(DisplayLists, PathsBuildFiguresWithTheirBounds) {
  Path p;
  p.addRoundedRect(Rect(10, 10, 40, 20), 30);  // the radius is held to half the height
  ASSERT_EQ(p.elements.size(), 6u);
  EXPECT_EQ(p.elements[1].kind, PathElement::Kind::Arc);
  // Half of the height 20 is 10, so the asked 30 is cut to that.
  EXPECT_DOUBLE_EQ(p.elements[1].radius, 10);
  EXPECT_EQ(p.bounds(), Rect(10, 10, 40, 20));
  Path e;
  e.addEllipse(Rect(0, 0, 20, 10));
  EXPECT_EQ(e.elements.front().kind, PathElement::Kind::MoveTo);
  EXPECT_EQ(e.elements.back().kind, PathElement::Kind::Close);
  EXPECT_EQ(e.bounds(), Rect(0, 0, 20, 10));
  EXPECT_TRUE(Path().bounds().isEmpty());
}

TEST(AffineTransforms, RotateScaleConcatAndInvert) {
  auto quarter = AffineTransform::rotation(std::numbers::pi / 2);
  Point p = quarter.apply(Point{1, 0});
  EXPECT_NEAR(p.x, 0, 1e-12);
  EXPECT_NEAR(p.y, 1, 1e-12);  // clockwise on a y-down screen
  // (1, 1) becomes (2, 3) and then (7, 3); moving first would give (12, 3).
  auto t = AffineTransform::scale(2, 3).concat(AffineTransform::translation(5, 0));
  EXPECT_EQ(t.apply(Point{1, 1}), (Point{7, 3}));  // scaled first, then moved
  auto back = t.inverted().apply(Point{7, 3});
  EXPECT_NEAR(back.x, 1, 1e-12);
  EXPECT_NEAR(back.y, 1, 1e-12);
  Rect box = quarter.apply(Rect(0, 0, 40, 10));
  EXPECT_NEAR(box.width(), 10, 1e-9);
  EXPECT_NEAR(box.height(), 40, 1e-9);
  auto r = AffineTransform::identity().rotated(0.3).scaled(2, 2);
  EXPECT_NEAR(r.rotationAngle(), 0.3, 1e-12);
  EXPECT_NEAR(r.xScale(), 2, 1e-12);
  // A zero scale cannot be undone, so the inverse falls back to the identity.
  EXPECT_EQ(AffineTransform::scale(0, 1).inverted(), AffineTransform::identity());
}
