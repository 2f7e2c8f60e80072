// The chats tab's list: read from the store off the main thread (again when
// it changed meanwhile), held sorted and capped, and redrawn whole or by row.
#include "Conv/list/contact_view_controller.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/console_log.h"
#include "platform/dispatch_queue.h"
#include "platform/run_loop.h"
#include "store/conv/orvix_dao.h"
#include "store/records/conversation.h"
#include "util/LogUtil.h"
#include "util/ui/UserTipsUtil.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;

void contactViewController::refreshData() {
  if (!store()) return;
  UserTipsUtil::showLoadingView(util::ui::localized("please_wait"));
  loading_shown_ = true;
  const bool started = readStoredList([this](StoredList stored) {
    displayAllUnreadMsgCount(stored.total);
    replaceList(std::move(stored.list));
    exeReloadData();
    loading_shown_ = false;
    UserTipsUtil::hideLoadingView();
  });
  if (!started) {
    loading_shown_ = false;
    UserTipsUtil::hideLoadingView();
  }
}

bool contactViewController::readStoredList(std::function<void(StoredList)> onMain, int attempt) {
  auto db = store();
  if (!db) return false;
  if (!refresh_queue_) refresh_queue_ = std::make_unique<platform::SerialQueue>("refresh recent contact");
  ++refreshes_running_;
  const uint64_t changesBefore = list_changes_;
  std::weak_ptr<bool> alive = alive_;
  refresh_queue_->async([this, db, alive, changesBefore, attempt, onMain = std::move(onMain)] {
    LogUtil::debug("refresh recent contact: reading the listed conversations");
    StoredList stored{db->getRecentConversation(0), db->getAllNumNotReadedMessge()};
    platform::RunLoop::main().post([this, db, alive, changesBefore, attempt, onMain, stored = std::move(stored)] {
      auto a = alive.lock();
      if (!a || !*a) return;
      --refreshes_running_;
      // A row changed on the main thread after the read began: the store
      // holds that change, the read may not.
      if (list_changes_ != changesBefore) {
        if (attempt < kStaleReadAttempts) {
          // No store to read again: what was read is still the best there is.
          if (!readStoredList(onMain, attempt + 1)) onMain(stored);
          return;
        }
        // Every read was overtaken by a change: the last one is taken here,
        // on the main thread, where no change can come between the read
        // and the list it gives.
        onMain(StoredList{db->getRecentConversation(0), db->getAllNumNotReadedMessge()});
        return;
      }
      onMain(stored);
    });
  });
  return true;
}

void contactViewController::waitForRefresh() {
  for (int i = 0; i < 100 && refreshes_running_ > 0; ++i) {
    waitForStoreRead();
    platform::RunLoop::main().runUntilIdle();
  }
}

void contactViewController::waitForStoreRead() {
  if (refresh_queue_) refresh_queue_->drain();
}

void contactViewController::replaceList(std::vector<std::shared_ptr<Conversation>> list) {
  list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
  store::sortConversations(list);
  if (list.size() > kMaxListed) list.resize(kMaxListed);
  std::map<std::string, std::shared_ptr<Conversation>> dic;
  for (auto& c : list) dic[c->conv_id.get()] = c;
  item_array_ = std::move(list);
  item_dic_ = std::move(dic);
}

void contactViewController::sortList() { store::sortConversations(item_array_); }

void contactViewController::reloadData() {
  sortList();
  exeReloadData();
}

void contactViewController::reloadDataWithSort(bool sort) {
  if (sort) sortList();
  exeReloadData();
}

void contactViewController::exeReloadData() {
  if (person_table_) person_table_->reloadData();
}

void contactViewController::reloadDataAtIndex(size_t index) {
  if (index == SIZE_MAX) {
    platform::Console::log("没有找到符合条件的行");
    return;
  }
  if (index >= item_array_.size() || !person_table_) {
    reloadData();
    return;
  }
  IndexPath ip{0, static_cast<int>(index)};
  auto visible = person_table_->indexPathsForVisibleRows();
  if (std::find(visible.begin(), visible.end(), ip) == visible.end()) return;
  person_table_->reloadRowsAtIndexPaths({ip}, TableViewRowAnimation::None);
}

std::shared_ptr<Conversation> contactViewController::listed(const std::string& convId) const {
  auto it = item_dic_.find(convId);
  return it == item_dic_.end() ? nullptr : it->second;
}

size_t contactViewController::indexOf(const std::string& convId) const {
  auto c = listed(convId);
  auto it = std::find(item_array_.begin(), item_array_.end(), c);
  return c && it != item_array_.end() ? static_cast<size_t>(it - item_array_.begin()) : SIZE_MAX;
}
