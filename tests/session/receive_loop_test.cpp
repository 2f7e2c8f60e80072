// What the receive loop writes around its handlers: the line of a code
// that has one, once, and nothing for a code that has no handler.
#include "session_fixture.h"

#include <mutex>
#include <string>
#include <vector>

#include "platform/debug_log.h"
#include "session/command_registry.h"

namespace sessiontest {
namespace {

size_t occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

TEST_F(SessionE2E, TheLoopWritesEachCodesLineOnceAndDropsUnknownCodesSilently) {
  // Not logged in: the lines go to the file log and its trace echo.
  std::mutex traceMutex;
  std::string trace;
  platform::DebugLog::setSink([&](std::string_view line) {
    std::lock_guard<std::mutex> lock(traceMutex);
    trace += std::string(line) + "\n";
  });
  auto traced = [&] {
    std::lock_guard<std::mutex> lock(traceMutex);
    return trace;
  };
  std::vector<uint8_t> body(engine::kQueueBodyBytes, 0);
  struct Case {
    uint16_t code;
    const char* line;
  };
  // An answer nothing waits for (the rank list), a last presence page, an
  // empty read-state sync.
  for (const Case& k : {Case{118, "收到了用户级别同步应答"}, Case{66, "返回所有用户状态返回"},
                        Case{187, "收到了消息已读通知"}}) {
    SCOPED_TRACE(k.code);
    ASSERT_TRUE(session::dispatchReceived(*c, k.code, body.data()));
    EXPECT_EQ(occurrences(traced(), k.line), 1u) << traced();
  }
  // A code without a handler is dropped without a trace line.
  const std::string before = traced();
  for (uint16_t code : {uint16_t{189}, uint16_t{199}, uint16_t{250}}) {
    EXPECT_FALSE(session::dispatchReceived(*c, code, body.data())) << code;
  }
  EXPECT_EQ(traced(), before);
  platform::DebugLog::setSink({});
}

}  // namespace
}  // namespace sessiontest
