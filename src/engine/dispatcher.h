// The dispatcher: converts each received packet to host order, applies the
// few state changes the engine owns (logged in, kicked, forbidden, link
// closed) and queues it as a 2,504-byte item for the session layer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/result_codes.h"

struct _ConnCB;

// Handles one received packet of `received` bytes. 1 when handled (queued or
// deliberately not), 0 when dropped (command not in the table), or a code
// when the packet's lengths or counts do not fit what arrived (the caller
// closes the link).
int CLIENT_DispatchPacket(_ConnCB* context, const uint8_t* packet, size_t received, int* message_count);

namespace engine {

inline constexpr Result kNotInTable = 0x7FFFFFFF;

// Converts the body of `command` in place in `body` (kQueueBodyBytes, zeros
// after the `length` bytes that arrived) for the commands without special
// handling. Returns the body length to queue, kNotInTable, or
// kErrRecordLength.
Result convertReceivedBody(uint16_t command, uint8_t* body, size_t length);

// True for every command the table lets through.
bool isReceivedCommand(uint16_t command);

}  // namespace engine
