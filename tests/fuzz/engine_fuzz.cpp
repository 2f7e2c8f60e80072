// Feeds arbitrary bytes to what reads the server's bytes: the frame decoder,
// the dispatcher (every command's converter) and the list parsers. The first
// byte picks the target.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/engine.h"

namespace {

_ConnCB* context() {
  static std::unique_ptr<_ConnCB> ctx = [] {
    auto c = std::make_unique<_ConnCB>();
    c->queue = mq_create(64);
    c->connected = true;
    c->userId = 5;
    c->log = nullptr;  // lines go to standard output
    engine::setSessionKeyForTesting("ABCDEFGHIJ012349");
    engine::installSessionKeyForAes();
    CLIENT_SetKeyFilePath("/dev/null/none");  // type 99 cannot write anywhere
    return c;
  }();
  return ctx.get();
}

void drain(_ConnCB* ctx) {
  uint8_t item[2504];
  while (CLIENT_GetMessage(ctx, item) == 0) {
  }
  ctx->connected = true;
  ctx->kicked = false;
  ctx->forbidden = false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t target = data[0] % 4;
  ++data;
  --size;
  _ConnCB* ctx = context();
  switch (target) {
    case 0: {  // a frame, then its packet through the dispatcher
      std::vector<uint8_t> frame(data, data + size);
      uint8_t out[3000];
      int n = 0;
      int r = CLIENT_DecodeFrame(frame.data(), int(frame.size()), out, &n, sizeof out);
      if (r >= 2 && r <= 2500) CLIENT_DispatchPacket(ctx, out, size_t(r), &ctx->messageCount);
      break;
    }
    case 1: {  // a packet straight into the dispatcher
      if (size > 2500) size = 2500;
      std::vector<uint8_t> packet(data, data + size);
      CLIENT_DispatchPacket(ctx, packet.data(), packet.size(), &ctx->messageCount);
      break;
    }
    case 2: {  // an answer area through every list parser
      std::vector<uint8_t> area(data, data + size);
      if (area.size() < 4) area.resize(4, '0');
      engine::DeptListItem d;
      engine::UserDeptItem u;
      engine::UserListItem l;
      engine::UserInfoRecord info;
      int cursor = 0;
      for (int i = 0; i < 100 && CLIENT_ParseDeptList(area.data(), &cursor, &d, area.size()) == 0; ++i) {
      }
      cursor = 0;
      for (int i = 0; i < 100 && CLIENT_ParseUserDeptList(area.data(), &cursor, &u, area.size()) == 0; ++i) {
      }
      cursor = 0;
      for (int i = 0; i < 500 && CLIENT_ParseUserList(area.data(), &cursor, &l, area.size()) == 0; ++i) {
      }
      cursor = 0;
      CLIENT_ParseUserInfo(area.data(), &cursor, &info, area.size());
      break;
    }
    case 3: {  // the access answer and the status list
      tagLOGINACCESSACK ack;
      CLIENT_UnpackAccessAck(&ack, data, size);
      _UserStatusNoticeList list;
      CLIENT_ParseStatusList(1, data, &list, size);
      _LoginAck login;
      CLIENT_UnpackLoginAck(&login, data, size);
      break;
    }
  }
  drain(ctx);
  return 0;
}
