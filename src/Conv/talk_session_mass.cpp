// The chat screen of a mass message: its records live in the mass-message
// store, each shows as a card in a section of its own (the loading row
// is section 0), a text goes out as one copy per receiver, and the tap on
// a card's reply counter looks the record up behind the loading indicator.
#include <algorithm>

#include "Conv/list/mass_cells.h"
#include "Conv/render/msg_cell_tags.h"
#include "Conv/render/msg_cells.h"
#include "Conv/talk_session_view_controller.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/simple_controls.h"
#include "platform/ui/table_view_cell.h"
#include "session/conn.h"
#include "store/conv/mass_dao.h"
#include "store/records/conv_record.h"
#include "util/LogUtil.h"
#include "util/StringUtil.h"
#include "util/ui/KRVLoadingView.h"

using namespace platform::ui;

namespace {

constexpr double kReplyLookupDelaySeconds = 0.05;
constexpr double kMassHeaderHeight = 30;
constexpr double kFailMarkSize = 26;
constexpr int32_t kUploadFailed = 3;
constexpr int32_t kSendFailed = -1;

enum class MassRow { Info, Text, Picture, Voice, Long };

MassRow rowKindOf(const ConvRecord& record) {
  switch (record.msg_type.get()) {
    case 8:
      return MassRow::Info;
    case 1:
      return MassRow::Picture;
    case 2:
      return MassRow::Voice;
    case 7:
      return MassRow::Long;
    default:
      return MassRow::Text;
  }
}

const char* reuseIdOf(MassRow kind) {
  switch (kind) {
    case MassRow::Info:
      return "group_info_cell_id";
    case MassRow::Picture:
      return "mass_pic_cell_id";
    case MassRow::Voice:
      return "mass_record_msg_id";
    case MassRow::Long:
      return "long_msg_cell_id";
    case MassRow::Text:
      break;
  }
  return "mass_text_cell_id";
}

}  // namespace

double talkSessionViewController::massRowHeight(ConvRecord& record) {
  switch (rowKindOf(record)) {
    case MassRow::Info:
      return GroupInfoCell::cellHeight(record);
    case MassRow::Picture:
      return MassPicCell::cellHeight(record);
    case MassRow::Voice:
      return MassRecordCell::cellHeight(record);
    case MassRow::Long:
      return LongMsgCell::cellHeight(record);
    case MassRow::Text:
      break;
  }
  return MassTextCell::cellHeight(record);
}

TableViewCellPtr talkSessionViewController::massCellForRecord(TableView& table, ConvRecord& record) {
  const MassRow kind = rowKindOf(record);
  const std::string id = reuseIdOf(kind);
  TableViewCellPtr cell = table.dequeueReusableCellWithIdentifier(id);
  if (!cell) {
    switch (kind) {
      case MassRow::Info:
        cell = std::make_shared<GroupInfoCell>(id);
        break;
      case MassRow::Picture:
        cell = std::make_shared<MassPicCell>(id);
        break;
      case MassRow::Voice:
        cell = std::make_shared<MassRecordCell>(id);
        break;
      case MassRow::Long:
        cell = std::make_shared<LongMsgCell>(id);
        break;
      case MassRow::Text:
        cell = std::make_shared<MassTextCell>(id);
        break;
    }
    if (kind != MassRow::Info) {
      addSingleTapToReplyLabelOfCell(*cell);
      addMediaTapsToCell(*cell);
      addFailMarkToMassCell(*cell);
    }
  }
  if (auto* info = dynamic_cast<GroupInfoCell*>(cell.get())) {
    info->configureCell(record);
  } else if (auto* card = dynamic_cast<MassTextCell*>(cell.get())) {
    card->configureCell(record);
    // A text or picture on its way shows the spinner.
    if (auto* spinner = dynamic_cast<ActivityIndicatorView*>(
            cell->contentView().viewWithTag(MassTextCell::kSpinnerTag))) {
      const bool going = (kind == MassRow::Text || kind == MassRow::Picture) && record.msg_flag.get() == 0 &&
                         record.send_flag.get() == 0;
      spinner->hidden = !going;
      if (going) {
        spinner->startAnimating();
      } else {
        spinner->stopAnimating();
      }
    }
    // An own card that failed shows the mark; a tap on it offers the resend.
    if (View* mark = cell->contentView().viewWithTag(conv::tags::kFailMark)) {
      const int32_t state = record.send_flag.get();
      mark->hidden = !(record.msg_flag.get() == 0 && (state == kUploadFailed || state == kSendFailed));
      if (View* body = cell->contentView().viewWithTag(MassTextCell::kBodyTag)) {
        const Rect b = body->frame();
        // Right of the body, which starts at the card's left edge.
        mark->setFrame(Rect(b.maxX() + 10, b.minY() + std::max(0.0, (b.height() - kFailMarkSize) / 2),
                            kFailMarkSize, kFailMarkSize));
      }
    }
  }
  return cell;
}

void talkSessionViewController::addFailMarkToMassCell(TableViewCell& cell) {
  auto mark = std::make_shared<ImageView>(Image::pictureNamed("send_fail.png"));
  mark->tag = conv::tags::kFailMark;
  mark->hidden = true;
  mark->userInteractionEnabled = true;
  TableViewCell* owner = &cell;
  mark->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([this, owner](GestureRecognizer&) {
    // The record the cell shows when tapped (cells are reused).
    auto at = chatTableView_->indexPathForCell(owner);
    if (!at || at->section < 1 || at->section > static_cast<int>(convRecordArray_.size())) return;
    reUploadOrDownload(convRecordArray_[at->section - 1]->msgId.get());
  }));
  cell.contentView().addSubview(mark);
}

double talkSessionViewController::tableViewHeightForHeaderInSection(TableView& table, int section) {
  if (!isMass()) return TableViewDelegate::tableViewHeightForHeaderInSection(table, section);
  if (section < 1 || section > static_cast<int>(convRecordArray_.size())) return 0;
  // Every card but an opening line keeps room for its time above it.
  return convRecordArray_[section - 1]->msg_type.get() == 8 ? 0 : kMassHeaderHeight;
}

std::shared_ptr<View> talkSessionViewController::tableViewViewForHeaderInSection(TableView& table, int section) {
  if (!isMass()) return TableViewDelegate::tableViewViewForHeaderInSection(table, section);
  if (section < 1 || section > static_cast<int>(convRecordArray_.size())) return nullptr;
  const ConvRecord& record = *convRecordArray_[section - 1];
  if (record.msg_type.get() == 8 || !record.isTimeDisplay.get()) return nullptr;
  auto header = std::make_shared<conv::DateCell>();
  header->setFrame(Rect(0, 0, 320, kMassHeaderHeight));
  header->configureCell(record);
  return header;
}

void talkSessionViewController::addSingleTapToReplyLabelOfCell(TableViewCell& cell) {
  View* label = cell.contentView().viewWithTag(MassTextCell::kHeaderButtonTag);
  if (!label) return;
  TableViewCell* owner = &cell;
  label->userInteractionEnabled = true;
  label->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([this, owner](GestureRecognizer&) {
    // The row the cell shows when tapped (cells are reused).
    viewReplyDetail(chatTableView_->indexPathForCell(owner));
  }));
}

void talkSessionViewController::viewReplyDetail(std::optional<IndexPath> at) {
  KRVLoadingView& indicator = KRVLoadingView::currentIndicator();
  indicator.setCenterMessage(StringUtil::getLocalizableString("loading"));
  indicator.showSpinner();
  indicator.show();
  platform::RunLoop::main().performAfterDelay(
      std::chrono::milliseconds(static_cast<int>(kReplyLookupDelaySeconds * 1000)), this, [this, at] { viewReply(at); });
}

std::shared_ptr<ConvRecord> talkSessionViewController::viewReply(std::optional<IndexPath> at) {
  std::shared_ptr<ConvRecord> record;
  if (at && at->section > 0 && at->section <= static_cast<int>(convRecordArray_.size())) {
    record = convRecordArray_[at->section - 1];
  }
  // Nothing shows the replies yet: the indicator only covers the lookup.
  KRVLoadingView::currentIndicator().hiddenForcibly(true);
  return record;
}

std::shared_ptr<ConvRecord> talkSessionViewController::addMassRecord(const nlohmann::json& row) {
  auto answer = MassDAO::getDatabase()->addConvRecord(row);
  if (!answer) return nullptr;
  auto id = answer->find("msg_id");
  if (id == answer->end()) return nullptr;
  return MassDAO::getDatabase()->getConvRecordByMsgId(id->is_string() ? id->get<std::string>() : id->dump());
}

void talkSessionViewController::sendMassRecord(const std::shared_ptr<ConvRecord>& record) {
  if (!record) return;
  watchSendAnswer(record->msgId.get());
  // A refusal marks the record failed itself (command 14).
  if (!connection()->sendMassMsgAndConvRecord(convEmps_, *record)) {
    LogUtil::debug("mass record " + std::to_string(record->msgId.get()) + " not sent");
  }
}
