/*
 * Maps a record's message type to a reuse identifier and picks the cell class from that
 * identifier, so a cell taken from the table's queue has the class its record needs. A new kind
 * needs an entry in both mappings. Filling is a separate step that has to follow for reused cells
 * too, since they may still show another record.
 */
#include "Conv/render/message_cell_factory.h"

#include "Conv/render/msg_cells.h"
#include "Conv/render/talk_session_util.h"
#include "platform/ui/table_view.h"
#include "store/records/conv_record.h"

namespace conv {

using platform::ui::TableViewCell;
using platform::ui::TableViewCellPtr;

std::string messageCellReuseIdentifier(const ConvRecord& record) {
  switch (record.msg_type.get()) {
    case 0:
      // Tested first, so a record with both flags set gets the link cell.
      if (record.isLinkText.get()) return "linkTextCellID";
      if (record.isTextPic.get()) return "faceTextCellID";
      return "normalTextCellID";
    case 1: return "picMsgCellID";
    case 2: return "audioMsgCellID";
    case 4: return "fileMsgCellID";
    // Shares the plain text identifier, so cells of types 0 and 7 can be reused for each other.
    case 7: return "normalTextCellID";
    case 8: return "groupInfoMsgCellID";
    default: return {};
  }
}

TableViewCellPtr newMessageCell(const ConvRecord& record) {
  const std::string id = messageCellReuseIdentifier(record);
  if (id == "linkTextCellID") return std::make_shared<LinkTextMsgCell>(id);
  if (id == "faceTextCellID") return std::make_shared<FaceTextMsgCell>(id);
  if (id == "normalTextCellID") return std::make_shared<NormalTextMsgCell>(id);
  if (id == "picMsgCellID") return std::make_shared<PicMsgCell>(id);
  if (id == "audioMsgCellID") return std::make_shared<AudioMsgCell>(id);
  if (id == "fileMsgCellID") return std::make_shared<NewFileMsgCell>(id);
  if (id == "groupInfoMsgCellID") return std::make_shared<GroupInfoMsgCell>(id);
  return nullptr;
}

TableViewCellPtr messageCellForRecord(platform::ui::TableView& table, const ConvRecord& record,
                                      const MessageCellCreated& created) {
  std::string id = messageCellReuseIdentifier(record);
  // Gives the plain cells an identifier of their own, so they are reused only among themselves.
  if (id.empty()) id = "unknownMsgCellID";
  // A reused cell returns without a call to created, which would otherwise install its gestures a
  // second time.
  if (auto reused = table.dequeueReusableCellWithIdentifier(id)) return reused;
  TableViewCellPtr cell = newMessageCell(record);
  if (!cell) {
    cell = std::make_shared<TableViewCell>(platform::ui::TableViewCellStyle::Default, id);
    cell->selectionStyle = platform::ui::TableViewCellSelectionStyle::None;
    // Returns before created is called, so the callback sees only cells made by newMessageCell.
    return cell;
  }
  if (created) created(*cell, record);
  return cell;
}

double messageRowHeight(ConvRecord& record) { return talkSessionUtil::getMsgBodyHeight(record); }

void configureMessageCell(TableViewCell& cell, const ConvRecord& record) {
  talkSessionUtil::configureCellAndConvRecord(cell, record);
  if (record.msg_type.get() == 4) talkSessionUtil::configureFileDownOrUpLoadSateLabelCellConvRecord(cell, record);
}

}  // namespace conv
