/*
 * Draws the radar disc with its dots and, in a separate view, the shade that leaves the viewing
 * window open. Drawing works from the public fields as they are at that moment, so the items must
 * already be measured from the user's place. The dots and the console text share plotPoint, so the
 * count agrees with the disc.
 */
#include "hybrid/ar/radar.h"

#include <cmath>
#include <cstdio>

#include "platform/ui/graphics_context.h"

namespace hybrid::ar {
namespace {
constexpr double kRadarTwoPi = 2 * M_PI;
double radarRadians(double degrees) { return degrees * M_PI / 180.0; }
}  // namespace

Radar::Radar(platform::ui::Rect frame) : View(frame) {
  backgroundColor = platform::ui::Color::clear();
  opaque = false;
  accessibilityLabel = "radar";
}

std::optional<platform::ui::Point> Radar::plotPoint(const PoiItem& item, float radiusKm) {
  const double range = static_cast<double>(radiusKm) * 1000.0;
  // No radius, no scale: nothing can be placed (never a division by zero).
  if (!(range > 0)) return std::nullopt;
  // With a radius of 1 km a point stands for 33.3 m: an item 600 m due east lands 18 points out,
  // at (48, 30), and one at 900 m, 27 points out, is dropped.
  const double scale = range / kCentrePoints;  // metres per point
  double x = 0, y = 0;
  // An azimuth outside one turn leaves the position at (0, 0), whose squared distance from the
  // centre, 1800, fails the rim test of 676 below.
  if (item.azimuth >= 0 && item.azimuth < kRadarTwoPi) {
    const double d = item.radialDistance / scale;
    x = kCentrePoints + d * std::sin(item.azimuth);
    // Screen y grows downwards, so north is subtracted.
    y = kCentrePoints - d * std::cos(item.azimuth);
  }
  const double dx = x - kCentrePoints, dy = y - kCentrePoints;
  if (!(std::floor(dx * dx + dy * dy) < kPlotRadiusPoints * kPlotRadiusPoints)) return std::nullopt;
  return platform::ui::Point{x, y};
}

void Radar::drawRect(platform::ui::GraphicsContext& g, platform::ui::Rect) {
  g.drawImageNamed(kRadarPicture, platform::ui::Rect(0.5, 0.5, 60, 60));
  range_ = radius * 1000.0f;
  for (const auto& item : pois) {
    if (!item) continue;
    if (auto p = plotPoint(*item, radius)) g.fillEllipse(platform::ui::Rect(p->x, p->y, 2, 2), platform::ui::Color::white());
  }
}

std::string Radar::consoleDescription() const {
  int shown = 0;
  for (const auto& item : pois) shown += item && plotPoint(*item, radius) ? 1 : 0;
  char text[96];
  std::snprintf(text, sizeof text, "radar %.1f km: %d of %zu points", static_cast<double>(radius), shown, pois.size());
  return text;
}

RadarViewPortView::RadarViewPortView(platform::ui::Rect frame) : View(frame) {
  backgroundColor = platform::ui::Color::clear();
  opaque = false;
  userInteractionEnabled = false;
  accessibilityLabel = "field of view";
}

void RadarViewPortView::drawRect(platform::ui::GraphicsContext& g, platform::ui::Rect) {
  const platform::ui::Point c{30, 30};
  platform::ui::Path p;
  // Starting at the centre makes a pie slice: with the first values it runs from 292.5 round to
  // 247.5 degrees, shading 315 and leaving 45 clear.
  p.moveTo(c);
  // Clockwise on the screen is the direction of growing angles: from the
  // window's end all the way round to its start.
  p.arc(c, 30, radarRadians(referenceAngle + newAngle), radarRadians(referenceAngle), true);
  p.close();
  g.fillPath(p, platform::ui::Color::black(0.5));
}

double RadarViewPortView::windowDirectionDegrees() const {
  // Screen angles start at +x (east on the disc); north is at 270.
  double d = std::fmod(referenceAngle + newAngle / 2 + 90.0, 360.0);
  // fmod keeps the sign of its input, so a negative angle needs a turn added. The first values
  // give 247.5 + 22.5 + 90 = 360, which becomes 0, due north.
  if (d < 0) d += 360;
  return d;
}

std::string RadarViewPortView::consoleDescription() const {
  char text[64];
  std::snprintf(text, sizeof text, "looking %.0f degrees from north", windowDirectionDegrees());
  return text;
}

}  // namespace hybrid::ar
