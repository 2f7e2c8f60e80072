/*
 * Three list pages that show project names from a GetProjectDataProvider and hand one chosen
 * record back. Each page creates its provider with itself as delegate and reads table rows
 * straight from the provider's allDatas, so a table has to be reloaded when that list changes. The
 * two pickers query as soon as they load, while the search layer, a child of the first picker,
 * asks only when a keyword is submitted. A choice in the layer goes to the picker through
 * selectedItemBlock, and the picker passes it on and closes. Stored callbacks hold the page
 * weakly, and each destructor clears the provider's pointer back to it.
 */
#include "office/projects/project_pickers.h"

#include "NetWorks/cache/release_at_exit.h"
#include "Utils/bar_adjustments.h"
#include "Utils/qz_utils.h"
#include "office/projects/project_figures.h"
#include "office/projects/project_rows.h"
#include "platform/notification_center.h"
#include "platform/ui/animation.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/screen.h"
#include "platform/ui/table_view_cell.h"

using platform::ui::Color;
using platform::ui::Rect;

namespace {

// Both the bar's height and the top edge of the list and search layer, in viewDidLoad and again in
// the slide animation, so the parts stay flush.
constexpr double kPickerSearchBarHeight = 44;
constexpr double kPickerSearchSlideSeconds = 0.35;

// A reused cell may still carry the check mark of the row it showed before, so both accessory
// settings are cleared each time. Selection style and text colour are not reset here; a caller
// that needs particular ones sets them on the returned cell.
platform::ui::TableViewCellPtr projectNameCell(platform::ui::TableView& table, const std::string& name) {
  auto cell = table.dequeueReusableCellWithIdentifier("cellIndentify");
  if (!cell) cell = std::make_shared<platform::ui::TableViewCell>(platform::ui::TableViewCellStyle::Default, "cellIndentify");
  cell->textLabel().font = platform::ui::Font::systemFont(17);
  cell->textLabel().text = name;
  cell->accessoryView = nullptr;
  cell->accessoryType = platform::ui::TableViewCellAccessoryType::None;
  return cell;
}

// Gives null when the provider has been released or the row is outside the list: with 3 records,
// rows 0 to 2 are found and row 3 is null. The pointer leads into allDatas itself, so it must not
// be used after that list changes.
const networks::ObjectPtr* rowOf(const std::shared_ptr<GetProjectDataProvider>& p, platform::ui::IndexPath ip) {
  if (!p || ip.row < 0 || ip.row >= static_cast<int>(p->allDatas.size())) return nullptr;
  return &p->allDatas[static_cast<size_t>(ip.row)];
}

}  // namespace

// ---- search layer

SearchProjectBelongViewController::~SearchProjectBelongViewController() {
  // The provider keeps a plain pointer to its delegate and may be held elsewhere, so the pointer
  // is cleared before this object goes.
  if (provider) provider->delegate = nullptr;
}

// Prepares the provider but sends no request; the first one goes out from
// searchContactWithKeyWord.
void SearchProjectBelongViewController::viewDidLoad() {
  QZListViewController::viewDidLoad();
  provider = DataProvider::initWithDelegate<GetProjectDataProvider>(this);
  setMyProvider(provider);
  std::weak_ptr<ViewController> weak = weak_from_this();
  // Two references are dropped, the base class's and this one, because either alone would keep the
  // provider alive. The weak pointer keeps the registered callback from holding the page.
  networks::releaseAtExit(weak_from_this(), [weak] {
    if (auto s = std::static_pointer_cast<SearchProjectBelongViewController>(weak.lock())) {
      s->setMyProvider(nullptr);
      s->provider.reset();
    }
  });
  addLayerViews();
}

// Needs the provider made in viewDidLoad. Empty text returns at once and leaves the previous
// keyword and results alone. Otherwise the parameters are set before refresh() so that the request
// carries them: project type 0 as in the picker's own list, but request type 2 with a name instead
// of type 1.
void SearchProjectBelongViewController::searchContactWithKeyWord(const std::string& text) {
  if (text.empty()) return;
  provider->setParamListWithUserIdProjectTypeGetProjectRequestTypeProjectName(QZUtils::getLoginName(), 0, 2, text);
  keyWord = text;
  provider->updateAllDatas();
  provider->refresh();
  showSearching();
}

int SearchProjectBelongViewController::tableViewNumberOfRowsInSection(platform::ui::TableView&, int) {
  return provider ? static_cast<int>(provider->allDatas.size()) : 0;
}

platform::ui::TableViewCellPtr SearchProjectBelongViewController::tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                                                                                platform::ui::IndexPath ip) {
  const auto* row = rowOf(provider, ip);
  // A row that is no longer in the list gives a blank cell instead of reading past the end.
  auto cell = projectNameCell(table, row ? office::rowText(**row, "taskName") : "");
  // Turns off only the highlight; taps are still reported to the delegate.
  cell->selectionStyle = platform::ui::TableViewCellSelectionStyle::None;
  return cell;
}

void SearchProjectBelongViewController::tableViewDidSelectRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) {
  const auto* row = rowOf(provider, ip);
  // The block receives a reference to the element inside allDatas, so a receiver that keeps the
  // project has to copy it.
  if (row && selectedItemBlock) selectedItemBlock(*row);
}

// ---- "归属项目"

ProjectViewBelongToController::~ProjectViewBelongToController() {
  if (provider) provider->delegate = nullptr;
}

void ProjectViewBelongToController::viewDidLoad() {
  QZListViewController::viewDidLoad();
  QZViewController::setTitle("归属项目");
  std::weak_ptr<ViewController> weak = weak_from_this();
  // Shared by the callbacks below. It yields null once the page is gone, so each callback must
  // test the result, and while it runs the returned pointer keeps the page alive.
  auto self = [weak] { return std::static_pointer_cast<ProjectViewBelongToController>(weak.lock()); };
  if (bbiBack) bbiBack->action = [self](platform::ui::BarButtonItem&) {
    if (auto s = self()) s->close();
  };
  const double w = view()->bounds().width();
  const double h = view()->bounds().height();
  searchBar = std::make_shared<platform::ui::SearchBar>(Rect(0, 0, w, kPickerSearchBarHeight));
  searchBar->delegate = this;
  bar_adjustments::amendSearchBarView(*searchBar);
  view()->addSubview(searchBar);
  // The list takes what the bar leaves: in a view 600 high it starts at 44 and is 556 high.
  tableView = std::make_shared<platform::ui::TableView>(Rect(0, kPickerSearchBarHeight, w, h - kPickerSearchBarHeight),
                                                        platform::ui::TableViewStyle::Plain);
  tableView->setDataSource(this);
  tableView->setDelegate(this);
  view()->addSubview(tableView);
  addRefreshLoadMoreView(0);
  pullView = std::make_unique<office::ProjectPullView>(*this);
  provider = DataProvider::initWithDelegate<GetProjectDataProvider>(this);
  networks::releaseAtExit(weak_from_this(), [self] {
    if (auto s = self()) {
      s->setMyProvider(nullptr);
      s->provider.reset();
    }
  });
  setMyProvider(provider);
  // Project type 0, request type 1. The parameters have to be in place before query() sends them.
  provider->setParamListWithUserIdProjectTypeGetProjectRequestType(QZUtils::getLoginName(), 0, 1);
  provider->query();

  searchViewController = std::make_shared<SearchProjectBelongViewController>();
  addChildViewController(searchViewController);
  // Asking for the view loads it, which runs the layer's viewDidLoad and creates its provider; a
  // search could not run without this. The layer covers exactly the list's area and is added after
  // the table, so it lies on top when shown.
  auto layer = searchViewController->view();
  layer->setFrame(Rect(0, kPickerSearchBarHeight, w, h - kPickerSearchBarHeight));
  layer->hidden = true;
  view()->addSubview(layer);
  // A touch on the layer abandons the search in the same steps as the cancel button.
  searchViewController->touchViewEndEventBlock = [self] {
    auto s = self();
    if (!s) return;
    s->searchBar->setText("");
    s->searchBar->textField().resignFirstResponder();
    s->setSearchControllerHidden(true);
  };
  // A choice in the search layer leaves the project chosen before as it was.
  searchViewController->selectedItemBlock = [self](const networks::ObjectPtr& project) {
    auto s = self();
    if (!s) return;
    // Delegate and block are independent; if both are set, both receive the project. Here they run
    // before close(), whereas a tap in the main list closes first.
    if (s->delegate) s->delegate->selectedProjectEntit(*s, project);
    if (s->block) s->block(project);
    s->close();
  };
}

void ProjectViewBelongToController::close() { dismissViewControllerAnimated(true); }

void ProjectViewBelongToController::customStartRefresh() {
  if (provider) provider->refresh();
}

void ProjectViewBelongToController::netRequestBegin(DataProvider* p) {
  QZListViewController::netRequestBegin(p);
  if (pullView) pullView->follow();
}

// The table is reloaded before follow(), so the pull view is adjusted to the new rows.
void ProjectViewBelongToController::querySuccessed(DataProvider* p) {
  QZListViewController::querySuccessed(p);
  if (tableView) tableView->reloadData();
  if (pullView) pullView->follow();
}

// A failed request reloads too, keeping the table in step with whatever the provider now holds.
void ProjectViewBelongToController::netRequestFailed(DataProvider* p) {
  QZListViewController::netRequestFailed(p);
  if (tableView) tableView->reloadData();
  if (pullView) pullView->follow();
}

// False opens the search layer and hides the navigation bar; true does the reverse. Opening is
// requested both when editing begins and on each text change, so repeated calls must give the same
// layout.
void ProjectViewBelongToController::setSearchControllerHidden(bool hidden) {
  if (auto nav = navigationController()) nav->setNavigationBarHidden(!hidden, true);
  searchViewController->setSearchControllerHidden(hidden);
  // Without the navigation bar the page reaches up under the status bar:
  // the search bar slides down below it and the list and the layer follow
  // the bar; closing slides them back.
  double under = 0;
  if (!hidden && view()->window()) {
    // Converting to a null view gives window coordinates. With a status bar of 20, a page top at 0
    // gives an offset of 20, and a top at 20 or lower gives 0.
    const double top = view()->convertRectToView(view()->bounds(), nullptr).minY();
    under = std::max(0.0, platform::ui::Screen::kStatusBarHeightPoints - top);
  }
  std::weak_ptr<ViewController> weak = weak_from_this();
  platform::ui::animateWithDuration(kPickerSearchSlideSeconds, [weak, under] {
    auto self = std::static_pointer_cast<ProjectViewBelongToController>(weak.lock());
    if (!self) return;
    const double below = kPickerSearchBarHeight + under;
    if (self->searchBar) {
      Rect f = self->searchBar->frame();
      f.origin.y = under;
      self->searchBar->setFrame(f);
    }
    // The layer's view is used only if already loaded, since asking for it would load it.
    for (platform::ui::View* v : {static_cast<platform::ui::View*>(self->tableView.get()),
                                  self->searchViewController && self->searchViewController->isViewLoaded()
                                      ? self->searchViewController->view().get()
                                      : nullptr}) {
      if (!v) continue;
      Rect f = v->frame();
      // Keeps the bottom edge fixed while the top moves. With an offset of 20, a list at 44 and
      // 556 high becomes 556 + 44 - 64 = 536 at 64; closing gives 536 + 64 - 44 = 556 again. The
      // height must be computed before origin.y is overwritten.
      f.size.height = std::max(0.0, f.size.height + f.origin.y - below);
      f.origin.y = below;
      v->setFrame(f);
    }
  });
}

bool ProjectViewBelongToController::searchBarShouldBeginEditing(platform::ui::SearchBar& bar) {
  bar.setShowsCancelButton(true, true);
  // Adjusts the cancel button, so it follows the call that shows it.
  bar_adjustments::amendCancelBtn(bar);
  return true;
}
void ProjectViewBelongToController::searchBarTextDidBeginEditing(platform::ui::SearchBar& bar) {
  bar.setText("");
  setSearchControllerHidden(false);
}
// Only the cancel button goes. The layer stays open, so results remain visible after the keyboard
// closes.
void ProjectViewBelongToController::searchBarTextDidEndEditing(platform::ui::SearchBar& bar) {
  bar.setShowsCancelButton(false, true);
}
void ProjectViewBelongToController::searchBarTextDidChange(platform::ui::SearchBar&, const std::string& text) {
  // Empty text is ignored, so clearing the bar does not open the layer.
  if (!text.empty()) setSearchControllerHidden(false);
}
void ProjectViewBelongToController::searchBarSearchButtonClicked(platform::ui::SearchBar& bar) {
  searchViewController->searchContactWithKeyWord(bar.text());
}
void ProjectViewBelongToController::searchBarCancelButtonClicked(platform::ui::SearchBar& bar) {
  bar.setText("");
  bar.textField().resignFirstResponder();
  setSearchControllerHidden(true);
}

int ProjectViewBelongToController::tableViewNumberOfRowsInSection(platform::ui::TableView&, int) {
  return provider ? static_cast<int>(provider->allDatas.size()) : 0;
}

platform::ui::TableViewCellPtr ProjectViewBelongToController::tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                                                                            platform::ui::IndexPath ip) {
  const auto* row = rowOf(provider, ip);
  auto cell = projectNameCell(table, row ? office::rowText(**row, "taskName") : "");
  cell->selectionStyle = platform::ui::TableViewCellSelectionStyle::Gray;
  // Compares by projectId, not by pointer, because a new query may deliver the same project as
  // another object. With no earlier choice nothing is marked.
  if (row && currentProj && office::rowText(**row, "projectId") == office::rowText(*currentProj, "projectId")) {
    auto check = std::make_shared<platform::ui::ImageView>(Rect(0, 0, 15, 15));
    check->image = platform::ui::Image::imageNamed("oa_project_check.png");
    check->accessibilityLabel = "chosen";
    cell->accessoryView = check;
  }
  return cell;
}

void ProjectViewBelongToController::tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table, platform::ui::IndexPath ip) {
  const auto* row = rowOf(provider, ip);
  if (!row) return;
  // Copied out of the list, because closing or a receiver may change allDatas and leave the row
  // pointer dangling.
  const networks::ObjectPtr project = *row;
  // Closing lets go of the page; it stays until this choice is handed over.
  const auto keep = shared_from_this();
  close();
  if (delegate) delegate->selectedProjectEntit(*this, project);
  if (block) block(project);
  currentProj = project;
  // Redraws the tapped row so that it picks up the check mark from the new currentProj.
  table.reloadRowsAtIndexPaths({ip}, platform::ui::TableViewRowAnimation::Fade);
}

// ---- "固定项目"

SelectFixationProjectViewController::~SelectFixationProjectViewController() {
  if (dataProvider) dataProvider->delegate = nullptr;
}

// Sends a single query for project type 1. The provider is not passed to setMyProvider, so the
// exit callback has just one reference to drop.
void SelectFixationProjectViewController::viewDidLoad() {
  QZListViewController::viewDidLoad();
  QZViewController::setTitle("固定项目");
  std::weak_ptr<ViewController> weak = weak_from_this();
  auto self = [weak] { return std::static_pointer_cast<SelectFixationProjectViewController>(weak.lock()); };
  if (bbiBack) bbiBack->action = [self](platform::ui::BarButtonItem&) {
    if (auto s = self()) s->close();
  };
  tableView = std::make_shared<platform::ui::TableView>(view()->bounds(), platform::ui::TableViewStyle::Plain);
  tableView->setDataSource(this);
  tableView->setDelegate(this);
  view()->addSubview(tableView);
  dataProvider = DataProvider::initWithDelegate<GetProjectDataProvider>(this);
  networks::releaseAtExit(weak_from_this(), [self] {
    if (auto s = self()) s->dataProvider.reset();
  });
  dataProvider->setParamListWithUserIdProjectTypeGetProjectRequestType(QZUtils::getLoginName(), 1, 1);
  // Must exist before query(), because both result callbacks call hide() on it without a test.
  progressHUD = std::make_shared<shell::ProgressOverlay>(*view(), "正在获取");
  progressHUD->show();
  dataProvider->query();
}

void SelectFixationProjectViewController::close() { dismissViewControllerAnimated(true); }

void SelectFixationProjectViewController::querySuccessed(DataProvider* p) {
  QZListViewController::querySuccessed(p);
  if (tableView) tableView->reloadData();
  progressHUD->hide();
}

// Ends the progress display as success does, but leaves the table as it was.
void SelectFixationProjectViewController::netRequestFailed(DataProvider* p) {
  QZListViewController::netRequestFailed(p);
  progressHUD->hide();
}

int SelectFixationProjectViewController::tableViewNumberOfRowsInSection(platform::ui::TableView&, int) {
  return dataProvider ? static_cast<int>(dataProvider->allDatas.size()) : 0;
}

platform::ui::TableViewCellPtr SelectFixationProjectViewController::tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                                                                                  platform::ui::IndexPath ip) {
  const auto* row = rowOf(dataProvider, ip);
  auto cell = projectNameCell(table, row ? office::rowText(**row, "taskName") : "");
  cell->textLabel().textColor = office::nameColour();
  return cell;
}

void SelectFixationProjectViewController::tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table,
                                                                           platform::ui::IndexPath ip) {
  // Holds the page, and through it the table, until the deselect call at the end, even if closing
  // drops the last other reference.
  const auto keep = shared_from_this();
  const auto* row = rowOf(dataProvider, ip);
  // Without a delegate the tap has no receiver, so the picker stays open and the row is merely
  // deselected.
  if (row && delegate) {
    delegate->selectedFixationProject(*row);
    close();
  }
  table.deselectRowAtIndexPath(ip, true);
}
