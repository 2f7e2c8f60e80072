// The older member picker's search: it runs a while after the last
// keystroke, and the results of a text no longer in the bar are dropped.
#include "org/choose_member_view_controller.h"

#include "session/session_log.h"
#include "util/StringUtil.h"

using namespace platform::ui;

namespace {

constexpr int kChooserSearchTooShort = 3;

}  // namespace

void ChooseMemberViewController::searchBarSearchButtonClicked(SearchBar& bar) { bar.endEditing(); }

void ChooseMemberViewController::searchBarTextDidChange(SearchBar&, const std::string& text) {
  search_str_ = StringUtil::trimString(text);
  current_search_->set(search_str_);
  search_delay_.cancel();
  if (search_str_.empty()) {
    getRootItem();
    is_search_ = false;
    table_->reloadData();
    return;
  }
  search_delay_.schedule(*this, [this] { searchOrg(); });
}

void ChooseMemberViewController::searchOrg() {
  const std::string text = search_str_;
  const int type = StringUtil::getStringType(text);
  if (type == kChooserSearchTooShort) return;
  std::weak_ptr<ViewController> weak = weak_from_this();
  org::searchStoreInBackground(text, type, current_search_, [weak](const std::string& asked, std::vector<org::DirItem> rows) {
    auto self = std::static_pointer_cast<ChooseMemberViewController>(weak.lock());
    if (!self) return;
    // The results of a text that is no longer the bar's are dropped.
    if (self->search_str_ != asked) {
      session::logf("2 查询条件有变化");
      return;
    }
    self->item_array_ = std::move(rows);
    self->is_search_ = true;
    self->table_->reloadData();
  });
}
