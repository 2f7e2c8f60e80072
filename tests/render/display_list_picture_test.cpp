// Replaying recorded drawing: each kind of command lands where and how the
// list says, inside the states it saves and restores.
#if __has_include("platform/ui/display_list.h")

#include <gtest/gtest.h>

#include <cairo.h>

#include <numbers>

#include "platform/ui/display_list.h"
#include "render/display_list_replay.h"
#include "render/picture_support.h"

using namespace platform::ui;
using rendertest::Picture;

namespace {

using rendertest::kRed;
using rendertest::kGreen;
using rendertest::kBlue;
using rendertest::kWhite;

// The list replayed over a white 200 x 200 point canvas.
Picture replay(const DisplayList& list) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 200);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  {
    render::Painter painter(cr);
    render::replayDisplayList(painter, list);
  }
  cairo_destroy(cr);
  Picture p{render::imageFromSurface(s, 1), 1};
  cairo_surface_destroy(s);
  return p;
}

void expectColor(const Picture& p, double x, double y, Color c, const char* what) {
  Color got = p.at(x, y);
  EXPECT_LT(rendertest::distance(got, c), 0.08)
      << what << " at " << x << "," << y << ": " << got.red << " " << got.green << " " << got.blue;
}

}  // namespace

TEST(DisplayListPictures, ShapesClipsTransformsAndAlpha) {
  DisplayList list;
  list.add(draw::FillRect{Rect(0, 0, 50, 50), kRed});
  list.add(draw::SaveState{});
  list.add(draw::ClipRect{Rect(60, 0, 20, 20)});
  list.add(draw::FillRect{Rect(60, 0, 50, 50), kGreen});  // only its clipped corner shows
  list.add(draw::RestoreState{});
  list.add(draw::Ellipse{Rect(120, 0, 60, 60), DrawMode::Fill, kBlue});
  list.add(draw::SaveState{});
  list.add(draw::ConcatTransform{AffineTransform::translation(0, 100)});
  list.add(draw::SetAlpha{0.5});
  list.add(draw::FillRect{Rect(0, 0, 50, 50), Color::black()});
  list.add(draw::RestoreState{});
  list.add(draw::FillRect{Rect(60, 100, 20, 20), Color::black()});  // alpha restored
  list.add(draw::Arc{Point{150, 150}, 30, 0, std::numbers::pi / 2, true, DrawMode::Fill, kRed});
  Picture p = replay(list);
  expectColor(p, 25, 25, kRed, "filled rect");
  expectColor(p, 70, 10, kGreen, "inside the clip");
  expectColor(p, 90, 30, kWhite, "outside the clip");
  expectColor(p, 150, 30, kBlue, "ellipse middle");
  expectColor(p, 122, 2, kWhite, "ellipse corner");
  expectColor(p, 25, 125, Color{0.5, 0.5, 0.5, 1}, "moved, half transparent");
  expectColor(p, 70, 110, Color::black(), "after the state ended");
  expectColor(p, 160, 160, kRed, "sector below right of the centre (clockwise from +x)");
  expectColor(p, 140, 140, kWhite, "no sector above left");
}

TEST(DisplayListPictures, PathsGradientsImagesAndText) {
  DisplayList list;
  Path triangle;
  triangle.moveTo(Point{0, 0}).lineTo(Point{60, 0}).lineTo(Point{0, 60}).close();
  list.add(draw::DrawPath{triangle, DrawMode::Fill, kBlue});
  draw::Gradient g;
  g.area = Rect(100, 0, 100, 20);
  g.start = Point{100, 0};
  g.end = Point{200, 0};
  g.stops = {{0, kRed}, {1, kBlue}};
  list.add(g);
  Canvas c(12, 12);
  c.fill(kRed);
  c.fillRect(Rect(4, 4, 4, 4), kGreen);
  list.add(draw::DrawImage{c.image(), "frame", Rect(0, 100, 120, 40), true, EdgeInsets{4, 4, 4, 4}});
  draw::DrawText text;
  TextFragment f;
  f.text = "你好";
  f.frame = Rect(0, 160, 40, 24);
  f.baseline = 180;
  f.font = Font::systemFont(20);
  f.color = Color::black();
  text.fragments.push_back(f);
  list.add(text);
  Picture p = replay(list);
  expectColor(p, 10, 10, kBlue, "inside the triangle");
  expectColor(p, 50, 50, kWhite, "outside the triangle");
  EXPECT_GT(p.at(105, 10).red, 0.8);
  EXPECT_GT(p.at(195, 10).blue, 0.8);
  expectColor(p, 2, 120, kRed, "left cap kept");
  expectColor(p, 60, 120, kGreen, "middle stretched");
  EXPECT_GT(p.ink(Rect(0, 160, 40, 24), kWhite), 30);
  EXPECT_EQ(p.ink(Rect(44, 160, 100, 24), kWhite), 0);
}

// A shadow falls below a shape by its offset, fades out past its blur, and
// ends with the state it was set in; the shape itself stays on top.
TEST(DisplayListPictures, ShadowsFallByTheirOffsetAndEndWithTheirState) {
  DisplayList list;
  list.add(draw::SaveState{});
  list.add(draw::SetShadow{Size{0, 10}, 2, kBlue});
  list.add(draw::FillRect{Rect(20, 20, 40, 20), kRed});
  list.add(draw::RestoreState{});
  list.add(draw::FillRect{Rect(120, 20, 40, 20), kRed});  // after the state: no shadow
  list.add(draw::SetShadow{Size{5, 0}, 0, kGreen});
  list.add(draw::SetShadow{Size{5, 0}, 0, Color::clear()});  // a clear colour ends it
  list.add(draw::FillRect{Rect(20, 100, 40, 20), kRed});
  Picture p = replay(list);
  expectColor(p, 40, 30, kRed, "the shape over its own shadow");
  expectColor(p, 40, 46, kBlue, "the shadow below the shape");
  expectColor(p, 40, 58, kWhite, "past the offset and the blur");
  EXPECT_GT(p.at(40, 50).blue, p.at(40, 50).red) << "the blur softens the edge, still blue";
  expectColor(p, 140, 46, kWhite, "no shadow once the state is restored");
  expectColor(p, 62, 110, kWhite, "a cleared shadow casts nothing");
}

// Clearing makes a part of the drawing itself transparent: what lies under
// the view shows through, not a hole in the picture.
TEST(DisplayListPictures, ClearingReachesOnlyTheDrawingsOwnPaint) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 200);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 0, 1, 0);  // what lies below the view
  cairo_paint(cr);
  DisplayList list;
  list.add(draw::FillRect{Rect(0, 0, 100, 100), kRed});
  list.add(draw::ClearRect{Rect(20, 20, 40, 40)});
  list.add(draw::FillRect{Rect(30, 30, 10, 10), kBlue});  // drawn after the clearing
  {
    render::Painter painter(cr);
    render::replayDisplayList(painter, list);
  }
  cairo_destroy(cr);
  Picture p{render::imageFromSurface(s, 1), 1};
  cairo_surface_destroy(s);
  expectColor(p, 10, 10, kRed, "the drawing outside the cleared part");
  expectColor(p, 50, 50, kGreen, "the background through the cleared part");
  expectColor(p, 35, 35, kBlue, "paint after the clearing");
}

#endif
