/*
 * Chooses, measures and fills the table row of a mass record. The record's type is first reduced
 * to a row kind, and that kind decides the height, the reuse id and the cell class, so the three
 * must stay in step. A cell is taken from the table or built, gets its taps once when new, and is
 * then filled in full on each use, because a reused cell still carries the state of its last
 * record. Section headers and the delayed reply lookup are separate helpers beside this path.
 */
#include "Conv/chat/mass_rows.h"

#include <algorithm>
#include <chrono>

#include "Conv/list/mass_cells.h"
#include "Conv/render/msg_cell_tags.h"
#include "Conv/render/msg_cells.h"
#include "platform/run_loop.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/simple_controls.h"
#include "store/records/conv_record.h"
#include "util/StringUtil.h"
#include "util/ui/KRVLoadingView.h"

using namespace platform::ui;

namespace conv {
namespace {

constexpr double kReplyLookupDelaySeconds = 0.05;
constexpr double kFailMarkSize = 26;
constexpr int32_t kMassUploading = 2;
constexpr int32_t kMassUploadFailed = 3;
constexpr int32_t kMassSendFailed = -1;

// The switches below go by these kinds instead of raw type numbers; a new kind needs a case in the
// height, the reuse id and the cell construction.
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
    // Type 0 and any type not listed end up here, so an unknown record still gets a usable row.
    default:
      return MassRow::Text;
  }
}

// Each kind needs an id of its own: with a shared one, the table could hand a picture card to a
// voice record.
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

bool isNoticeLine(const ConvRecord& record) { return record.msg_type.get() == 8; }

}  // namespace

// Stricter than rowKindOf: type 4 gives false here, although massCellForRecord would draw it as a
// text card.
bool hasMassCard(const ConvRecord& record) {
  switch (record.msg_type.get()) {
    case 0:
    case 1:
    case 2:
    case 7:
    case 8:
      return true;
    default:
      return false;
  }
}

// The kind is found the same way as in massCellForRecord, so the height belongs to the cell class
// that will be shown.
double massRowHeight(ConvRecord& record) {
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

TableViewCellPtr massCellForRecord(TableView& table, ConvRecord& record,
                                   const std::function<void(TableViewCell&)>& made) {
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
    // `made` runs before the cell is filled, so a failure mark added there is already found by its
    // tag further down.
    if (kind != MassRow::Info && made) made(*cell);
  }
  if (auto* info = dynamic_cast<GroupInfoCell*>(cell.get())) {
    info->configureCell(record);
  } else if (auto* card = dynamic_cast<MassTextCell*>(cell.get())) {
    card->configureCell(record);
    const bool own = record.msg_flag.get() == 0;
    const int32_t state = record.send_flag.get();
    // A text or picture on its way shows the spinner.
    if (auto* spinner =
            dynamic_cast<ActivityIndicatorView*>(cell->contentView().viewWithTag(MassTextCell::kSpinnerTag))) {
      // An own picture in state 2 spins; an own voice clip in state 2 and a received text in state
      // 0 do not.
      const bool going =
          (kind == MassRow::Text || kind == MassRow::Picture) && own && (state == 0 || state == kMassUploading);
      // Both outcomes are set each time, since a reused card may arrive with its spinner still
      // running.
      spinner->hidden = !going;
      if (going) {
        spinner->startAnimating();
      } else {
        spinner->stopAnimating();
      }
    }
    // An own card that failed shows the mark.
    if (View* mark = cell->contentView().viewWithTag(tags::kFailMark)) {
      mark->hidden = !(own && (state == kMassUploadFailed || state == kMassSendFailed));
      if (View* body = cell->contentView().viewWithTag(MassTextCell::kBodyTag)) {
        // The frame is read after configureCell, when it fits this record. A body 40 high at y 10
        // puts the 26-point mark at y 17; for a body 20 high the offset would be -3, so it is held
        // at 0 and the tops line up.
        const Rect b = body->frame();
        // Right of the body, which starts at the card's left edge.
        mark->setFrame(Rect(b.maxX() + 10, b.minY() + std::max(0.0, (b.height() - kFailMarkSize) / 2),
                            kFailMarkSize, kFailMarkSize));
      }
    }
  }
  return cell;
}

void addFailMarkToMassCell(TableViewCell& cell, std::function<void(TableViewCell&)> tapped) {
  auto mark = std::make_shared<ImageView>(Image::pictureNamed("send_fail.png"));
  mark->tag = tags::kFailMark;
  // Hidden at first; massCellForRecord decides on each fill whether it shows.
  mark->hidden = true;
  mark->userInteractionEnabled = true;
  TableViewCell* owner = &cell;
  mark->addGestureRecognizer(std::make_shared<TapGestureRecognizer>(
      [owner, tapped = std::move(tapped)](GestureRecognizer&) {
        if (tapped) tapped(*owner);
      }));
  cell.contentView().addSubview(mark);
}

double massHeaderHeight(const ConvRecord& record) { return isNoticeLine(record) ? 0 : kMassHeaderHeight; }

std::shared_ptr<View> massHeaderView(const ConvRecord& record) {
  // Without a time there is no view, yet massHeaderHeight still reserves the 30 points unless the
  // record is a notice line.
  if (isNoticeLine(record) || !record.isTimeDisplay.get()) return nullptr;
  auto header = std::make_shared<DateCell>();
  header->setFrame(Rect(0, 0, 320, kMassHeaderHeight));
  header->configureCell(record);
  return header;
}

// The delay of 50 ms gives the main loop a turn to draw the indicator before the lookup occupies
// it. Nothing here hides the indicator again, so `lookUp` has to do that.
void showMassReplyLookup(const void* owner, std::function<void()> lookUp) {
  KRVLoadingView& indicator = KRVLoadingView::currentIndicator();
  indicator.setCenterMessage(StringUtil::getLocalizableString("loading"));
  indicator.showSpinner();
  indicator.show();
  platform::RunLoop::main().performAfterDelay(
      std::chrono::milliseconds(static_cast<int>(kReplyLookupDelaySeconds * 1000)), owner, std::move(lookUp));
}

}  // namespace conv
