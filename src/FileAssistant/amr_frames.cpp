/*
 * Reads AMR frames one at a time from a stdio file: the type in the header byte is checked, then
 * picks the frame's length from a table built at compile time, and that length says how many bytes
 * follow the header.
 */
#include "FileAssistant/amr_frames.h"

#include <array>

#include "FileAssistant/voice_tunables.h"

namespace fileassistant {
namespace {

// Bits per second of the eight speech modes.
constexpr std::array<int, 8> kModeBitRates = {4750, 5150, 5900, 6700, 7400, 7950, 10200, 12200};

// Fifty frames a second give the bits of one frame, rounded to whole bytes, plus the header: mode
// 4 makes 7400 / 50 / 8 = 18.5, rounded to 19, so 20 bytes.
constexpr int speechFrameBytes(int type) {
  return round_to_int(kModeBitRates[type] / 50.0 / 8.0) + 1;
}

constexpr std::array<int, 16> kFrameBytes = {
    speechFrameBytes(0), speechFrameBytes(1), speechFrameBytes(2), speechFrameBytes(3),
    speechFrameBytes(4), speechFrameBytes(5), speechFrameBytes(6), speechFrameBytes(7),
    6,  // comfort noise: 39 bits of SID parameters
    1, 1, 1, 1, 1, 1,  // other codecs' SID and reserved types: refused
    1,                 // no data
};

static_assert(kFrameBytes[0] == 13 && kFrameBytes[4] == 20 && kFrameBytes[7] == 32);
static_assert(kFrameBytes[6] == 27 && kFrameBytes[8] == 6);
// The reader fills a buffer of kAmrMaxFrameBytes, so the longest frame must match it.
static_assert(kFrameBytes[7] == static_cast<int>(kAmrMaxFrameBytes));

}  // namespace

bool amrHeaderIsValid(unsigned char header) {
  const int type = (header >> 3) & 0x0F;
  return type <= 8 || type == 15;
}

}  // namespace fileassistant

int amr_frame_size(unsigned char header) {
  if (!fileassistant::amrHeaderIsValid(header)) return 0;
  return fileassistant::kFrameBytes[(header >> 3) & 0x0F];
}

fileassistant::AmrFrameStatus read_next_amr_frame(std::FILE* file, unsigned char* frame,
                                                  int* size) {
  using fileassistant::AmrFrameStatus;
  *size = 0;
  const int header = std::fgetc(file);
  if (header == EOF) return AmrFrameStatus::kEnd;
  frame[0] = static_cast<unsigned char>(header);
  const int bytes = amr_frame_size(frame[0]);
  if (bytes == 0) return AmrFrameStatus::kBadHeader;
  const size_t body = static_cast<size_t>(bytes - 1);
  // A no-data frame is its header alone and reads nothing more; a short read leaves *size at 0.
  if (body > 0 && std::fread(frame + 1, 1, body, file) != body) return AmrFrameStatus::kTruncated;
  *size = bytes;
  return AmrFrameStatus::kFrame;
}
