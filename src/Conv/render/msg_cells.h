// The table cells of chat messages. Each class builds its view tree once, in
// its constructor; the tags of msg_cell_tags.h find every part of it. The
// cells hold no state of their own: talkSessionUtil's configuration fills the
// tagged views for each record.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/table_view_cell.h"

class ConvRecord;

namespace conv {

// The common message cell: time bubble, head picture with the sender's name,
// both bubbles, the body container, the receipt tip box and the status marks.
class ParentMsgCell : public platform::ui::TableViewCell {
 public:
  // Builds nothing; the kinds' cells add the common tree and their body.
  explicit ParentMsgCell(std::string reuseIdentifier = "",
                         platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default);
  // Builds the common tree into the cell's content view.
  void addCommonView(ParentMsgCell& cell);
  // The content view is inset by 10 points on both sides.
  void layoutSubviews() override;
};

class NormalTextMsgCell : public ParentMsgCell {
 public:
  explicit NormalTextMsgCell(std::string reuseIdentifier = "normalTextCellID");
  // Text cells are filled by talkSessionUtil; nothing of their own.
  void configureCell(const ConvRecord&) {}
};

class FaceTextMsgCell : public ParentMsgCell {
 public:
  explicit FaceTextMsgCell(std::string reuseIdentifier = "faceTextCellID");
};

class LinkTextMsgCell : public ParentMsgCell {
 public:
  explicit LinkTextMsgCell(std::string reuseIdentifier = "linkTextCellID");
};

class PicMsgCell : public ParentMsgCell {
 public:
  explicit PicMsgCell(std::string reuseIdentifier = "picMsgCellID");
};

class AudioMsgCell : public ParentMsgCell {
 public:
  explicit AudioMsgCell(std::string reuseIdentifier = "audioMsgCellID");
};

class NewFileMsgCell : public ParentMsgCell {
 public:
  explicit NewFileMsgCell(std::string reuseIdentifier = "fileMsgCellID");
};

// The older file card (icon, title, size band); no chat screen makes it.
class FileMsgCell : public ParentMsgCell {
 public:
  explicit FileMsgCell(std::string reuseIdentifier = "oldFileMsgCellID");
};

// The time separator row.
class DateCell : public platform::ui::TableViewCell {
 public:
  explicit DateCell(std::string reuseIdentifier = "dateCellID");
  void configureCell(const ConvRecord& record);
};

// A centred group-notice line.
class GroupInfoMsgCell : public platform::ui::TableViewCell {
 public:
  explicit GroupInfoMsgCell(std::string reuseIdentifier = "groupInfoMsgCellID");
  void layoutSubviews() override;
};

// Parts shared with the all-kinds cell of talkSessionUtil.
namespace cell_parts {
// An image view of the box holding a centred 12-point white label.
std::shared_ptr<platform::ui::View> dateBubble(platform::ui::ImagePtr box);
}  // namespace cell_parts

}  // namespace conv
