// A fetch that stays current: it holds the objects of its request and,
// after each save that touches its entity, refetches and tells its
// delegate of every change with the old and new positions.
#pragma once

#include <optional>
#include <vector>

#include "NetWorks/cache/portal_store.h"

namespace networks {

class FetchedResultsController;

class FetchedResultsControllerDelegate {
 public:
  virtual ~FetchedResultsControllerDelegate() = default;
  virtual void controllerDidChangeObject(FetchedResultsController* /*controller*/, const ObjectPtr& /*object*/,
                                         std::optional<size_t> /*indexPath*/, unsigned /*type*/,
                                         std::optional<size_t> /*newIndexPath*/) {}
};

class FetchedResultsController {
 public:
  FetchedResultsController(FetchRequest request, FetchedResultsControllerDelegate* delegate);
  ~FetchedResultsController();
  FetchedResultsController(const FetchedResultsController&) = delete;
  FetchedResultsController& operator=(const FetchedResultsController&) = delete;

  bool performFetch();
  const std::vector<ObjectPtr>& fetchedObjects() const { return objects_; }
  const FetchRequest& fetchRequest() const { return request_; }
  void setDelegate(FetchedResultsControllerDelegate* delegate) { delegate_ = delegate; }

 private:
  void storeDidSave(const std::vector<ObjectChange>& changes);

  FetchRequest request_;
  FetchedResultsControllerDelegate* delegate_;
  std::vector<ObjectPtr> objects_;
  PortalStore* store_;
  int observer_ = 0;
};

}  // namespace networks
