// The long-press menu of a file assistant row: delete, forward, download.
#include "FileAssistant/file_assistant_view_controller.h"

#include <chrono>
#include <memory>
#include <string>

#include "FileAssistant/forward_opener.h"
#include "platform/run_loop.h"
#include "platform/ui/menu_controller.h"
#include "platform/ui/table_view_cell.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;

void FileAssistantViewController::prepareToShowCopyMenu(TableView& table, Point p) {
  auto ip = table.indexPathForRowAtPoint(p);
  if (!ip) return;
  const bool inResults = isResults(table);
  auto& list = listFor(inResults);
  if (ip->row < 0 || ip->row >= static_cast<int>(list.size())) return;
  edit_record_ = list[static_cast<size_t>(ip->row)];
  edit_msg_id_ = std::to_string(edit_record_->msgId.get());
  edit_row_ = ip->row;
  // The screen takes the first responder (a keyboard in use goes), and the
  // menu shows once it has it.
  if (view()) {
    view()->acceptsFirstResponder = true;
    view()->becomeFirstResponder();
  }
  pending_menu_.cancel();
  const int row = ip->row;
  const double pointY = p.y;
  std::weak_ptr<ViewController> weak = weak_from_this();
  pending_menu_ = platform::RunLoop::main().performAfterDelay(
      std::chrono::milliseconds(static_cast<int>(kCopyMenuDelaySeconds * 1000)), this, [weak, inResults, row, pointY] {
        if (auto s = std::dynamic_pointer_cast<FileAssistantViewController>(weak.lock())) {
          s->showCopyMenu(inResults, row, pointY);
        }
      });
}

void FileAssistantViewController::showCopyMenu(bool inResults, int row, double pointY) {
  TableView* table = inResults ? (search_ && is_search_ ? &search_->searchResultsTableView() : nullptr) : org_table_.get();
  if (!table || !edit_record_ || edit_msg_id_.empty()) return;
  auto cell = table->cellForRowAtIndexPath(IndexPath{0, row});
  if (!cell) return;
  std::weak_ptr<ViewController> weak = weak_from_this();
  auto self = [weak] { return std::dynamic_pointer_cast<FileAssistantViewController>(weak.lock()); };
  MenuController& menu = MenuController::shared();
  menu.menuItems = {
      {util::ui::localized("delete"),
       [self] {
         if (auto s = self()) s->deleteFileAction();
       },
       [self] {
         auto s = self();
         return s && s->edit_record_ && (!s->editing_ || s->is_search_) && s->edit_record_->msg_type.get() != 8;
       }},
      {util::ui::localized("forward"),
       [self] {
         if (auto s = self()) s->forwardFileAction();
       },
       [self] {
         auto s = self();
         if (!s || !s->edit_record_ || (s->editing_ && !s->is_search_) || !fileassistant::hasForwardOpener()) {
           return false;
         }
         return s->edit_record_->msg_type.get() == 4 && s->edit_record_->download_flag.get() != 6;
       }},
      {util::ui::localized("download"),
       [self] {
         if (auto s = self()) s->downloadFileAction();
       },
       [self] {
         auto s = self();
         if (!s || !s->edit_record_ || (s->editing_ && !s->is_search_)) return false;
         const ConvRecord& r = *s->edit_record_;
         return r.msg_type.get() == 4 && !r.isFileExists.get() && r.download_flag.get() != 3 &&
                r.download_flag.get() != 6;
       }},
  };
  menu.onHide = [self, inResults, row] {
    auto s = self();
    if (!s) return;
    s->edit_record_.reset();
    s->edit_msg_id_.clear();
    s->markMenuRow(inResults, row, false);
  };
  // Pointed from the table, which outlives the row's cell (a delete reloads
  // the rows while the menu still closes): the press's height in the row,
  // half way across the row's content.
  const Rect content = cell->contentView().frame();
  menu.setTargetRectInView(Rect(cell->frame().minX() + content.minX() + content.width() / 2, pointY, 1, 1), table);
  menu.setMenuVisible(true, true);
  // The pressed row stays marked while its menu shows.
  if (menu.isMenuVisible()) {
    markMenuRow(inResults, row, true);
  } else {
    edit_record_.reset();
    edit_msg_id_.clear();
  }
}

void FileAssistantViewController::viewWillDisappear(bool) {
  // A row's menu does not outlive the list it points at, nor one about to
  // show.
  pending_menu_.cancel();
  hideRowMenu();
}

void FileAssistantViewController::hideRowMenu() {
  MenuController& menu = MenuController::shared();
  if (!menu.isMenuVisible()) return;
  const View* target = menu.targetView();
  if (target && (target == org_table_.get() || (search_ && target == &search_->searchResultsTableView()))) {
    menu.setMenuVisible(false);
  }
}

void FileAssistantViewController::markMenuRow(bool inResults, int row, bool marked) {
  TableView* table = inResults ? (search_ ? &search_->searchResultsTableView() : nullptr) : org_table_.get();
  if (!table) return;
  if (auto cell = table->cellForRowAtIndexPath(IndexPath{0, row})) cell->setSelected(marked, false);
}

void FileAssistantViewController::deleteFileAction() {
  // A download under way stops first; the store then drops the record, its
  // file when no other message names it, and its transfer rows.
  if (edit_record_) deleteRecords({edit_record_});
}

void FileAssistantViewController::forwardFileAction() {
  if (edit_record_) fileassistant::openForwardPicker(*this, {edit_record_});
}

void FileAssistantViewController::downloadFileAction() {
  if (edit_record_ && transfers_) transfers_->onClickFile(edit_record_->msgId.get());
  reloadTables();
}
