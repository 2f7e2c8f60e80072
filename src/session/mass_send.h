// Mass messages on the wire: one copy per receiver through the connection's
// send road (a single-chat send whose receipt byte 2 and source id mark it
// as a copy of the mass record), and the bookkeeping that turns the copies'
// send answers into the mass record's send state.
//
// A mass record is acknowledged (state 1, "CONVERSATION_NOTIFICATION" 13
// with {"mass_msg_id": local id}) only when every copy was answered with
// success; it fails (state -1, command 14 with the same info) when a copy
// was refused by the engine or the server, or when the answers have not all
// come within kMassSendAckTimeoutSeconds. It never stays "sending" for good.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>

class conn;
struct _SendMSGAck;

namespace session {

// The copies of each mass record still waiting for their send answers,
// keyed by the mass record's network id. Thread-safe.
class MassSendTracker {
 public:
  enum class Outcome {
    NotMine,       // no mass record waits for this id
    Waiting,       // counted; more answers to come
    Acknowledged,  // the last answer came and every one was a success
    Failed,        // the first refusal: the record fails now
    Ignored,       // an answer after the record already failed
  };

  static MassSendTracker& shared();

  void begin(uint64_t msgId, int32_t recordId, int32_t copies);
  // Forgets the id (a send that stopped half-way).
  void abandon(uint64_t msgId);
  Outcome onAnswer(uint64_t msgId, int32_t result, int32_t* recordId);
  // The deadline: true (with the record id) when the id still waited and had
  // not failed yet; the id is forgotten either way.
  bool expire(uint64_t msgId, int32_t* recordId);
  size_t pending() const;

 private:
  struct Entry {
    int32_t recordId = 0;
    int32_t remaining = 0;
    bool failed = false;
  };
  mutable std::mutex mutex_;
  std::map<uint64_t, Entry> entries_;
};

// The send answer (62) of a mass copy: true when it was one (and handled).
bool handleMassSendAnswer(const _SendMSGAck& ack);

}  // namespace session
