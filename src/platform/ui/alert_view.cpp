/*
 * Runs alerts and action sheets as entries in one shared list of shown panels, and works out where
 * a sheet and its added views lie. Both kinds enter the list through present. A tap or a dismissal
 * from code goes through close, which calls the hooks that forward to the delegate, takes the
 * panel off the list and then runs the completion. The sheet's layout is computed afresh from its
 * title, buttons and added views, so the view host has to be placed again whenever these change.
 */
#include "platform/ui/alert_view.h"

#include <algorithm>

#include "platform/ui/screen.h"
#include "platform/ui/text_measurer.h"
#include "platform/ui/utf16.h"
#include "platform/ui/view.h"

namespace platform::ui {

namespace {
// The strong references in this list keep a shown panel alive when nobody else holds it. Panels
// are appended as they show, so the last one is in front.
std::vector<std::shared_ptr<ModalPanel>>& shownPanels() {
  static std::vector<std::shared_ptr<ModalPanel>> panels;
  return panels;
}
}  // namespace

int ModalPanel::addButtonWithTitle(const std::string& t) {
  buttons_.push_back(t);
  return static_cast<int>(buttons_.size()) - 1;
}

std::string ModalPanel::buttonTitleAtIndex(int index) const {
  return index >= 0 && index < numberOfButtons() ? buttons_[index] : "";
}

// With cancel at 0 and one more button this gives 1; with cancel last it gives 0; with cancel as
// the sole button it gives -1.
int ModalPanel::firstOtherButtonIndex() const {
  for (int i = 0; i < numberOfButtons(); ++i) {
    if (i != cancelButtonIndex) return i;
  }
  return -1;
}

// Returns a copy, so a caller can answer panels while walking the result.
std::vector<std::shared_ptr<ModalPanel>> ModalPanel::visiblePanels() { return shownPanels(); }

std::shared_ptr<ModalPanel> ModalPanel::frontPanel() {
  auto& p = shownPanels();
  return p.empty() ? nullptr : p.back();
}

void ModalPanel::dismissAllWithoutCalls() {
  // The panels stay alive in the local vector until their flags are reset, and the shared list is
  // already empty when they are released.
  auto panels = std::move(shownPanels());
  shownPanels().clear();
  for (auto& p : panels) p->visible_ = false;
}

// The panel must be owned by a shared_ptr, or shared_from_this fails. The visible check keeps a
// panel from being listed twice.
void ModalPanel::present() {
  if (visible_) return;
  visible_ = true;
  shownPanels().push_back(shared_from_this());
}

void ModalPanel::close(int index) {
  // Erasing the list entry may drop the last other reference, and members are still used after it.
  // The will-dismiss call finds the panel visible and listed; the did-dismiss call finds it hidden
  // and gone, so it may be shown again from there.
  auto keep = shared_from_this();
  notifyWillDismiss(index);
  visible_ = false;
  auto& p = shownPanels();
  p.erase(std::remove(p.begin(), p.end(), keep), p.end());
  notifyDidDismiss(index);
  // A panel is answered once; dropping the block also frees whatever it
  // holds (often the panel itself).
  auto done = std::move(completion);
  // A moved-from function has an unspecified value, so it is emptied explicitly. This happens
  // before the block runs, so a completion set from inside the block is kept.
  completion = nullptr;
  if (done) done(index);
}

bool ModalPanel::tapButtonAtIndex(int index) {
  if (!visible_ || index < 0 || index >= numberOfButtons()) return false;
  auto keep = shared_from_this();
  notifyClicked(index);
  // The clicked handler may have dismissed the panel itself; closing again would repeat the
  // dismiss calls. The tap still counts as taken.
  if (visible_) close(index);
  return true;
}

// The index reaches the delegate and the completion as given, with no range check, and the
// animated flag has no effect.
void ModalPanel::dismissWithClickedButtonIndex(int index, bool) {
  if (!visible_) return;
  close(index);
}

AlertView::AlertView(std::string t, std::string m, AlertViewDelegate* d, const std::string& cancel,
                     const std::vector<std::string>& others)
    : delegate(d) {
  title = std::move(t);
  message = std::move(m);
  // Skipped titles take no index: cancel "No" with others "" and "Yes" gives "No" 0 and "Yes" 1.
  if (!cancel.empty()) cancelButtonIndex = addButtonWithTitle(cancel);
  for (const auto& o : others) {
    if (!o.empty()) addButtonWithTitle(o);
  }
}

std::shared_ptr<AlertView> AlertView::make(std::string t, std::string m, AlertViewDelegate* d,
                                           const std::string& cancel, const std::vector<std::string>& others) {
  return std::make_shared<AlertView>(std::move(t), std::move(m), d, cancel, others);
}

void AlertView::setAlertViewStyle(AlertViewStyle style) {
  style_ = style;
  // The fields are rebuilt even if the style is unchanged, so typed text is lost and pointers from
  // textFieldAtIndex no longer hold.
  fields_.clear();
  int count = style == AlertViewStyle::Default ? 0 : (style == AlertViewStyle::LoginAndPasswordInput ? 2 : 1);
  for (int i = 0; i < count; ++i) {
    auto f = std::make_shared<TextField>();
    // Index 1 exists just in the login style, where it is the password field.
    f->secureTextEntry = style == AlertViewStyle::SecureTextInput || i == 1;
    fields_.push_back(f);
  }
}

TextField* AlertView::textFieldAtIndex(int index) {
  return index >= 0 && index < static_cast<int>(fields_.size()) ? fields_[index].get() : nullptr;
}

void AlertView::show() {
  // Checked here as well as in present, so that showing a visible alert makes no delegate calls.
  if (isVisible()) return;
  if (delegate) delegate->willPresentAlertView(*this);
  present();
  if (delegate) delegate->didPresentAlertView(*this);
}

// The delegate is optional in these hooks; without one the panel still closes and its completion
// still runs.
void AlertView::notifyClicked(int i) {
  if (delegate) delegate->alertViewClickedButtonAtIndex(*this, i);
}
void AlertView::notifyWillDismiss(int i) {
  if (delegate) delegate->alertViewWillDismissWithButtonIndex(*this, i);
}
void AlertView::notifyDidDismiss(int i) {
  if (delegate) delegate->alertViewDidDismissWithButtonIndex(*this, i);
}

ActionSheet::ActionSheet(std::string t, ActionSheetDelegate* d, const std::string& cancel,
                         const std::string& destructive, const std::vector<std::string>& others)
    : delegate(d) {
  title = std::move(t);
  if (!destructive.empty()) destructiveButtonIndex = addButtonWithTitle(destructive);
  for (const auto& o : others) {
    if (!o.empty()) addButtonWithTitle(o);
  }
  if (!cancel.empty()) cancelButtonIndex = addButtonWithTitle(cancel);
}

bool ActionSheet::isBlack() const {
  const bool black =
      actionSheetStyle == ActionSheetStyle::BlackOpaque || actionSheetStyle == ActionSheetStyle::BlackTranslucent;
  // From system 7 on the black styles have no effect here.
  return black && Device::current().systemVersionBefore(7);
}

std::shared_ptr<ActionSheet> ActionSheet::make(std::string t, ActionSheetDelegate* d, const std::string& cancel,
                                               const std::string& destructive,
                                               const std::vector<std::string>& others) {
  return std::make_shared<ActionSheet>(std::move(t), d, cancel, destructive, others);
}

void ActionSheet::showInView(View*) {
  // The owner restyles the sheet just before it shows.
  if (!isVisible() && delegate) delegate->willPresentActionSheet(*this);
  // The delegate may have changed the title or buttons, which moves the sheet, so the host is
  // placed after that call. The view argument is unused; the whole screen is the frame of
  // reference.
  if (host_) contentHost(Screen::bounds());
  present();
}

// Builds from the bottom up. On a 320 x 480 screen with no title and three buttons, one of them
// cancel, the cancel button's top is 480 - 8 - 57 = 415, the group ends at 407 and its two buttons
// put its top at 293.
ActionSheet::Layout ActionSheet::layoutInScreen(Rect screen) const {
  Layout l;
  const double width = screen.width() - 2 * kMarginPoints;
  const int n = numberOfButtons();
  // An index out of range counts as no cancel button, so all the buttons are then counted in the
  // group.
  const int cancel = cancelButtonIndex >= 0 && cancelButtonIndex < n ? cancelButtonIndex : -1;
  if (!title.empty()) {
    auto measurer = TextMeasurer::current();
    const Font font = Font::systemFont(kTitleFontPoints);
    auto lines = measurer.layout(toUtf16(title), font, width - 32, LineBreakMode::WordWrap);
    l.titleHeight = measurer.lineHeight(font) * static_cast<double>(lines.size()) + 28;
  }
  const int others = n - (cancel >= 0 ? 1 : 0);
  double groupH = l.titleHeight + kButtonHeightPoints * others;
  double bottom = screen.maxY() - kMarginPoints;
  if (cancel >= 0) {
    l.cancel = Rect(screen.minX() + kMarginPoints, bottom - kButtonHeightPoints, width, kButtonHeightPoints);
    bottom = l.cancel.minY() - kMarginPoints;
  }
  // The owner's views need more room than the title's line feeds made (the
  // lines are shorter here than on a phone): the sheet rises until they are
  // whole on the screen.
  double content = 0;
  if (host_) {
    for (const auto& v : host_->subviews()) content = std::max(content, v->frame().maxY());
  }
  // This is the sheet's height before it grows, comparable with content because added views
  // measure y from the sheet's top. In the example above room is 187; a view ending at 200 adds 13
  // and lifts the group's top to 280.
  const double room = screen.maxY() - (bottom - groupH);
  if (content > room) groupH += content - room;
  l.group = Rect(screen.minX() + kMarginPoints, bottom - groupH, width, groupH);
  l.sheet = Rect(screen.minX(), l.group.minY(), screen.width(), screen.maxY() - l.group.minY());
  return l;
}

void ActionSheet::addSubview(std::shared_ptr<View> view) {
  if (!view) return;
  if (!host_) host_ = std::make_shared<View>();
  host_->addSubview(std::move(view));
  // The new view may reach lower than the others and raise the sheet, so the host's frame is
  // computed again.
  contentHost(Screen::bounds());
}

bool ActionSheet::hasContent() const { return host_ && !host_->subviews().empty(); }

View& ActionSheet::contentHost(Rect screen) {
  if (!host_) host_ = std::make_shared<View>();
  host_->setFrame(layoutInScreen(screen).sheet);
  return *host_;
}

View* ActionSheet::hitTestContent(Point screenPoint, Rect screen) {
  // Leaving early avoids creating an empty host for a sheet without views. Otherwise the host is
  // placed for this screen first, since the point is converted through its frame.
  if (!hasContent()) return nullptr;
  View& host = contentHost(screen);
  const Point p = host.convertPointFromView(screenPoint, nullptr);
  View* hit = host.hitTest(p);
  // The host itself is the sheet's background: it takes no touch.
  return hit == &host ? nullptr : hit;
}

void ActionSheet::notifyClicked(int i) {
  if (delegate) delegate->actionSheetClickedButtonAtIndex(*this, i);
}
void ActionSheet::notifyWillDismiss(int i) {
  if (delegate) delegate->actionSheetWillDismissWithButtonIndex(*this, i);
}
void ActionSheet::notifyDidDismiss(int i) {
  if (delegate) delegate->actionSheetDidDismissWithButtonIndex(*this, i);
}

}  // namespace platform::ui
