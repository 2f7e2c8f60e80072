// The chat's road of a message to the session layer: how long a send
// answer may take, and the messages of a group made on this device, kept
// until the server has created the group.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace conv {

// How long an own text may wait for the server's send answer before it
// shows as failed (the user may then send it again).
constexpr int kSendAnswerWaitSeconds = 30;

// A message sent while its group exists only on this device. Text has no
// record yet (no id).
struct FirstMessage {
  std::optional<std::string> msgId;
  std::string body;  // the text, or the uploaded file's server key
  int32_t msgType = 0;
  int32_t fileSize = -1;
  std::string fileName;
};

struct FirstMessages {
  // The messages of the group `convId` waiting for its creation, oldest
  // first; one creation request answers them all.
  std::vector<FirstMessage> kept;
  std::string convId;
  // The screen asked the server to create this group for its first message.
  bool awaitingCreation = false;
  // Seconds added to the send time of the next stored message (the first
  // message of a group the server just created).
  int32_t timeOffset = 0;
};

}  // namespace conv
