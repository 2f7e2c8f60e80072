// The album picker that lets the user tick several photos, at most a given
// number: the photo library's saved photos (photos only), one row each,
// "完成" to confirm and "取消" to cancel. Shown inside its own navigation
// controller.
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/assets_library.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/table_view.h"

class MultipleImagePickerDelegate {
 public:
  virtual ~MultipleImagePickerDelegate() = default;
  virtual void multipleImagePickerDidFinish(const std::vector<platform::ui::AssetPtr>& /*assets*/) {}
  virtual void multipleImagePickerDidCancel() {}
};

class MultipleImagePickerController : public platform::ui::ViewController,
                                      public platform::ui::TableViewDataSource,
                                      public platform::ui::TableViewDelegate {
 public:
  explicit MultipleImagePickerController(int maximumNumber);
  // The picker in its navigation controller, ready to present.
  static std::shared_ptr<platform::ui::NavigationController> inNavigation(
      const std::shared_ptr<MultipleImagePickerController>& picker);

  void viewDidLoad() override;
  int tableViewNumberOfRowsInSection(platform::ui::TableView&, int) override;
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override;
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) override;

  void done();
  void cancel();
  // Ticks or unticks a photo; false when the limit keeps it unticked.
  bool toggle(size_t index);

  MultipleImagePickerDelegate* delegate = nullptr;  // not owned
  const int maximumNumber;
  std::vector<platform::ui::AssetPtr> photos;
  std::vector<bool> ticked;
  std::shared_ptr<platform::ui::TableView> table;

 private:
  void updateTitle();
};
