// The dispatch table of the receive loop: one handler per command code,
// registered by the file of its command family (see conn.h for how to add
// one). Handlers run on the message thread, one at a time in arrival
// order; the body pointer is valid for the length of the call only.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <type_traits>

#include "engine/engine_config.h"

class conn;

namespace session {

using CommandHandler = std::function<void(conn& c, const uint8_t* body)>;

// Registers (or replaces) the handler of a command code.
void registerCommandHandler(uint16_t command, CommandHandler handler);
// Forgets every handler (tests).
void clearCommandHandlers();
// Runs the handler of the code; false when none is registered.
bool dispatchCommand(conn& c, uint16_t command, const uint8_t* body);
bool hasCommandHandler(uint16_t command);
// What the receive loop does with one record: the code's diagnostic line
// (receiveLoopLine, when it has one) and then its handler; a code without
// a handler is dropped without a trace (false).
bool dispatchReceived(conn& c, uint16_t command, const uint8_t* body);
const char* receiveLoopLine(uint16_t command);

// A copy of the body as the engine's record of that command (records are
// packed and may sit at any address).
template <class T>
T bodyAs(const uint8_t* body) {
  static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= engine::kQueueBodyBytes);
  T value;
  std::memcpy(&value, body, sizeof value);
  return value;
}

}  // namespace session
