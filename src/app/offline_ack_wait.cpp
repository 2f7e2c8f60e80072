#include "app/offline_ack_wait.h"

#include <algorithm>
#include <chrono>

#include "platform/run_loop.h"
#include "session/conn.h"
#include "session/session_tunables.h"

namespace app {
namespace {

using Clock = std::chrono::steady_clock;

// How long the wait may last beyond what the pacing needs, its ceiling,
// and how often it reports how far it is.
constexpr auto kAckWaitSlack = std::chrono::seconds(5);
constexpr auto kAckWaitLimit = std::chrono::seconds(60);
constexpr auto kAckProgressEvery = std::chrono::seconds(2);
// The offline phase ends on its own deadline when the server stays
// silent; this only keeps a quit from waiting longer than a user would.
constexpr auto kPhaseWaitLimit = std::chrono::seconds(30);

}  // namespace

// The acknowledgements are paced, so the wait is what the pacing needs for
// those left plus some slack, and never more than a minute: 2,000 messages
// take 20 s, and a larger backlog is better sent again by the server than
// holding the user for minutes (the store takes copies without a second
// row).
bool waitForOfflineAcks(conn& c, std::ostream& out) {
  auto& loop = platform::RunLoop::main();
  conn::OfflineAckProgress p = c.offlineAckProgress();
  const size_t left = p.running ? p.total - p.sent : 0;
  const auto bound = std::min<Clock::duration>(kAckWaitLimit, session::kOfflineAckPause * left + kAckWaitSlack);
  const auto until = Clock::now() + bound;
  auto nextProgress = Clock::now() + kAckProgressEvery;
  while (p.running && Clock::now() < until) {
    loop.runFor(std::chrono::milliseconds(20));
    p = c.offlineAckProgress();
    if (p.running && Clock::now() >= nextProgress) {
      out << "tormi: acknowledging offline messages, " << p.sent << " of " << p.total << std::endl;
      nextProgress += kAckProgressEvery;
    }
  }
  const size_t offline = static_cast<size_t>(std::max(0, c.offlineMsgCurCount.load()));
  const size_t acknowledged = std::min(p.sent, offline);
  out << "tormi: " << offline << (offline == 1 ? " offline message, " : " offline messages, ") << acknowledged
      << " acknowledged" << std::endl;
  if (acknowledged < offline) {
    out << "tormi: " << offline - acknowledged
        << " not acknowledged; the server sends them again at the next login" << std::endl;
    return false;
  }
  return true;
}

void waitForOfflinePhase(conn& c) {
  auto& loop = platform::RunLoop::main();
  const auto until = Clock::now() + kPhaseWaitLimit;
  while (c.connStatus() == 4 && !c.offlineCompletionDone.load() && Clock::now() < until) {
    loop.runFor(std::chrono::milliseconds(20));
  }
}

}  // namespace app
