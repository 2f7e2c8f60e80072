/*
 * Lets the user walk through the folders below a root, create a folder and pick a file or folder.
 * loadPathWithPath sets the current folder and fills pathList, from which the table methods draw
 * rows and handle touches. A touched folder is loaded in turn, while a touched file or the confirm
 * button goes through choose, which leaves the page and hands the entry to onSelect. The create
 * button works in two steps, and its tag tells whether the name panel is closed (0) or open (1).
 */
#include "hybrid/path_manager_view_controller.h"

#include <filesystem>

#include "platform/ui/alert_view.h"
#include "platform/ui/animation.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/table_view_cell.h"
#include "platform/ui/text_field.h"

namespace fs = std::filesystem;
using platform::ui::Rect;

namespace {
constexpr double kRowHeight = 40;
constexpr double kHeaderHeight = 40;
constexpr double kPanelHeight = 50;
constexpr double kPanelSlideSeconds = 0.5;
}  // namespace

// The root should be in normal form without a trailing slash: createDirectory compares normalised
// paths with root_ + "/" as text, and loadPathWithPath recognises the top folder by equality.
PathManagerViewController::PathManagerViewController(std::string root)
    : QZViewController("vivuruza://PathManagerViewController", std::nullopt), root_(std::move(root)) {}

PathManagerViewController::~PathManagerViewController() {
  // The table is shared and may outlive the page, to which it holds plain pointers. It is null
  // when the view was never loaded.
  if (pathTable) {
    pathTable->setDataSource(nullptr);
    pathTable->setDelegate(nullptr);
  }
}

void PathManagerViewController::viewDidLoad() {
  QZViewController::viewDidLoad();
  const auto b = view()->bounds();
  view()->backgroundColor = platform::ui::Color::white();
  // The button handlers hold the page weakly. The page's views own the buttons, so a strong
  // reference would form a cycle and keep the page alive; once the page is gone, a tap does
  // nothing.
  std::weak_ptr<platform::ui::ViewController> weak = weak_from_this();
  auto self = [weak]() -> PathManagerViewController* {
    auto p = weak.lock();
    return p ? static_cast<PathManagerViewController*>(p.get()) : nullptr;
  };
  auto backImage = platform::ui::Image::pictureNamed("nav_icon_back");
  auto back = std::make_shared<platform::ui::Button>(
      platform::ui::ButtonType::Custom, Rect(0, 0, backImage->size().width, backImage->size().height));
  back->setImage(backImage);
  back->accessibilityLabel = "返回";
  back->addTarget([self](platform::ui::Control&) { if (auto* p = self()) p->backAction(); }, platform::ui::kTouchUpInside);
  navigationItem().setLeftBarButtonItem(platform::ui::BarButtonItem::withCustomView(back));
  createBtn = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::Custom, Rect(b.width() - 80, 2, 40, 40));
  createBtn->setTitle("创建");
  createBtn->setTitleColor(platform::ui::Color::rgb255(0xac, 0xad, 0xad), platform::ui::kStateHighlighted);
  createBtn->addTarget([self](platform::ui::Control&) { if (auto* p = self()) p->createDirectory(); },
                       platform::ui::kTouchUpInside);
  navigationItem().setRightBarButtonItem(platform::ui::BarButtonItem::withCustomView(createBtn));

  nowPathLabel = std::make_shared<platform::ui::Label>(Rect(10, 0, b.width() - 90, kHeaderHeight));
  view()->addSubview(nowPathLabel);
  auto sure = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::Custom, Rect(b.width() - 70, 4, 60, 32));
  sure->setTitle("确定");
  sure->setTitleColor(platform::ui::Color::rgb255(0, 102, 204));
  sure->addTarget([self](platform::ui::Control&) { if (auto* p = self()) p->onClickSure(); }, platform::ui::kTouchUpInside);
  view()->addSubview(sure);
  pathTable = std::make_shared<platform::ui::TableView>(Rect(0, kHeaderHeight, b.width(), b.height() - kHeaderHeight),
                                                        platform::ui::TableViewStyle::Plain);
  pathTable->rowHeight = kRowHeight;
  // The page view takes its size under the bar after loading: the list
  // keeps to it so its last rows can be scrolled into sight.
  pathTable->autoresizingMask = platform::ui::kFlexibleWidth | platform::ui::kFlexibleHeight;
  pathTable->setDataSource(this);
  pathTable->setDelegate(this);
  view()->addSubview(pathTable);
  // The panel starts at y = height, just below the visible area, and is added after the list so
  // that it slides in above it. The flexible top margin keeps it at the lower edge when the page's
  // height changes.
  directoryNameView = std::make_shared<platform::ui::View>(Rect(0, b.height(), b.width(), kPanelHeight));
  directoryNameView->backgroundColor = platform::ui::Color::rgb255(240, 240, 240);
  directoryNameView->autoresizingMask = platform::ui::kFlexibleWidth | platform::ui::kFlexibleTopMargin;
  nameField = std::make_shared<platform::ui::TextField>(Rect(10, 9, b.width() - 20, 32));
  nameField->placeholder = "文件夹名称";
  nameField->borderStyle = platform::ui::TextBorderStyle::RoundedRect;
  directoryNameView->addSubview(nameField);
  view()->addSubview(directoryNameView);
  // Comes last because loading writes to the path label and reloads the table, so both must exist.
  loadPathWithPath(std::nullopt);
}

void PathManagerViewController::loadPathWithPath(const std::optional<std::string>& path) {
  pathList = nlohmann::json::array();
  nowPath = path.value_or(root_);
  // The top folder gets no row leading upwards, so the list offers no way above the root. With
  // root "/r", the path "/r/a/b" shows "b" as its label and starts with a "..." row that leads to
  // "/r/a".
  if (nowPath == root_) {
    nowPathLabel->text = "Root";
  } else {
    const size_t slash = nowPath.rfind('/');
    nowPathLabel->text = nowPath.substr(slash + 1);
    pathList.push_back({{"name", "..."}, {"path", nowPath.substr(0, slash)}, {"isDir", 1}});
  }
  // The error code versions do not throw for a folder that cannot be read. Its listing stays empty
  // apart from the "..." row, and a failure while stepping ends the loop with the rows found so
  // far. Rows keep the order in which the file system yields them, which is unspecified.
  std::error_code ec;
  for (auto it = fs::directory_iterator(nowPath, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const std::string full = nowPath + "/" + name;
    // An item that cannot be looked at (a dangling link) is listed as a
    // file; it must not end the listing of the items after it.
    std::error_code itemError;
    const bool dir = fs::is_directory(full, itemError);
    pathList.push_back({{"name", name}, {"path", full}, {"isDir", dir ? 1 : 0}});
  }
  pathTable->reloadData();
}

int PathManagerViewController::tableViewNumberOfRowsInSection(platform::ui::TableView&, int) {
  return static_cast<int>(pathList.size());
}

platform::ui::TableViewCellPtr PathManagerViewController::tableViewCellForRowAtIndexPath(platform::ui::TableView& t,
                                                                                         platform::ui::IndexPath ip) {
  auto cell = t.dequeueReusableCellWithIdentifier("pathIdentifer");
  if (!cell) cell = std::make_shared<platform::ui::TableViewCell>(platform::ui::TableViewCellStyle::Default, "pathIdentifer");
  const auto& entry = pathList.at(static_cast<size_t>(ip.row));
  const bool dir = entry["isDir"].get<int>() == 1;
  // A reused cell still carries its former row's look, so text, image and accessory are all set
  // again, the accessory also when there is none.
  cell->textLabel().text = entry["name"].get<std::string>();
  cell->imageView().image = platform::ui::Image::pictureNamed(dir ? "directory_icon" : "file_icon", {24, 24});
  cell->accessoryType = dir ? platform::ui::TableViewCellAccessoryType::DisclosureIndicator
                            : platform::ui::TableViewCellAccessoryType::None;
  return cell;
}

void PathManagerViewController::tableViewDidSelectRowAtIndexPath(platform::ui::TableView& t, platform::ui::IndexPath ip) {
  if (ip.row < 0 || static_cast<size_t>(ip.row) >= pathList.size()) return;
  // The list is refilled: the touched row is not kept marked in the next folder.
  t.deselectRowAtIndexPath(ip, false);
  // A copy, because loadPathWithPath replaces pathList and a reference into it would not survive
  // that.
  const nlohmann::json entry = pathList[static_cast<size_t>(ip.row)];
  if (entry["isDir"].get<int>() == 1) {
    loadPathWithPath(entry["path"].get<std::string>());
  } else {
    choose(entry);
  }
}

void PathManagerViewController::choose(const nlohmann::json& entry) {
  // Leaving may release the last other reference to this page, so it is held until the callback
  // has returned. The callback is copied first and runs after the pop, when it can no longer
  // depend on this page being on top.
  auto keep = shared_from_this();
  auto select = onSelect;
  backAction();
  if (select) select(entry);
}

void PathManagerViewController::onClickSure() {
  // In the top folder the name handed over is the label's "Root", while the path is the real one.
  choose({{"name", nowPathLabel->text}, {"path", nowPath}, {"isDir", 1}});
}

void PathManagerViewController::backAction() {
  if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}

void PathManagerViewController::createDirectory() {
  const auto b = view()->bounds();
  auto panel = directoryNameView;
  // The first tap only slides the panel in and returns; the name is read on the next tap.
  if (createBtn->tag == 0) {
    platform::ui::animateWithDuration(kPanelSlideSeconds, [panel, b] {
      panel->setFrame(Rect(0, b.height() - kPanelHeight, b.width(), kPanelHeight));
    });
    createBtn->setTitle("完成");
    createBtn->tag = 1;
    return;
  }
  // The name is joined to the current folder, normalised and then compared with the root. With
  // root "/r" and current folder "/r/a", "../b" gives "/r/b" and passes, while "../../x" gives
  // "/x" and is refused. The slash added on both sides keeps a sibling such as "/rx" from passing
  // as part of "/r". The empty name is handled first, so that name[0] exists.
  const std::string name = nameField->text();
  std::string message;
  if (name.empty()) {
    message = "请输入文件夹名称";
  } else if (name.find("//") != std::string::npos || name[0] == '/' ||
             (fs::path(nowPath + "/" + name).lexically_normal().string() + "/").rfind(root_ + "/", 0) != 0) {
    // Absolute names and names that climb out of the root are wrong too.
    message = "您输入的文件夹名称错误";
  } else {
    std::error_code ec;
    // Missing folders in between are created too, so "b/c" makes both. A folder that already
    // exists is no error and closes the panel like a new one.
    fs::create_directories(nowPath + "/" + name, ec);
    if (ec) message = "创建失败，原因（" + ec.message() + "）";
  }
  if (!message.empty()) {
    // The tag stays 1 and the panel stays open, so the user can correct the name and tap again.
    platform::ui::AlertView::make("提示", message, nullptr, "确定")->show();
    return;
  }
  platform::ui::animateWithDuration(kPanelSlideSeconds,
                                    [panel, b] { panel->setFrame(Rect(0, b.height(), b.width(), kPanelHeight)); });
  // The title is only for show; the tag below is what makes the next tap open the panel again.
  createBtn->setTitle("编辑");
  createBtn->tag = 0;
}
