/*
 * Runs the IM port: a loop for each connection cuts the received bytes into frames, decrypts them
 * and parses packets, which are logged and then answered, held back or ignored as the script says.
 * A login frame must deliver the session key before encrypted frames can be read or answers sent.
 * Tests change the script from other threads and push packets or broken frames to the newest
 * session. mutex_ guards the state shared by the server, while each session's own mutex guards its
 * key, flags and sending. Where both are held, mutex_ is taken first.
 */
#include "imserver/im_server.h"

#include <sys/socket.h>

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "imserver/commands.h"

namespace imserver {

namespace {
// Bounds how long an idle connection takes to notice that the listener is stopping.
constexpr int kImReadWaitMs = 200;
constexpr size_t kReadChunkBytes = 8192;
}  // namespace

// Without a given key pair a new one is generated, so clients need the public key file of this
// very instance.
ImServer::ImServer(Directory directory, std::optional<RsaKeyPair> key)
    : directory_(std::move(directory)), key_(key ? *key : generateRsaKeyPair()) {}

// The listener's callback calls serve on this object, so stopping comes before the members are
// destroyed.
ImServer::~ImServer() { stop(); }

bool ImServer::start(uint16_t port) {
  return listener_.start(port, [this](int fd, uint64_t id) { serve(fd, id); });
}

void ImServer::stop() { listener_.stop(); }

// Returns a copy, because sendNewKey may replace the pair while a login is being decrypted.
RsaKeyPair ImServer::keyPair() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return key_;
}

bool ImServer::writePublicKeyFile(const std::filesystem::path& path) const { return writeKeyFile(path, keyPair()); }

void ImServer::setLoginReply(LoginReply reply) {
  std::lock_guard<std::mutex> lock(mutex_);
  script_.login = std::move(reply);
}

void ImServer::setCheckPasswords(bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  script_.checkPasswords = on;
}

// Results queue up, and each is used for one heartbeat.
void ImServer::queueHeartbeatResult(int32_t result) {
  std::lock_guard<std::mutex> lock(mutex_);
  script_.heartbeatResults.push_back(result);
}

void ImServer::setMessageAckResult(int32_t result) {
  std::lock_guard<std::mutex> lock(mutex_);
  script_.messageAckResult = result;
}

void ImServer::setPresenceAsBitmap(bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  script_.presenceAsBitmap = on;
}

void ImServer::setOrgSyncTypeResult(int32_t result) {
  std::lock_guard<std::mutex> lock(mutex_);
  script_.orgSyncTypeResult = result;
}

void ImServer::refuseModifyField(uint32_t fieldType, bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (on) {
    script_.refusedModifyFields.insert(fieldType);
  } else {
    script_.refusedModifyFields.erase(fieldType);
  }
}

void ImServer::setConvRecvFlagResult(int32_t result) {
  std::lock_guard<std::mutex> lock(mutex_);
  script_.convRecvFlagResult = result;
}

// A silenced command is still decoded and logged; only its answer is left out. Silencing takes
// precedence over holding.
void ImServer::silence(uint16_t command, bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (on) {
    script_.silenced.insert(command);
  } else {
    script_.silenced.erase(command);
  }
}

// Turning this off affects later requests only. Those already held wait for releaseHeld.
void ImServer::hold(uint16_t command, bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (on) {
    script_.held.insert(command);
  } else {
    script_.held.erase(command);
  }
}

size_t ImServer::releaseHeld(uint16_t command) {
  std::vector<HeldRequest> due;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The stable partition moves the matching requests to the end and keeps arrival order in both
    // parts. With 49, 59, 49 held, releasing 49 leaves 59 and answers the two others in turn,
    // returning 2.
    auto split = std::stable_partition(held_.begin(), held_.end(),
                                       [&](const HeldRequest& h) { return h.packet.command != command; });
    due.assign(std::make_move_iterator(split), std::make_move_iterator(held_.end()));
    held_.erase(split, held_.end());
  }
  // Answered after the lock is released, because answer locks mutex_ itself and would deadlock.
  // The script and directory of this moment apply, not those of the request's arrival.
  for (const auto& h : due) answer(h.session, h.packet, h.fields);
  return due.size();
}

void ImServer::setVerbose(bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  script_.verbose = on;
}

void ImServer::setDirectory(Directory directory) {
  std::lock_guard<std::mutex> lock(mutex_);
  directory_ = std::move(directory);
}

Directory ImServer::directory() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return directory_;
}

size_t ImServer::openConnections() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return sessions_.size();
}

// Counts connections ever served, not those still open: after one has come and gone, waiting for 1
// succeeds at once. Returns false if the time runs out first.
bool ImServer::waitForConnections(uint64_t n, std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return cv_.wait_for(lock, timeout, [&] { return sessions_seen_ >= n; });
}

// Looks at the newest session alone, so a login on an older connection gives no value while a
// newer one is not logged in.
std::optional<uint32_t> ImServer::loggedInUser() const {
  SessionPtr s = newest();
  if (!s) return std::nullopt;
  std::lock_guard<std::mutex> lock(s->mutex);
  if (!s->loggedIn) return std::nullopt;
  return s->userId;
}

ImServer::SessionPtr ImServer::newest() const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (sessions_.empty()) return nullptr;
  // The session with the highest id counts as the newest.
  return sessions_.rbegin()->second;
}

ImServer::SessionPtr ImServer::sessionOfUser(uint32_t userId) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Searching from the newest end means that a user logged in twice is reached on his latest
  // connection. The session lock is taken inside mutex_ here, so no code may take mutex_ while it
  // holds a session lock.
  for (auto it = sessions_.rbegin(); it != sessions_.rend(); ++it) {
    std::lock_guard<std::mutex> inner(it->second->mutex);
    if (it->second->loggedIn && it->second->userId == userId) return it->second;
  }
  return nullptr;
}

void ImServer::serve(int fd, uint64_t id) {
  // Shared ownership lets held requests and senders keep the session after this loop has ended;
  // the closed flag then tells them to leave the descriptor alone.
  auto s = std::make_shared<Session>();
  s->id = id;
  s->fd = fd;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    sessions_[id] = s;
    ++sessions_seen_;
    cv_.notify_all();
  }
  FrameAssembler frames;
  Bytes chunk(kReadChunkBytes);
  while (listener_.running()) {
    // A timeout goes straight back to the running test. A session closed by another thread is
    // noticed because the shutdown makes the socket readable and ends recv.
    if (!waitReadable(fd, kImReadWaitMs)) continue;
    ssize_t r = ::recv(fd, chunk.data(), chunk.size(), 0);
    if (r <= 0) break;
    frames.append(chunk.data(), static_cast<size_t>(r));
    Bytes frame;
    FrameAssembler::Status status;
    bool silent = false;
    {
      // Read once per received chunk. Frames of a silent session are still taken out of the
      // assembler, but they are dropped.
      std::lock_guard<std::mutex> lock(s->mutex);
      silent = s->silent;
    }
    // One chunk may complete several frames or none; the assembler keeps the unfinished rest for
    // the next read.
    while ((status = frames.next(frame)) == FrameAssembler::Status::kFrame) {
      if (!silent) handleFrame(s, frame);
    }
    // After a bad frame the start of the next one cannot be found, so the connection ends.
    if (status == FrameAssembler::Status::kBad) {
      log_.addError(id, "refused " + frames.error());
      break;
    }
    std::lock_guard<std::mutex> lock(s->mutex);
    if (s->closed) break;
  }
  {
    std::lock_guard<std::mutex> lock(s->mutex);
    // Set under the session lock before serve returns, so a sender that gets the lock later sees
    // it and does not write to a descriptor about to be closed.
    s->closed = true;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  sessions_.erase(id);
  cv_.notify_all();
}

// Brings each frame type to a plain packet for handlePacket. A frame that cannot be read is logged
// as an error and dropped, and the connection stays open.
void ImServer::handleFrame(const SessionPtr& s, const Bytes& frame) {
  uint8_t type = frame[0];
  const uint8_t* payload = frame.data() + kFrameHeaderBytes;
  // Relies on the assembler delivering at least a whole header; a shorter frame would make this
  // unsigned difference wrap.
  size_t n = frame.size() - kFrameHeaderBytes;
  switch (type) {
    case kFrameLogin: {
      // The RSA block must be followed by at least one byte of AES payload.
      if (n < kLoginRsaBytes + 1) {
        log_.addError(s->id, "login frame of " + std::to_string(frame.size()) + " bytes");
        return;
      }
      auto key = rsaDecryptKey(keyPair(), payload);
      if (!key) {
        log_.addError(s->id, "login frame's session key does not decrypt under the server key");
        return;
      }
      auto plain = aesPayloadDecrypt(*key, payload + kLoginRsaBytes, n - kLoginRsaBytes);
      if (!plain) {
        log_.addError(s->id, "login frame's AES payload of " + std::to_string(n - kLoginRsaBytes) + " bytes");
        return;
      }
      {
        std::lock_guard<std::mutex> lock(s->mutex);
        // Stored before the packet is handled, since handlePacket records the key and the login
        // answer is encrypted with it. A login frame that fails to decrypt leaves an earlier key
        // in place.
        s->key = *key;
      }
      handlePacket(s, type, *plain);
      return;
    }
    case kFrameRequest:
    case kFrameAesContainer: {
      std::optional<SessionKey> key;
      {
        // The key is copied so that decryption runs without the session lock.
        std::lock_guard<std::mutex> lock(s->mutex);
        key = s->key;
      }
      if (!key) {
        log_.addError(s->id, "encrypted frame type " + std::to_string(type) + " before the login frame");
        return;
      }
      auto plain = aesPayloadDecrypt(*key, payload, n);
      if (!plain) {
        log_.addError(s->id, "AES payload of " + std::to_string(n) + " bytes in frame type " + std::to_string(type));
        return;
      }
      handlePacket(s, type, *plain);
      return;
    }
    case kFramePlainPacket:
    case kFramePlainContainer:
      // Plain frames are accepted without a key, but ordinary answers still need one: before a
      // login frame they are not sent.
      handlePacket(s, type, Bytes(payload, payload + n));
      return;
    default:
      log_.addError(s->id, "unexpected frame type " + std::to_string(type) + " from the client");
  }
}

void ImServer::handlePacket(const SessionPtr& s, uint8_t frameType, const Bytes& plain) {
  std::string error;
  auto packet = parsePacket(plain.data(), plain.size(), &error);
  if (!packet) {
    log_.addError(s->id, error + " in frame type " + std::to_string(frameType));
    return;
  }
  RecordedRequest rec;
  rec.connection = s->id;
  rec.frameType = frameType;
  rec.command = packet->command;
  rec.sequence = packet->sequence;
  rec.body = packet->body;
  rec.fields = decodeRequestFields(packet->command, packet->body);
  // Bytes left after the packet's stated end are counted in the log, so three extra bytes show as
  // 3.
  if (plain.size() != kPacketHeaderBytes + packet->body.size()) {
    rec.fields["bytesAfterPacket"] = plain.size() - kPacketHeaderBytes - packet->body.size();
  }
  if (frameType == kFrameLogin) {
    std::lock_guard<std::mutex> lock(s->mutex);
    rec.fields["sessionKey"] = sessionKeyText(*s->key);
    rec.fields["sessionKeyPattern"] = isSessionKeyPattern(*s->key);
  }
  // Copied because the record is moved into the log before the fields are used for the answer.
  nlohmann::json fields = rec.fields;
  bool verbose;
  bool silenced;
  bool held;
  {
    // The three flags are read under one lock, so they belong to the same state of the script.
    std::lock_guard<std::mutex> lock(mutex_);
    verbose = script_.verbose;
    silenced = script_.silenced.count(packet->command) != 0;
    held = script_.held.count(packet->command) != 0;
  }
  if (verbose) {
    // Passwords and session keys stay out of the output.
    nlohmann::json shown = fields;
    shown.erase("password");
    shown.erase("sessionKey");
    std::printf("imserver: connection %llu command %u %s\n", static_cast<unsigned long long>(s->id),
                packet->command, shown.dump().c_str());
    std::fflush(stdout);
  }
  // Logged before answering, so a test that has received the answer finds the request recorded.
  // Silenced, held and undecodable requests are logged too.
  log_.add(std::move(rec));
  if (fields.contains("error") || silenced) return;
  if (held) {
    std::lock_guard<std::mutex> lock(mutex_);
    held_.push_back(HeldRequest{s, *packet, fields});
    return;
  }
  answer(s, *packet, fields);
}

// The caller must hold the session's mutex, as the key is read here. An empty result means that an
// encrypted type was asked for before a key was known.
Bytes ImServer::buildPacketFrame(Session& s, uint8_t frameType, const Bytes& packet) {
  switch (frameType) {
    case kFrameAnswer:
    case kFramePush:
    case kFrameAesContainer:
      if (!s.key) return {};
      return buildFrame(frameType, aesPayloadEncrypt(*s.key, packet.data(), packet.size()));
    default:
      return buildFrame(frameType, packet);
  }
}

bool ImServer::sendFrame(const SessionPtr& s, const Bytes& frame) {
  if (!s || frame.empty()) return false;
  // Held for the whole send, so frames from different threads cannot mix on the socket.
  std::lock_guard<std::mutex> lock(s->mutex);
  if (s->closed || s->silent) return false;
  return sendAllBytes(s->fd, frame.data(), frame.size());
}

bool ImServer::sendPacketOn(const SessionPtr& s, uint8_t frameType, uint16_t command, const Bytes& body) {
  if (!s) return false;
  Bytes packet = buildPacket(command, nextSequence(), body);
  std::lock_guard<std::mutex> lock(s->mutex);
  if (s->closed || s->silent) return false;
  Bytes frame = buildPacketFrame(*s, frameType, packet);
  if (frame.empty()) return false;
  return sendAllBytes(s->fd, frame.data(), frame.size());
}

void ImServer::closeSession(const SessionPtr& s) {
  if (!s) return;
  std::lock_guard<std::mutex> lock(s->mutex);
  // The descriptor is only shut down, which wakes the serving loop; closing it is left to the
  // listener. A second call does nothing further.
  if (!s->closed) ::shutdown(s->fd, SHUT_RDWR);
  s->closed = true;
}

bool ImServer::pushPacket(uint16_t command, const Bytes& body, uint8_t frameType) {
  return sendPacketOn(newest(), frameType, command, body);
}

bool ImServer::pushMessage(const MsgNotice& notice) {
  MsgNotice n = notice;
  // A net id of 0 asks for the next free number; any other value is sent as given.
  if (n.netId == 0) n.netId = net_id_++;
  return pushPacket(cmd::kMsgNotice, encodeMsgNotice(n));
}

bool ImServer::pushGroupedStatus(const std::array<std::vector<uint32_t>, 4>& groups, bool plainFrame) {
  Bytes body = encodeGroupedStatus(groups);
  // The plain form carries the status body directly in the frame, without packet header or
  // encryption.
  if (plainFrame) return sendFrame(newest(), buildFrame(kFramePlainPresence, body));
  return pushPacket(cmd::kStatusList, body);
}

bool ImServer::pushStatusBitmap(uint32_t firstId, uint32_t lastId, const std::map<uint32_t, uint8_t>& values) {
  return sendFrame(newest(), buildFrame(kFramePlainBitmap, encodeStatusBitmap(firstId, lastId, values)));
}

bool ImServer::pushKick(uint32_t userId) { return pushPacket(cmd::kKick, encodeKickNotice(userId)); }

bool ImServer::pushForbid(uint32_t userId) { return pushPacket(cmd::kForbid, encodeForbidNotice(userId)); }

bool ImServer::pushSpecialList(const std::vector<SpecialEntry>& special, const std::vector<WhiteEntry>& white) {
  return pushPacket(cmd::kSpecialList, encodeSpecialList(0, special, white));
}

bool ImServer::sendNewKey() {
  SessionPtr s = newest();
  if (!s) return false;
  RsaKeyPair fresh = generateRsaKeyPair();
  std::string contents = keyFileContents(fresh);
  Bytes payload(contents.begin(), contents.end());
  // The new pair takes effect only once it has been sent; if sending fails, the old one stays
  // valid. Sessions already open keep their session keys, but later login frames must use the new
  // pair.
  if (!sendFrame(s, buildFrame(kFrameNewKey, payload))) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  key_ = fresh;
  return true;
}

bool ImServer::sendRawBytes(const Bytes& bytes) { return sendFrame(newest(), bytes); }

bool ImServer::sendFrameWithLengthField(uint8_t type, uint32_t lengthField, const Bytes& payload) {
  // The length field is written as given, whatever the payload's real size, to test how a client
  // treats a wrong length.
  Bytes frame = frameHeader(type, lengthField);
  frame.insert(frame.end(), payload.begin(), payload.end());
  return sendFrame(newest(), frame);
}

bool ImServer::sendOversizedFrame(size_t frameBytes) {
  SessionPtr s = newest();
  if (!s || frameBytes < kFrameHeaderBytes + 1 + kPacketHeaderBytes) return false;
  // The AES payload holds whole blocks after its prefix byte.
  size_t blocks = (frameBytes - kFrameHeaderBytes - 1) / 16;
  // With 100 bytes left after header and prefix, 6 blocks give 96 plain bytes, and the remaining 4
  // are filled with zeros below.
  size_t plainBytes = blocks * 16;
  Bytes body(plainBytes - kPacketHeaderBytes, 0x5a);
  // The packet's length field has 16 bits, so 70000 plain bytes are announced as 65535.
  uint16_t claimed = static_cast<uint16_t>(std::min<size_t>(plainBytes, 0xffff));
  Bytes packet = buildPacketWithLength(cmd::kMsgNotice, nextSequence(), claimed, body);
  std::lock_guard<std::mutex> lock(s->mutex);
  if (s->closed || !s->key) return false;
  Bytes frame = buildFrame(kFrameAnswer, aesPayloadEncrypt(*s->key, packet.data(), packet.size()));
  // Pad with plain bytes so the frame has exactly the size asked for.
  while (frame.size() < frameBytes) frame.push_back(0);
  // The length is rewritten after padding so that it matches what is really sent.
  storeBe32(frame.data() + 1, static_cast<uint32_t>(frame.size()));
  return sendAllBytes(s->fd, frame.data(), frame.size());
}

bool ImServer::sendPacketWithHeaderLength(uint16_t command, uint16_t lengthField, const Bytes& body) {
  SessionPtr s = newest();
  if (!s) return false;
  // Only the packet's own length is falsified; the frame around it is well formed and decrypts
  // normally.
  Bytes packet = buildPacketWithLength(command, nextSequence(), lengthField, body);
  std::lock_guard<std::mutex> lock(s->mutex);
  if (s->closed || !s->key) return false;
  Bytes frame = buildFrame(kFrameAnswer, aesPayloadEncrypt(*s->key, packet.data(), packet.size()));
  return sendAllBytes(s->fd, frame.data(), frame.size());
}

bool ImServer::closeMidFrame(size_t sentBytes) {
  SessionPtr s = newest();
  if (!s) return false;
  MsgNotice n;
  n.senderId = 1;
  n.content = textContent("cut short");
  Bytes packet = buildPacket(cmd::kMsgNotice, nextSequence(), encodeMsgNotice(n));
  std::lock_guard<std::mutex> lock(s->mutex);
  if (s->closed) return false;
  Bytes frame = buildPacketFrame(*s, kFramePush, packet);
  // Before login there is no key, so the message goes as a plain packet and the cut can still be
  // tested.
  if (frame.empty()) frame = buildFrame(kFramePlainPacket, packet);
  // At least one byte is held back, so the frame stays incomplete. For an 80-byte frame, 0 sends
  // 40, 30 sends 30 and 200 sends 79.
  size_t cut = sentBytes == 0 ? frame.size() / 2 : std::min(sentBytes, frame.size() - 1);
  bool ok = sendAllBytes(s->fd, frame.data(), cut);
  ::shutdown(s->fd, SHUT_RDWR);
  s->closed = true;
  return ok;
}

void ImServer::disconnect() { closeSession(newest()); }

void ImServer::resetNewest() {
  SessionPtr s = newest();
  if (!s) return;
  std::lock_guard<std::mutex> lock(s->mutex);
  if (s->closed) return;
  // No lingering: the listener's close after the serving loop ends sends a
  // reset, not a FIN. Shutting the reading half down only wakes that loop;
  // it sends nothing itself.
  linger noLinger{1, 0};
  ::setsockopt(s->fd, SOL_SOCKET, SO_LINGER, &noLinger, sizeof noLinger);
  ::shutdown(s->fd, SHUT_RD);
  // Blocks further sends and ends the serving loop, after which the listener closes the socket.
  s->closed = true;
}

void ImServer::silenceNewest() {
  SessionPtr s = newest();
  if (!s) return;
  std::lock_guard<std::mutex> lock(s->mutex);
  // The connection stays open, but sendFrame and sendPacketOn refuse it and later incoming frames
  // are dropped unanswered.
  s->silent = true;
}

void ImServer::disconnectAll() {
  std::vector<SessionPtr> all;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The sessions are copied first, so mutex_ is free while they are closed and the serving loops
    // can remove themselves from the map.
    for (auto& [id, s] : sessions_) all.push_back(s);
  }
  for (auto& s : all) closeSession(s);
}

}  // namespace imserver
