/*
 * Runs a connection's two loops. One polls the socket, turns frames into packets and dispatches
 * them, closes the link on an error and releases it on the way out. The other ticks once a second
 * and sends heartbeats while the link is connected and logged in. They share the context: its
 * running flag ends both loops, and its waiter can cut their waits short.
 */
#include "engine/link_threads.h"

#include <errno.h>
#include <poll.h>

#include <cstdio>
#include <cstring>

#include "engine/commands/session.h"
#include "engine/conn_cb.h"
#include "engine/dispatcher.h"
#include "engine/engine_config.h"
#include "engine/frame.h"
#include "engine/keep_alive.h"
#include "platform/debug_log.h"

using namespace engine;

void CLIENT_RecvThread(_ConnCB* ctx) {
  logLine(ctx, "recv thread start...");
  const int fd = ctx->socket.load();
  uint8_t buffer[kPeekBufferBytes];
  while (ctx->running) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {ctx->waiter.wakeFd(), POLLIN, 0}};
    int ready = poll(fds, 2, static_cast<int>(std::chrono::milliseconds(kReceiveWait).count()));
    if (ready == 0 || (ready < 0 && errno == EINTR)) continue;
    if (!ctx->running) break;
    int result;
    if (ready < 0) {
      result = kErrRecvFailed;
    } else {
      std::memset(buffer, 0, sizeof buffer);
      result = CLIENT_RecvFrame(fd, buffer, sizeof buffer, &ctx->waiter);
      // A timeout may leave half a frame in the socket; the next round peeks at it again.
      if (result == 0 || result == kErrRecvTimeout) continue;
      if (result >= 2 && result <= static_cast<int>(kMaxReceivedPacketBytes)) {
        int d = CLIENT_DispatchPacket(ctx, buffer, static_cast<size_t>(result), &ctx->messageCount);
        if (d >= 0) {
          if (ctx->messageCount > 0 && ctx->messageCount % kMessageCountLogEvery == 0)
            logLine(ctx, "msgnotice num:%d", ctx->messageCount);
          continue;
        }
        result = d;  // a packet whose lengths do not hold: close the link
      } else if (result > static_cast<int>(kMaxReceivedPacketBytes)) {
        // The buffer holds 3,000 bytes but a packet at most 2,500, so a plain one of 2,600 decodes
        // and is refused here.
        logLine(ctx, "data too big ,now close!");
        closeLink(ctx);
        break;
      }
    }
    logLine(ctx, "1:recv packet error,socket:%d,ret:%d errcode=%d ", fd, result, errno);
    closeLink(ctx);
    break;
  }
  logLine(ctx, "recvthread exit");
  platform::debugLog("recvthread exit\n");
  releaseLink(ctx);
}

void CLIENT_AliveThread(_ConnCB* ctx) {
  KeepAliveSchedule schedule;
  auto next = platform::Clock::current().now();
  while (ctx->running) {
    // Counted from the last due time, not from now, so time spent sending does not shift later
    // ticks.
    next += kKeepAliveTick;
    if (!ctx->waiter.sleepUntil(next)) break;
    if (!ctx->running) break;
    if (!schedule.tick(ctx->aliveInterval)) continue;
    if (ctx->connected && ctx->loggedIn && CLIENT_SendAlive(ctx) != 0) closeLink(ctx);
  }
  logLine(ctx, "alivethread exit\n");
  platform::debugLog("alivethread exit\n");
}
