/*
 * Answers roaming requests from data configured through the setters. answer picks a builder by
 * command and returns the packets in the order they were built. One mutex guards the
 * configuration, and each builder locks it for itself, so answer must not hold it when calling
 * one.
 */
#include "imserver/roaming_service.h"

#include <algorithm>

#include "imserver/commands.h"
#include "imserver/directory.h"

namespace imserver {

namespace {

// A robot record takes 309 bytes, so a full page of six with its 20-byte header is 1,874 bytes.
constexpr size_t kRobotsPerPage = 6;
constexpr size_t kRoamingIdsMax = 400;

}  // namespace

void RoamingService::setList(uint8_t dataType, std::vector<uint32_t> ids) {
  std::lock_guard<std::mutex> lock(mutex_);
  lists_[dataType] = std::move(ids);
}

void RoamingService::setModifyAnswer(int32_t result, uint32_t stamp) {
  std::lock_guard<std::mutex> lock(mutex_);
  modify_result_ = result;
  modify_stamp_ = stamp;
}

void RoamingService::setRobots(std::vector<RobotEntry> robots) {
  std::lock_guard<std::mutex> lock(mutex_);
  robots_ = std::move(robots);
}

void RoamingService::setSystemGroups(std::vector<SystemGroupEntry> created, std::vector<std::string> deleted) {
  std::lock_guard<std::mutex> lock(mutex_);
  created_ = std::move(created);
  deleted_ = std::move(deleted);
}

void RoamingService::setSystemGroupPacketMembers(size_t members) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The lower bound matters to systemGroups: with 0 members per packet its loop would never move
  // forward.
  group_packet_members_ = std::clamp<size_t>(members, 1, 300);
}

void RoamingService::setAnnouncedSystemGroupCount(std::optional<uint16_t> count) {
  std::lock_guard<std::mutex> lock(mutex_);
  // An empty value returns to the real number of created and deleted groups.
  announced_ = count;
}

// An empty list still counts as set, which hasAvatarChanges reports as true. A page size of 0
// becomes 1 so that the loop in avatars moves forward.
void RoamingService::setAvatarChanges(std::vector<uint32_t> ids, size_t perPage) {
  std::lock_guard<std::mutex> lock(mutex_);
  avatar_ids_ = std::move(ids);
  avatar_per_page_ = std::max<size_t>(perPage, 1);
}

bool RoamingService::hasAvatarChanges() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return avatar_ids_.has_value();
}

// Missing fields fall back to 0, so a request whose decoding failed is still answered. Commands
// not handled here give no packets.
std::vector<OutPacket> RoamingService::answer(uint16_t command, const nlohmann::json& f) const {
  switch (command) {
    case cmd::kSyncUserData: {
      const uint8_t dataType = static_cast<uint8_t>(f.value("dataType", 0));
      // The lock lives only inside this case. Taking it for the whole switch would deadlock, as
      // the other builders lock the same mutex.
      std::lock_guard<std::mutex> lock(mutex_);
      std::vector<uint32_t> ids;
      if (auto it = lists_.find(dataType); it != lists_.end()) ids = it->second;
      // Ids beyond the first 400 are dropped before the count is written, so count and ids agree.
      // An unknown data type gives an empty list.
      if (ids.size() > kRoamingIdsMax) ids.resize(kRoamingIdsMax);
      ByteWriter w;
      w.u32(0).u8(0).u8(dataType).u16(static_cast<uint16_t>(ids.size()));
      for (uint32_t id : ids) w.u32(id);
      return {{cmd::kSyncUserDataAck, w.take()}};
    }
    case cmd::kModifyUserData: return modify(f);
    case cmd::kSyncSystemGroup: return systemGroups();
    case cmd::kSyncRobot: return robots(f.value("stamp", 0u));
    // The check is needed because avatars reads the optional list without testing it. Its lock is
    // released before avatars takes its own.
    case cmd::kUserLogoList: return hasAvatarChanges() ? avatars() : std::vector<OutPacket>{};
    default: return {};
  }
}

// Echoes the request's ids and types with the configured result and stamp. The stored lists are
// not changed, so a later sync still returns what setList gave.
std::vector<OutPacket> RoamingService::modify(const nlohmann::json& f) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<uint32_t> ids;
  for (const auto& id : f.value("ids", nlohmann::json::array())) ids.push_back(id.get<uint32_t>());
  const uint8_t dataType = static_cast<uint8_t>(f.value("dataType", 0));
  ByteWriter w;
  w.u32(static_cast<uint32_t>(modify_result_)).u32(0).u8(static_cast<uint8_t>(f.value("clientType", 0)));
  w.u32(modify_stamp_).u8(dataType).u8(static_cast<uint8_t>(f.value("updateType", 0)));
  // Data types 1 and 3 carry four counts, with all ids under the first: two ids give 2, 0, 0, 0.
  // Other types carry one count.
  if (dataType == 1 || dataType == 3) {
    w.u16(static_cast<uint16_t>(ids.size())).u16(0).u16(0).u16(0);
  } else {
    w.u16(static_cast<uint16_t>(ids.size()));
  }
  for (uint32_t id : ids) w.u32(id);
  return {{cmd::kModifyUserDataAck, w.take()}};
}

std::vector<OutPacket> RoamingService::systemGroups() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<OutPacket> out;
  ByteWriter count;
  // The count packet goes first. An announced count replaces the real one without changing the
  // packets that follow.
  count.u32(0).u16(announced_.value_or(static_cast<uint16_t>(created_.size() + deleted_.size())));
  out.emplace_back(cmd::kSyncSystemGroupAck, count.take());
  for (const std::string& id : deleted_) {
    ByteWriter w;
    w.u32(1700000500).u32(0).fixed(id, 20);
    out.emplace_back(cmd::kDeleteSystemGroupNotice, w.take());
  }
  for (const SystemGroupEntry& g : created_) {
    // Five members at two per packet give packets of 2, 2 and 1, each repeating the group's header
    // and the total of 5. A group without members still gets one packet.
    size_t at = 0;
    do {
      const size_t n = std::min(group_packet_members_, g.members.size() - at);
      ByteWriter w;
      w.u32(g.creator).fixed(g.id, 20).fixed(g.name, 50).fixed("", 50).u32(g.time);
      w.u16(0).u16(0).u16(static_cast<uint16_t>(g.members.size())).u16(static_cast<uint16_t>(n));
      for (size_t i = at; i < at + n; ++i) w.u32(g.members[i].first).u8(g.members[i].second ? 1 : 0);
      out.emplace_back(cmd::kSystemGroupMembers, w.take());
      at += n;
    } while (at < g.members.size());
  }
  return out;
}

std::vector<OutPacket> RoamingService::robots(uint32_t stamp) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Rounds up: 13 robots give (13 + 5) / 6 = 3 pages. With no robots there is still one page with
  // count 0.
  const size_t pages = std::max<size_t>(1, (robots_.size() + kRobotsPerPage - 1) / kRobotsPerPage);
  std::vector<OutPacket> out;
  for (size_t page = 0; page < pages; ++page) {
    const size_t first = page * kRobotsPerPage;
    // The inner minimum keeps the unsigned subtraction from going below zero. The last of three
    // pages for 13 robots holds 1.
    const size_t n = std::min(kRobotsPerPage, robots_.size() - std::min(first, robots_.size()));
    ByteWriter w;
    w.u32(0).u32(0).u8(0).u8(0).u32(stamp).u16(static_cast<uint16_t>(pages)).u16(0).u16(static_cast<uint16_t>(n));
    for (size_t i = first; i < first + n; ++i) {
      const RobotEntry& r = robots_[i];
      // Cutting the greeting to 299 bytes leaves at least one byte of the 300-byte field free of
      // text.
      w.u32(r.id).u32(r.attr).u8(r.type).fixed(r.greeting.substr(0, 299), 300);
    }
    out.emplace_back(cmd::kSyncRobotAck, w.take());
  }
  return out;
}

std::vector<OutPacket> RoamingService::avatars() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Requires a list to be set. The reference stays valid because the lock is held until the
  // packets are built.
  const std::vector<uint32_t>& ids = *avatar_ids_;
  std::vector<OutPacket> out;
  size_t at = 0;
  do {
    const size_t n = std::min(avatar_per_page_, ids.size() - at);
    std::vector<Bytes> records;
    for (size_t i = at; i < at + n; ++i) records.push_back(encodeUserRecord(ids[i], 1));
    // Moved before the packets are written, so the flag below tells whether ids remain after this
    // page.
    at += n;
    // One page may be packed into several areas, and each becomes its own packet. They all carry
    // the same flag: 1 while another page follows, 0 on the last page.
    for (const AnswerArea& area : packAnswerAreas(records)) {
      ByteWriter w;
      w.u16(0).u32(0).u16(at < ids.size() ? 1 : 0).u16(static_cast<uint16_t>(area.records)).bytes(area.bytes);
      out.emplace_back(cmd::kUserLogoListAck, w.take());
    }
  } while (at < ids.size());
  return out;
}

}  // namespace imserver
