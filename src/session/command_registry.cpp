/*
 * Keeps the process-wide table from command code to handler, with a slot for each 16-bit value so
 * that a code is a valid index without a range check.
 */
#include "session/command_registry.h"

#include <array>
#include <memory>
#include <mutex>

namespace session {
namespace {

// Registration happens at start-up and in tests; dispatch copies the
// handler out so a handler may register others.
struct Registry {
  std::mutex mutex;
  std::array<std::shared_ptr<const CommandHandler>, 65536> handlers;
};

Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

void registerCommandHandler(uint16_t command, CommandHandler handler) {
  auto& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  // An empty function clears the slot, so the code then counts as having no handler.
  r.handlers[command] = handler ? std::make_shared<const CommandHandler>(std::move(handler)) : nullptr;
}

void clearCommandHandlers() {
  auto& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  for (auto& h : r.handlers) h.reset();
}

bool hasCommandHandler(uint16_t command) {
  auto& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.handlers[command] != nullptr;
}

bool dispatchCommand(conn& c, uint16_t command, const uint8_t* body) {
  std::shared_ptr<const CommandHandler> handler;
  {
    auto& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // This reference keeps the handler alive if it is replaced or cleared while it runs, as the
    // lock is released before the call.
    handler = r.handlers[command];
  }
  if (!handler) return false;
  (*handler)(c, body);
  return true;
}

}  // namespace session
