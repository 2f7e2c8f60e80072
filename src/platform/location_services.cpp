/*
 * Answers location, geocoding and place requests from process-wide tables, and keeps the state of
 * a map view. A request copies its answer out of the tables at once and posts it to the main run
 * loop, so callbacks never run inside the call that asked, and later table changes do not alter an
 * answer already queued. Location and place answers are dropped when the object that asked for
 * them is gone by then.
 */
#include "platform/location_services.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <set>

#include "platform/run_loop.h"

namespace platform {
namespace {

// The fix stays until it is replaced or cleared, while a failure lasts only for the feedFailure()
// call that sets it. The set holds the services that are started now, which remove themselves on
// stop and on destruction.
struct Feed {
  std::optional<Coordinate2D> fix;
  std::optional<int> failure;
  std::set<LocationService*> running;
  int starts = 0;
};
// Never destroyed: services that go away while the process exits still
// leave the feed.
Feed& feed() {
  static Feed* f = new Feed;
  return *f;
}

struct GeoTable {
  std::optional<ReverseGeoCodeResult> answer;
  int error = 0;
  bool refuse = false;
};
GeoTable& geo() {
  static GeoTable t;
  return t;
}

std::map<std::string, std::vector<PoiInfo>>& places() {
  static std::map<std::string, std::vector<PoiInfo>> p;
  return p;
}

}  // namespace

bool isValidCoordinate(const Coordinate2D& c) {
  // Both ends of each range are accepted; a NaN fails every comparison and so is rejected.
  return c.latitude >= -90 && c.latitude <= 90 && c.longitude >= -180 && c.longitude <= 180;
}

// ---- location ----

LocationService::LocationService() = default;
LocationService::~LocationService() {
  *alive_ = false;
  feed().running.erase(this);
}

void LocationService::startUserLocationService() {
  running_ = true;
  feed().running.insert(this);
  // Counts calls, so starting a service that already runs adds one more and delivers the kept fix
  // again.
  ++feed().starts;
  deliver();
}

void LocationService::stopUserLocationService() {
  running_ = false;
  feed().running.erase(this);
}

void LocationService::deliver() {
  if (!feed().fix && !feed().failure) return;
  // The weak pointer expires with the service, its only owner. It is tested first in the posted
  // task because running_ and delegate may be read only while the service exists.
  std::weak_ptr<bool> alive = alive_;
  // Copied here because feedFailure() clears the failure as soon as the deliveries are posted,
  // before the tasks run.
  const auto failure = feed().failure;
  const auto fix = feed().fix;
  RunLoop::main().post([this, alive, failure, fix] {
    // A service stopped after the post hears nothing, even though the task was already queued.
    if (alive.expired() || !running_ || !delegate) return;
    if (failure) {
      delegate->didFailToLocateUserWithError(*failure);
    } else if (fix) {
      delegate->didUpdateUserLocation(*fix);
    }
  });
}

void LocationService::feedFix(Coordinate2D fix) {
  feed().fix = fix;
  feed().failure.reset();
  for (LocationService* s : std::vector<LocationService*>(feed().running.begin(), feed().running.end())) s->deliver();
}

void LocationService::feedFailure(int code) {
  feed().failure = code;
  for (LocationService* s : std::vector<LocationService*>(feed().running.begin(), feed().running.end())) s->deliver();
  // Only services running now hear the failure. One started later gets the last fix again, if
  // there is one, because feeding a failure leaves the fix in place.
  feed().failure.reset();
}

void LocationService::clearFeed() {
  feed().fix.reset();
  feed().failure.reset();
  feed().starts = 0;
}

int LocationService::startCount() { return feed().starts; }

// ---- geocoder ----

bool GeoCodeSearch::reverseGeoCode(Coordinate2D where, Callback callback) {
  if (geo().refuse) return false;
  const auto answer = geo().answer;
  // The stored error code counts only along with an answer; without one the code is 1 and the
  // result carries just the requested coordinate.
  const int error = answer ? geo().error : 1;
  RunLoop::main().post([answer, error, where, callback] {
    ReverseGeoCodeResult r = answer.value_or(ReverseGeoCodeResult{});
    if (!answer) r.location = where;
    if (callback) callback(r, error);
  });
  return true;
}

void GeoCodeSearch::setAnswer(std::optional<ReverseGeoCodeResult> answer, int errorCode) {
  geo().answer = std::move(answer);
  geo().error = errorCode;
}
void GeoCodeSearch::setRefusesRequests(bool refuse) { geo().refuse = refuse; }
void GeoCodeSearch::reset() { geo() = GeoTable{}; }

// ---- place search ----

bool PoiSearch::poiSearchNearBy(int pageIndex, int pageCapacity, const std::string& keyword, Callback callback) {
  if (keyword.empty() || pageIndex < 0 || pageCapacity <= 0) return false;
  std::vector<PoiInfo> page;
  int error = 1;
  auto it = places().find(keyword);
  if (it != places().end()) {
    error = 0;
    // Pages count from 0: with 25 places and a capacity of 10, page 2 starts at 20 and holds five.
    // The factors are widened before multiplying so that the product does not overflow int.
    const size_t from = static_cast<size_t>(pageIndex) * static_cast<size_t>(pageCapacity);
    for (size_t i = from; i < it->second.size() && i < from + static_cast<size_t>(pageCapacity); ++i) {
      page.push_back(it->second[i]);
    }
    // A page past the end reports the same error as an unknown keyword: page 3 of those 25 places
    // starts at 30 and stays empty.
    if (page.empty()) error = 1;
  }
  std::weak_ptr<bool> alive = alive_;
  RunLoop::main().post([alive, page, error, callback] {
    if (!alive.expired() && callback) callback(page, error);
  });
  return true;
}

void PoiSearch::setPlaces(const std::string& keyword, std::vector<PoiInfo> list) { places()[keyword] = std::move(list); }
void PoiSearch::reset() { places().clear(); }

// ---- map view ----

MapView::MapView(ui::Rect frame) : View(frame) { backgroundColor = ui::Color::rgb255(236, 232, 222); }

AnnotationView::AnnotationView(std::string identifier)
    : View(ui::Rect(0, 0, 32, 32)), reuseIdentifier(std::move(identifier)) {}

void MapView::addAnnotation(PointAnnotation a) {
  // The delegate is asked before the pin is stored, so the map's lists do not contain it yet
  // during this call.
  std::shared_ptr<AnnotationView> view = delegate ? delegate->mapViewViewForAnnotation(*this, a) : nullptr;
  if (!view) view = std::make_shared<AnnotationView>("default");
  annotations.push_back(std::move(a));
  // Pushed together with the annotation, which keeps both lists aligned; selectAnnotation() uses
  // one index for both.
  annotationViews.push_back(std::move(view));
}

void MapView::selectAnnotation(size_t index, bool animated) {
  // An index out of range leaves the current selection and its callout untouched.
  if (index >= annotations.size()) return;
  selectedAnnotation = index;
  lastSelectionAnimated = animated;
  // The old callout must leave the view before the pointer is replaced. A pin without a callout of
  // its own just closes the open one.
  if (calloutView) calloutView->removeFromSuperview();
  calloutView = annotationViews[index]->paopaoView;
  if (calloutView) addSubview(calloutView);
  setNeedsLayout();
  layoutSubviews();
}

void MapView::layoutSubviews() {
  // The pin sits at the centre when the map is centred on it; the callout
  // opens above it.
  if (!calloutView) return;
  const auto size = calloutView->frame().size;
  // In a 320 by 200 map with its origin at 0, a 100 by 40 callout lands at x 110, y 40, so its
  // bottom edge is 20 above the centre.
  calloutView->setFrame(ui::Rect(bounds().midX() - size.width / 2, bounds().midY() - size.height - 20, size.width,
                                 size.height));
}

std::string MapView::consoleDescription() const {
  std::string s = "map";
  char buf[96];
  if (centerCoordinate) {
    std::snprintf(buf, sizeof buf, " centre %.6f,%.6f", centerCoordinate->latitude, centerCoordinate->longitude);
    s += buf;
  }
  // The zoom is rounded to a whole number, so the text for 14.6 reads "zoom 15".
  std::snprintf(buf, sizeof buf, " zoom %.0f", zoomLevel);
  s += buf;
  for (const auto& a : annotations) s += " pin \"" + a.title + "\"";
  return s;
}

}  // namespace platform
