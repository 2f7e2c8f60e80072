// The chat screen's part for a mass message: its records live in the
// mass-message store, each shows as a card in a section of its own (the
// loading row is section 0), a message goes out as one copy per receiver,
// the tap on a card's reply counter looks the record up behind the
// loading indicator, and a stored reply updates its card's count.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/ui/table_view.h"

class ConvRecord;

namespace conv {

class ChatHost;

class ChatMass {
 public:
  explicit ChatMass(ChatHost& host);
  ~ChatMass();

  // The card of a record; `made` runs on a card built new, after its
  // reply counter and failure mark have their taps (a tap on the mark
  // offers the resend through `resend`).
  platform::ui::TableViewCellPtr cellForRecord(platform::ui::TableView& table, ConvRecord& record,
                                               std::function<void(platform::ui::TableViewCell&)> made,
                                               std::function<void(int32_t msgId)> resend);
  double rowHeight(ConvRecord& record);
  // A card's time stands in its section's header.
  double headerHeight(int section);
  std::shared_ptr<platform::ui::View> headerView(int section);

  // The tap on a mass card's reply counter (tag 1002).
  void addSingleTapToReplyLabelOfCell(platform::ui::TableViewCell& cell);
  // Shows the loading indicator; the lookup of the row follows shortly.
  void viewReplyDetail(std::optional<platform::ui::IndexPath> at);
  // The record of the tapped row (none for the loading row or a row out
  // of range); hides the indicator in every case.
  std::shared_ptr<ConvRecord> viewReply(std::optional<platform::ui::IndexPath> at);

  // Stores an own mass record; the stored record, or nothing.
  std::shared_ptr<ConvRecord> addRecord(const nlohmann::json& row);
  // Hands the record to the session layer for every receiver, with its
  // send answer watched.
  void send(const std::shared_ptr<ConvRecord>& record);
  // The session layer stored a receiver's reply (its "conv_id" and
  // "mass_msg_id"): the card of that record, when this mass chat shows it,
  // counts its repliers again.
  void replyStored(const nlohmann::json& info);

 private:
  ChatHost& host_;
};

}  // namespace conv
