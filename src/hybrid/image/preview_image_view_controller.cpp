/*
 * Pages through a list of pictures on a full black screen, one view width per picture. The caller
 * fills imageList and selectIndex before the view loads, because the page indicator's count and
 * the first selection are taken from them once, in viewDidLoad. Each cell escapes its address and
 * then either reads a local file directly or hands the address to the image downloader. When a
 * swipe comes to rest, the page indicator is set from the scroll offset.
 */
#include "hybrid/image/preview_image_view_controller.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "platform/checked_numbers.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "shell/sdk_navigation_controller.h"
#include "platform/ui/web_image_view.h"
#include "shell/link_policy.h"

using platform::ui::Color;
using platform::ui::Rect;

namespace {

// Decodes in a single pass and leaves an incomplete or non-hex escape as it stands. "a%20b"
// becomes "a b", "100%" stays "100%", and "%2520" becomes "%20", not a space.
std::string percentDecoded(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
      out.push_back(static_cast<char>(platform::hexIntegerInText<uint8_t>(std::string_view(s).substr(i + 1, 2)).value_or(0)));
      i += 2;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

// The path of a "file" address in any letter case ("file:///p", "FILE:///p",
// "file://localhost/p", "file:/p"); nothing for another address, or for a
// file of another host.
std::optional<std::string> filePathOf(const std::string& address) {
  if (shell::links::schemeOf(address) != "file") return std::nullopt;
  // Drops the five characters of "file:", whatever their letter case.
  std::string rest = address.substr(5);
  if (rest.rfind("//", 0) == 0) {
    // In "//localhost/p" the slash is found at 11, so the host is "localhost" and the path "/p".
    // In "///p" it is found at 2, so the host is empty. Without a slash everything is host and the
    // path ends up empty.
    const size_t slash = rest.find('/', 2);
    std::string host = rest.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
    std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return std::tolower(c); });
    if (!host.empty() && host != "localhost") return std::nullopt;
    rest = slash == std::string::npos ? std::string() : rest.substr(slash);
  }
  // Decoding comes after the split, so an escaped slash cannot be taken for the end of the host.
  return percentDecoded(rest);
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
  // The picture follows the cell's size at every layout, since the bounds known in the constructor
  // may not be the final ones.
  contentImage->setFrame(contentView().bounds());
}

PreviewImageViewController::PreviewImageViewController(std::string layout)
    : QZViewController("PreviewImageViewController", std::nullopt), layoutName(std::move(layout)) {}

std::string PreviewImageViewController::encodeUrl(const std::string& text) {
  static const char* kKept = "!$&'()*+,-./:;=?@_~%#[]";
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  // Read as unsigned, because a negative char would be invalid for isalnum and would give a wrong
  // index into kHex. The byte 0xE4 becomes "%E4": 0xE4 >> 4 is 14, "E", and 0xE4 & 15 is 4.
  for (unsigned char c : text) {
    // strchr also finds the terminating zero of kKept, so without the test for 0 a zero byte would
    // be kept instead of escaped.
    if (std::isalnum(c) || (c != 0 && std::strchr(kKept, c))) {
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
  // Keeps the system from insetting the table for bars, which would shift the full-screen pages.
  if (!platform::ui::Device::current().systemVersionBefore(7)) automaticallyAdjustsScrollViewInsets = false;
  view()->backgroundColor = Color::black();
  const Rect b = view()->bounds();
  tableView = std::make_shared<ITTLandscapeTableView>(b);
  tableView->setDataSource(this);
  tableView->setDelegate(this);
  tableView->setPagingEnabled(true);
  tableView->setViewBackColor(Color::black());
  view()->addSubview(tableView);
  // The indicator is 20 high and ends 20 above the bottom edge: in a view 568 high it spans 528 to
  // 548.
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
  // A selectIndex outside the list selects nothing, and the table and the indicator are always set
  // together.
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
  // The bar was hidden for this viewer only, so it is brought back before the page underneath
  // reappears.
  nav->setNavigationBarHidden(false, false);
  nav->popViewControllerAnimated(true);
}

int PreviewImageViewController::numberOfRowsInLandscapeTableView(ITTLandscapeTableView&) {
  return static_cast<int>(imageList.size());
}

double PreviewImageViewController::landscapeTableViewWidthForRowAtIndexPath(ITTLandscapeTableView&, platform::ui::IndexPath) {
  // Must stay equal to the width that landscapeTableViewDidEndDecelerating divides by, or the
  // indicator would show the wrong page.
  return view()->bounds().size.width;
}

platform::ui::TableViewCellPtr PreviewImageViewController::landscapeTableViewCellForRowAtIndexPath(
    ITTLandscapeTableView& table, platform::ui::IndexPath ip) {
  auto cell = std::dynamic_pointer_cast<PreviewImageCell>(table.dequeueReusableCellWithIdentifier("PreviewImageCell"));
  if (!cell) cell = std::make_shared<PreviewImageCell>();
  const std::string address = encodeUrl(imageList[static_cast<size_t>(ip.row)]);
  // A reused cell still holds the picture of its former row.
  cell->contentImage->image = nullptr;
  // For a local file, a download still running for the cell's former row is cancelled first, as it
  // could otherwise replace the file's picture when it ends.
  if (const std::optional<std::string> file = filePathOf(address)) {
    // A missing or unreadable file shows an empty black page.
    platform::ui::cancelCurrentImageLoad(*cell->contentImage);
    cell->contentImage->image = platform::ui::Image::fromFile(*file);
    // The label is the file name. With no slash in the address, find_last_of gives npos, adding 1
    // wraps to 0, and the whole address is used.
    cell->contentImage->accessibilityLabel = address.substr(address.find_last_of('/') + 1);
  } else {
    // Through the image downloader (memory and disk cache).
    cell->contentImage->accessibilityLabel = address;
    platform::ui::setImageWithURL(*cell->contentImage, address, platform::ui::Image::pictureNamed("LaunchImage"));
  }
  return cell;
}

void PreviewImageViewController::landscapeTableViewDidEndDecelerating(platform::ui::ScrollView&) {
  const double width = view()->bounds().size.width;
  if (width <= 0 || imageList.empty()) return;
  // With a width of 320 an offset of 640 gives page 2. The clamp covers offsets beyond either end,
  // and the empty list has already returned, so its upper bound is never below 0.
  int page = static_cast<int>(tableView->contentOffset().x / width);
  page = std::clamp(page, 0, static_cast<int>(imageList.size()) - 1);
  imagePage->setCurrentPage(page);
}
