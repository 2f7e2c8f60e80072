/*
 * Creates, connects and tears down the engine context and hands queued packets to the polling
 * client. CLIENT_ConnectServer opens a socket and gives it to adoptLink, which starts the receive
 * and keep-alive threads. The descriptor is kept twice: socket is cleared as soon as the link
 * breaks, while linkFd stays open until releaseLink. Tear-down therefore runs in a fixed order:
 * closeLink, join the threads, releaseLink.
 */
#include "engine/conn_cb.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/cipher.h"
#include "engine/commands/session.h"
#include "engine/engine_config.h"
#include "engine/link_threads.h"
#include "engine/socket_util.h"
#include "platform/debug_log.h"

namespace engine {

void logLine(_ConnCB* ctx, const char* format, ...) {
  va_list args;
  va_start(args, format);
  if (ctx && ctx->log) {
    ctx->log->VPrintLog(SysLog::kDebug, format, args);
  } else {
    platform::debugLogV(format, args);
  }
  va_end(args);
}

// The exchange lets just one of several concurrent callers get the descriptor and shut it down.
// Shutdown wakes blocked socket calls but keeps the descriptor number taken, so a thread still
// using it cannot hit a newly opened socket.
void closeLink(_ConnCB* ctx) {
  ctx->connected = false;
  ctx->loggedIn = false;
  ctx->running = 0;
  int fd = ctx->socket.exchange(0);
  if (fd > 0) shutdown(fd, SHUT_RDWR);
  ctx->waiter.stop();
}

void releaseLink(_ConnCB* ctx) {
  std::lock_guard<std::mutex> lock(ctx->sendMutex);
  if (ctx->linkFd > 0) closeSocket(ctx->linkFd);
  ctx->linkFd = -1;
}

void joinLinkThreads(_ConnCB* ctx) {
  if (ctx->recvThread.joinable()) ctx->recvThread.join();
  if (ctx->aliveThread.joinable()) ctx->aliveThread.join();
  // Reset only after both joins: clearing the stop earlier could leave a thread waiting and the
  // join blocked.
  ctx->waiter.reset();
}

void adoptLink(_ConnCB* ctx, int fd, bool start_threads) {
  // A context reconnected after a broken link: the old threads have been
  // told to stop; wait for them before the new link starts.
  if (ctx->recvThread.joinable() || ctx->aliveThread.joinable()) {
    ctx->waiter.stop();
    joinLinkThreads(ctx);
  }
  ctx->waiter.reset();
  releaseLink(ctx);
  {
    // Locked separately because releaseLink takes the same mutex itself, and std::mutex is not
    // recursive.
    std::lock_guard<std::mutex> lock(ctx->sendMutex);
    ctx->linkFd = fd;
  }
  ctx->socket = fd;
  // Set before the threads start, since they may run at once and 0 tells them to stop.
  ctx->running = 1;
  if (start_threads) {
    ctx->recvThread = std::thread(CLIENT_RecvThread, ctx);
    ctx->aliveThread = std::thread(CLIENT_AliveThread, ctx);
  }
  ctx->connected = true;
}

}  // namespace engine

using namespace engine;

// Covers contexts dropped without CLIENT_UnInit; after it, the socket is 0, the threads are joined
// and linkFd is -1, so nothing is closed twice. Destroying a joinable std::thread would end the
// process.
_ConnCB::~_ConnCB() {
  closeLink(this);
  if (recvThread.joinable()) recvThread.join();
  if (aliveThread.joinable()) aliveThread.join();
  releaseLink(this);
}

int CLIENT_SetKeyFilePath(const char* path) {
  setKeyFilePath(path);
  return 0;
}

std::unique_ptr<_ConnCB> CLIENT_Init(int /*unused*/, const char* log_prefix) {
  std::unique_ptr<_ConnCB> ctx;
  try {
    ctx = std::make_unique<_ConnCB>();
    ctx->log = std::make_unique<SysLog>();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  ctx->aliveInterval = kAliveIntervalAtInitSeconds;
  ctx->queue = mq_create(kQueueCapacity);
  if (!ctx->queue) return nullptr;
  ctx->log->OpenLogFile(log_prefix && *log_prefix ? log_prefix : "log");
  ctx->log->SetLogLevel(kEngineLogLevel);
  if (CLIENT_NewSessionKey() != 0) {
    // Without a session key no login can be sent: the caller gets no
    // context rather than one that would log in under an empty key.
    logLine(ctx.get(), "CLIENT_Init: the secure random source failed, no session key");
    return nullptr;
  }
  std::string path = keyFilePath();
  // An unreadable key file is not fatal: the context is still returned, and CLIENT_Login then
  // answers kErrNoRsaKey.
  if (CLIENT_ReadKeyFile(path.c_str()) != 0) {
    setRsaKey(0, 0);  // no key: the login is refused rather than sent
    logLine(ctx.get(), "rsa key file cannot be read: %s", path.c_str());
  }
  return ctx;
}

std::unique_ptr<_ConnCB> CLIENT_UnInit(std::unique_ptr<_ConnCB> ctx) {
  if (!ctx) return nullptr;
  // Must come before closeLink, which clears loggedIn and shuts down the link the logout needs.
  if (ctx->loggedIn && !ctx->logoutSent) CLIENT_Logout(ctx.get(), 3, 0);
  closeLink(ctx.get());
  joinLinkThreads(ctx.get());
  releaseLink(ctx.get());
  logLine(ctx.get(), "CLIENT_UnInit Disconnect ok");
  ctx->log.reset();
  mq_free(std::move(ctx->queue));
  return nullptr;
}

int CLIENT_ConnectServer(_ConnCB* ctx, const char* host, uint16_t port, int connect_timeout_s) {
  if (ctx == nullptr || host == nullptr) return kErrInvalidArgument;
  if (ctx->connected) return 0;
  ctx->loggedIn = false;
  ctx->kicked = false;
  ctx->forbidden = false;
  int fd = createSocket();
  if (fd < 0) return kErrNoSocket;
  Result r = connectWithTimeout(fd, host, port, connect_timeout_s, kServerConnectCodes);
  if (r != kOk) {
    closeSocket(fd);
    return r;
  }
  // From here the context owns the descriptor; until now a failure had to close it locally.
  adoptLink(ctx, fd);
  return 0;
}

int CLIENT_GetMessage(_ConnCB* ctx, uint8_t* buffer) {
  if (ctx == nullptr || buffer == nullptr) return kErrInvalidArgument;
  // Kicked and forbidden are tested before connected because closeLink clears only the latter; the
  // other order would hide the reason behind kErrNotConnected.
  if (ctx->kicked) return kErrKicked;
  if (ctx->forbidden) return kErrForbidden;
  if (!ctx->connected) return kErrNotConnected;
  std::memset(buffer, 0, kQueueItemBytes);
  mq_item item{0, buffer};
  return mq_pop(ctx->queue.get(), &item, kQueueItemBytes) == 1 ? 0 : kNoMessage;
}

// Leaves the packet in the queue for CLIENT_GetMessage. A negative timeout counts as 0, and a link
// lost during the wait is reported by the next call.
int CLIENT_WaitMessage(_ConnCB* ctx, int timeout_ms) {
  if (ctx == nullptr) return kErrInvalidArgument;
  if (ctx->kicked) return kErrKicked;
  if (ctx->forbidden) return kErrForbidden;
  if (!ctx->connected) return kErrNotConnected;
  return mq_wait(ctx->queue.get(), std::chrono::milliseconds(std::max(0, timeout_ms))) == 1 ? 0 : kNoMessage;
}

int CLIENT_GetAccessAck(_ConnCB* ctx, tagLOGINACCESSACK* out) {
  if (ctx == nullptr || out == nullptr) return kErrInvalidArgument;
  // The lock keeps the copy from mixing two answers; before the first answer the copy is all
  // zeros.
  std::lock_guard<std::mutex> lock(ctx->accessAckMutex);
  *out = ctx->accessAck;
  return 0;
}

int CLIENT_SetAliveInterval(_ConnCB* ctx, int seconds) {
  if (ctx == nullptr) return kErrInvalidArgument;
  ctx->aliveInterval = seconds;
  return 0;
}

// Repeats the body of logLine because a variadic function cannot pass its own arguments on to
// another one.
int CLIENT_Log(_ConnCB* ctx, const char* format, ...) {
  va_list args;
  va_start(args, format);
  if (ctx && ctx->log) {
    ctx->log->VPrintLog(SysLog::kDebug, format, args);
  } else {
    platform::debugLogV(format, args);
  }
  va_end(args);
  return 0;
}
