/*
 * Keeps a sorted object list in step with the store by running the whole request again after a
 * save and comparing row ids before and after. The constructor registers with the store,
 * performFetch fills the list the first time, and storeDidSave replaces it and turns the saved
 * changes into inserts, deletes, moves and updates for the delegate.
 */
#include "NetWorks/cache/fetched_results_controller.h"

namespace networks {
namespace {
// Matches by row id because a refetch builds new objects, so pointers to the same row differ.
std::optional<size_t> indexOf(const std::vector<ObjectPtr>& objects, int64_t id) {
  for (size_t i = 0; i < objects.size(); ++i) {
    if (objects[i]->objectID == id) return i;
  }
  return std::nullopt;
}
}  // namespace

FetchedResultsController::FetchedResultsController(FetchRequest request,
                                                   FetchedResultsControllerDelegate* delegate)
    : request_(std::move(request)), delegate_(delegate), store_(&PortalStore::shared()) {
  observer_ = store_->addObserver(request_.entity,
                                  [this](const std::vector<ObjectChange>& c) { storeDidSave(c); });
}

FetchedResultsController::~FetchedResultsController() {
  // The store of another home folder may have replaced this one.
  if (&PortalStore::shared() == store_) store_->removeObserver(observer_);
}

bool FetchedResultsController::performFetch() {
  objects_ = store_->fetch(request_);
  return true;
}

void FetchedResultsController::storeDidSave(const std::vector<ObjectChange>& changes) {
  std::vector<ObjectPtr> before = objects_;
  objects_ = store_->fetch(request_);
  if (!delegate_) return;
  for (const ObjectChange& change : changes) {
    std::optional<size_t> oldIndex = indexOf(before, change.object->objectID);
    std::optional<size_t> newIndex = indexOf(objects_, change.object->objectID);
    if (!oldIndex && !newIndex) continue;  // not in this fetch before or after
    unsigned type = change.type;
    if (change.type == kChangeInsert && !newIndex) continue;
    // An update is renamed by what it did to this list: a row going from position 3 to 0 is a
    // move, one that no longer meets the predicate a delete. Old positions count in the list
    // before the save, new ones in the finished list.
    if (change.type == kChangeUpdate) {
      if (!oldIndex) type = kChangeInsert;
      else if (!newIndex) type = kChangeDelete;
      else if (*oldIndex != *newIndex) type = kChangeMove;
    }
    ObjectPtr object = newIndex ? objects_[*newIndex] : change.object;
    delegate_->controllerDidChangeObject(this, object, type == kChangeInsert ? std::nullopt : oldIndex, type,
                                         type == kChangeDelete ? std::nullopt : newIndex);
  }
}

}  // namespace networks
