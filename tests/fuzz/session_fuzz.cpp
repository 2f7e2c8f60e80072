// Feeds the IM's received bodies to the session's handlers: the input is a
// command number (two bytes, high first) and the body the receive loop
// would hand over, which the handler of that command reads and stores
// through the real stores in a scratch home.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/engine_config.h"
#include "fuzz_support.h"
#include "platform/bundle.h"
#include "platform/clock.h"
#include "platform/run_loop.h"
#include "session/command_registry.h"
#include "session/conn.h"
#include "store/conv/conv_wiring.h"
#include "store/conv/orvix_dao.h"
#include "store/orvix_user.h"
#include "util/LanUtil.h"
#include "util/background_tasks.h"
#include "util/file_log.h"

namespace {

struct Session {
  platform::ScopedManualClock clock;
  std::shared_ptr<conn> link;
  Session() {
    const auto home = fuzzsupport::scratchHome("session");
    platform::Bundle::main().setResourcePath(ORVIX_RESOURCES_DIR);
    set_log_file_path("/dev/null");
    LanUtil::initUserLanguage();
    OrvixUser::getDatabase()->initDatabase();
    link = conn::getConn();
    link->userId = "1001";
    OrvixDAO::getDatabase()->initDatabase("1001");
    store::installConversationStore();
  }
};

Session& harness() {
  static Session* s = new Session;  // never destroyed: handlers may still post at exit
  return *s;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::quietLogs();
  harness();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint16_t command = static_cast<uint16_t>(data[0] << 8 | data[1]);
  if (!session::hasCommandHandler(command)) return 0;
  // The receive loop hands every handler a whole queue item; the rest of
  // a short body is zeros.
  std::vector<uint8_t> body(engine::kQueueBodyBytes, 0);
  std::memcpy(body.data(), data + 2, std::min(size - 2, body.size()));
  Session& s = harness();
  session::dispatchCommand(*s.link, command, body.data());
  platform::RunLoop::main().runUntilIdle();
  // What the handler left to background workers (group pictures) ends
  // within the input, as the leak check after it expects.
  util::BackgroundTasks::shared().waitUntilIdle(std::chrono::seconds(5));
  platform::RunLoop::main().runUntilIdle();
  return 0;
}
