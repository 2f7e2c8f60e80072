#include "hybrid/image/preview_image_view_controller.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <list>
#include <map>

#include "NetWorks/http/http_queue.h"
#include "NetWorks/http/http_request.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "shell/sdk_navigation_controller.h"

using platform::ui::Color;
using platform::ui::Rect;

namespace {

std::string percentDecoded(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
      out.push_back(static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

// Web pictures already loaded, the most recent kept (a viewer pages back
// and forth over the same few).
constexpr size_t kWebPictureCacheEntries = 32;
struct WebPictureCache {
  std::map<std::string, platform::ui::ImagePtr> pictures;
  std::list<std::string> order;
  platform::ui::ImagePtr find(const std::string& url) {
    auto it = pictures.find(url);
    return it == pictures.end() ? nullptr : it->second;
  }
  void keep(const std::string& url, platform::ui::ImagePtr picture) {
    if (pictures.emplace(url, picture).second) order.push_back(url);
    while (order.size() > kWebPictureCacheEntries) {
      pictures.erase(order.front());
      order.pop_front();
    }
  }
};
WebPictureCache& webPictures() {
  static WebPictureCache cache;
  return cache;
}

// Loads the picture in the background and shows it in the cell when the
// cell still shows that address.
void loadWebPicture(const std::shared_ptr<PreviewImageCell>& cell, const std::string& url) {
  if (auto cached = webPictures().find(url)) {
    cell->contentImage->image = cached;
    return;
  }
  auto request = std::make_shared<networks::HttpRequest>(url);
  std::weak_ptr<PreviewImageCell> weak = cell;
  request->onFinished = [weak, url](networks::HttpRequest& r) {
    if (r.responseStatusCode < 200 || r.responseStatusCode >= 300) return;
    auto picture = platform::ui::Image::decode(r.responseBody);
    if (!picture) return;
    webPictures().keep(url, picture);
    auto c = weak.lock();
    if (c && c->contentImage->accessibilityLabel == url) c->contentImage->image = picture;
  };
  networks::HttpQueue::shared().start(request);
}

}  // namespace

PreviewImageCell::PreviewImageCell() : TableViewCell(platform::ui::TableViewCellStyle::Default, "PreviewImageCell") {
  contentImage = std::make_shared<platform::ui::ImageView>(bounds());
  contentImage->contentMode = platform::ui::ContentMode::ScaleAspectFit;
  contentImage->backgroundColor = Color::black();
  backgroundColor = Color::black();
  contentView().addSubview(contentImage);
}

void PreviewImageCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  contentImage->setFrame(contentView().bounds());
}

PreviewImageViewController::PreviewImageViewController(std::string layout)
    : QZViewController("PreviewImageViewController", std::nullopt), layoutName(std::move(layout)) {}

std::string PreviewImageViewController::encodeUrl(const std::string& text) {
  static const char* kKept = "!$&'()*+,-./:;=?@_~%#[]";
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || std::strchr(kKept, c)) {
      out.push_back(static_cast<char>(c));
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

void PreviewImageViewController::viewDidLoad() {
  QZViewController::viewDidLoad();
  // A sideways drag pages the pictures; it does not go back.
  if (auto* sdk = dynamic_cast<SDKNavigationController*>(navigationController())) sdk->dragBackEnabled = false;
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(true, false);
  if (!platform::ui::Device::current().systemVersionBefore(7)) automaticallyAdjustsScrollViewInsets = false;
  view()->backgroundColor = Color::black();
  const Rect b = view()->bounds();
  tableView = std::make_shared<ITTLandscapeTableView>(b);
  tableView->setDataSource(this);
  tableView->setDelegate(this);
  tableView->setPagingEnabled(true);
  tableView->setViewBackColor(Color::black());
  view()->addSubview(tableView);
  imagePage = std::make_shared<platform::ui::PageControl>(Rect(0, b.size.height - 40, b.size.width, 20));
  imagePage->setNumberOfPages(static_cast<int>(imageList.size()));
  view()->addSubview(imagePage);
  backButton = platform::ui::Button::buttonWithType(platform::ui::ButtonType::Custom);
  backButton->setFrame(Rect(8, 24, 60, 32));
  backButton->setTitle("返回");
  backButton->setTitleColor(Color::white());
  backButton->addTarget([this](platform::ui::Control&) { backAction(); }, platform::ui::kTouchUpInside, this);
  view()->addSubview(backButton);
  tableView->reloadData();
  if (!imageList.empty() && selectIndex >= 0 && static_cast<size_t>(selectIndex) < imageList.size()) {
    tableView->setSelectIndex(selectIndex);
    imagePage->setCurrentPage(selectIndex);
  }
}

void PreviewImageViewController::viewWillAppear(bool animated) {
  QZViewController::viewWillAppear(animated);
  // Full screen: the portal page shows the bar, this viewer hides it.
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(true, false);
}

void PreviewImageViewController::backAction() {
  auto* nav = navigationController();
  if (!nav) return;
  nav->setNavigationBarHidden(false, false);
  nav->popViewControllerAnimated(true);
}

int PreviewImageViewController::numberOfRowsInLandscapeTableView(ITTLandscapeTableView&) {
  return static_cast<int>(imageList.size());
}

double PreviewImageViewController::landscapeTableViewWidthForRowAtIndexPath(ITTLandscapeTableView&, platform::ui::IndexPath) {
  return view()->bounds().size.width;
}

platform::ui::TableViewCellPtr PreviewImageViewController::landscapeTableViewCellForRowAtIndexPath(
    ITTLandscapeTableView& table, platform::ui::IndexPath ip) {
  auto cell = std::dynamic_pointer_cast<PreviewImageCell>(table.dequeueReusableCellWithIdentifier("PreviewImageCell"));
  if (!cell) cell = std::make_shared<PreviewImageCell>();
  const std::string address = encodeUrl(imageList[static_cast<size_t>(ip.row)]);
  cell->contentImage->image = nullptr;
  if (address.rfind("file://", 0) == 0) {
    // A missing or unreadable file shows an empty black page.
    cell->contentImage->image = platform::ui::Image::fromFile(percentDecoded(address.substr(7)));
    cell->contentImage->accessibilityLabel = address.substr(address.find_last_of('/') + 1);
  } else {
    cell->contentImage->image = platform::ui::Image::pictureNamed("LaunchImage");
    cell->contentImage->accessibilityLabel = address;
    loadWebPicture(cell, address);
  }
  return cell;
}

void PreviewImageViewController::landscapeTableViewDidEndDecelerating(platform::ui::ScrollView&) {
  const double width = view()->bounds().size.width;
  if (width <= 0 || imageList.empty()) return;
  int page = static_cast<int>(tableView->contentOffset().x / width);
  page = std::clamp(page, 0, static_cast<int>(imageList.size()) - 1);
  imagePage->setCurrentPage(page);
}
