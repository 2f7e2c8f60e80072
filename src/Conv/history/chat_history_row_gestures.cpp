// The taps on a history row's parts: its picture, clip, file card, file
// control and head; a tapped picture or clip dims for a moment.
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "Conv/history/chat_history_media_internal.h"
#include "Conv/render/msg_cell_tags.h"
#include "platform/run_loop.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/table_view_cell.h"
#include "platform/ui/text_view.h"
#include "util/ui/screen_services.h"

using namespace conv::history_media;

using namespace platform::ui;

int ChatHistoryView::indexOfView(View* v) const {
  for (View* p = v; p; p = p->superview()) {
    if (auto* c = dynamic_cast<TableViewCell*>(p)) {
      auto at = chatTableView_->indexPathForCell(c);
      if (!at) return -1;
      const int i = getIndexByIndexPath(*at);
      return i >= 0 && i < static_cast<int>(convRecordArray_.size()) ? i : -1;
    }
  }
  return -1;
}

void ChatHistoryView::addGesturesToCell(TableViewCell& cell) {
  std::weak_ptr<ViewController> weak = weak_from_this();
  auto on = [&cell, weak](int tag, std::function<void(ChatHistoryView&, int)> action) {
    View* target = cell.contentView().viewWithTag(tag);
    if (!target) return;
    target->userInteractionEnabled = true;
    target->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([weak, action](GestureRecognizer& g) {
      auto s = std::dynamic_pointer_cast<ChatHistoryView>(weak.lock());
      if (s && g.view()) action(*s, s->indexOfView(g.view()));
    }));
  };
  // A tapped picture or clip dims for a moment, so the tap is seen.
  auto dimmed = [](std::function<void(ChatHistoryView&, int)> action) {
    return [action](ChatHistoryView& s, int i) {
      if (i >= 0) s.dimTappedRecordView(i);
      action(s, i);
    };
  };
  on(conv::tags::kPicture, dimmed([](ChatHistoryView& s, int i) { s.onClickImage(i); }));
  on(conv::tags::kVoiceButton, dimmed([](ChatHistoryView& s, int i) { s.startPlayAudio(i); }));
  on(conv::tags::kFileCard, [](ChatHistoryView& s, int i) { s.onClickFile(i); });
  // The file's own failure control stands for the failure mark a file row
  // does not show.
  on(conv::tags::kFileControl, [](ChatHistoryView& s, int i) {
    if (i < 0) return;
    const ConvRecord& r = *s.convRecordArray_[static_cast<size_t>(i)];
    const bool failed = r.msg_flag.get() == 0 ? r.send_flag.get() == kUploadFailed : r.download_flag.get() == 4;
    if (r.isFileMsg() && failed) s.reUploadOrDownload(r.msgId.get());
  });
  on(conv::tags::kHead, [](ChatHistoryView& s, int i) {
    if (i < 0) return;
    util::ui::screenServices()->openUserInfo(std::to_string(s.convRecordArray_[static_cast<size_t>(i)]->emp_id.get()), s);
  });
  processHeadImage(cell);
}

void ChatHistoryView::dimTappedRecordView(int index) {
  auto cell = chatTableView_->cellForRowAtIndexPath(getIndexPathByIndex(index));
  if (!cell) return;
  const auto& record = *convRecordArray_[static_cast<size_t>(index)];
  View* target = cell->contentView().viewWithTag(record.msg_type.get() == 2 ? conv::tags::kVoiceButton
                                                                             : conv::tags::kPicture);
  if (!target) return;
  target->alpha = 0.5;
  // The cell may be gone by then: the view is held weakly.
  std::weak_ptr<View> weak = target->weak_from_this();
  platform::RunLoop::main().performAfterDelay(std::chrono::milliseconds(300), [weak] {
    if (auto v = weak.lock()) v->alpha = 1;
  });
}

void ChatHistoryView::tableViewDidSelectRowAtIndexPath(TableView& table, IndexPath ip) {
  // A row takes the keyboard away and nothing else: a file opens from a tap
  // on its card.
  table.deselectRowAtIndexPath(ip, false);
  if (auto* input = messageTextField()) input->resignFirstResponder();
}
