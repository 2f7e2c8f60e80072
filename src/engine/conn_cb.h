// The engine context and the client API's lifecycle.
//
// Calling order: CLIENT_SetKeyFilePath, CLIENT_Init (one context per
// connection attempt, each with a new session key), CLIENT_ConnectByAccess
// (or CLIENT_ConnectServer), CLIENT_Login, then poll CLIENT_GetMessage from
// one thread (every 50 ms) while sending requests from any thread, and at
// the end CLIENT_Logout and CLIENT_UnInit. The engine never calls back; it
// does not reconnect by itself. After a broken link (GetMessage reports not
// connected, kicked or forbidden) tear the context down and make a new one.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/access_records.h"
#include "engine/mqueue.h"
#include "engine/result_codes.h"
#include "engine/sys_log.h"
#include "engine/waiter.h"

// The connection context. The session layer reads the fields up to
// aliveInterval through a pointer; everything after is the engine's own.
struct _ConnCB {
  std::atomic<int32_t> socket{0};       // descriptor of the IM link; 0 when none
  uint8_t created = 1;
  std::atomic<int32_t> running{0};      // 1 while the link's threads are to run
  std::atomic<uint32_t> loginValue{0};  // from the login answer
  std::atomic<uint32_t> userId{0};      // own user id, from the login answer
  std::atomic<uint32_t> companyId{0};   // from the login answer
  std::unique_ptr<mqueue> queue;        // received packets, capacity 5,000
  std::atomic<bool> connected{false};
  std::atomic<bool> loggedIn{false};
  std::atomic<bool> kicked{false};
  std::atomic<bool> forbidden{false};
  // A logout request went out on this login: the tear-down sends no second
  // one (the link may already be closing after the server's answer).
  std::atomic<bool> logoutSent{false};
  std::mutex connectMutex;              // held for a whole CLIENT_ConnectByAccess
  tagLOGINACCESSACK accessAck{};        // the last access answer received
  std::atomic<int32_t> aliveInterval{30};
  std::unique_ptr<SysLog> log;

  // --- the engine's own ---
  std::mutex accessAckMutex;
  std::mutex sendMutex;      // one frame at a time; guards linkFd
  int linkFd = -1;           // closed only once no thread can use it
  engine::Waiter waiter;     // cut short at link close and tear-down
  std::thread recvThread;
  std::thread aliveThread;
  int messageCount = 0;      // owned by the receive thread

  _ConnCB() = default;
  ~_ConnCB();
  _ConnCB(const _ConnCB&) = delete;
  _ConnCB& operator=(const _ConnCB&) = delete;
};

// Sets the path of the RSA key file read by CLIENT_Init; returns 0.
int CLIENT_SetKeyFilePath(const char* path);
// Creates a context: queue, log file "<prefix>%Y-%m-%d.log" (prefix "log"
// when null or empty), new session key, the key file read. Null only when
// memory runs out.
std::unique_ptr<_ConnCB> CLIENT_Init(int unused, const char* log_prefix);
// Tears the context down: a logout when logged in, the link closed, both
// threads joined, then everything freed. Returns null.
std::unique_ptr<_ConnCB> CLIENT_UnInit(std::unique_ptr<_ConnCB> context);
// Connects straight to a known IM server; 0 when connected (or already).
int CLIENT_ConnectServer(_ConnCB* context, const char* host, uint16_t port, int connect_timeout_s);
// Takes the oldest queued packet into `buffer` (2,504 bytes: the 16-bit
// command, then the body in host order). 0, kNoMessage when nothing waits,
// kErrKicked / kErrForbidden / kErrNotConnected when the link is gone.
int CLIENT_GetMessage(_ConnCB* context, uint8_t* buffer);
// Waits up to `timeout_ms` for a packet to be queued: 0 once one waits,
// kNoMessage when none came, and what CLIENT_GetMessage answers for a link
// that is gone (at once, without waiting).
int CLIENT_WaitMessage(_ConnCB* context, int timeout_ms);
// Copies the stored access answer (862 bytes); 0.
int CLIENT_GetAccessAck(_ConnCB* context, tagLOGINACCESSACK* out);
// Sets the heartbeat parameter in seconds; 0.
int CLIENT_SetAliveInterval(_ConnCB* context, int seconds);
// Writes a DEBUG line to the context's log, or to the trace log without a
// context (standard output holds the report lines only); 0.
int CLIENT_Log(_ConnCB* context, const char* format, ...) __attribute__((format(printf, 2, 3)));

namespace engine {

// Marks the link broken: flags cleared, socket 0, the descriptor shut down
// (it is closed later by releaseLink), waits cut short.
void closeLink(_ConnCB* ctx);
// Closes the descriptor once no sender can hold it.
void releaseLink(_ConnCB* ctx);
// Joins the link's threads (after closeLink) and readies the waiter again.
void joinLinkThreads(_ConnCB* ctx);
// Takes a connected descriptor as the context's link and starts the
// receive and keep-alive threads (`start_threads` false for tests that
// drive the link by hand).
void adoptLink(_ConnCB* ctx, int fd, bool start_threads = true);
// Log line at DEBUG on the context's log.
void logLine(_ConnCB* ctx, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace engine
