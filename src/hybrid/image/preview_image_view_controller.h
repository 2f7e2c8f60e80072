// The full-screen black picture viewer that pages sideways through a list
// of pictures, one per screen width, with a page indicator and a back
// button. Local files ("file" addresses) show at once; web pictures show
// the placeholder picture "LaunchImage" while they load in the background,
// and stay in a small cache once loaded.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Utils/itt_landscape_table_view.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/simple_controls.h"
#include "platform/ui/table_view_cell.h"
#include "shell/qz_view_controller.h"

class PreviewImageCell : public platform::ui::TableViewCell {
 public:
  PreviewImageCell();
  std::shared_ptr<platform::ui::ImageView> contentImage;
  void layoutSubviews() override;
};

class PreviewImageViewController : public QZViewController,
                                   public ITTLandscapeTableViewDataSource,
                                   public ITTLandscapeTableViewDelegate {
 public:
  // The layout: "PreviewImageViewController" or, on the 3.5-inch screen,
  // "PreviewImageViewController480h".
  explicit PreviewImageViewController(std::string layoutName);

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void backAction();
  // Percent-escapes the text as UTF-8, leaving "!$&'()*+,-./:;=?@_~%#[]"
  // and letters and digits as they are (an escaped address stays as it is).
  static std::string encodeUrl(const std::string& text);

  int numberOfRowsInLandscapeTableView(ITTLandscapeTableView&) override;
  platform::ui::TableViewCellPtr landscapeTableViewCellForRowAtIndexPath(ITTLandscapeTableView& table,
                                                                         platform::ui::IndexPath ip) override;
  bool respondsToWidth() const override { return true; }
  double landscapeTableViewWidthForRowAtIndexPath(ITTLandscapeTableView&, platform::ui::IndexPath) override;
  void landscapeTableViewDidEndDecelerating(platform::ui::ScrollView& scroll) override;

  const std::string layoutName;
  std::vector<std::string> imageList;
  int32_t selectIndex = 0;
  std::shared_ptr<ITTLandscapeTableView> tableView;
  std::shared_ptr<platform::ui::PageControl> imagePage;
  std::shared_ptr<platform::ui::Button> backButton;
};
