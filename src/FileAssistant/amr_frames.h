// AMR-NB frames in the single-channel storage format ("#!AMR\n" followed by
// frames). Each frame starts with a header byte: bit 7 is zero, bits 6..3
// are the frame type, bit 2 the quality flag, bits 1..0 zero padding. The
// frame type alone fixes the frame's length, so a reader walks the file by
// each frame's own header and copes with files that change mode or carry
// comfort-noise (type 8) and no-data (type 15) frames.
#pragma once

#include <cstdio>

namespace fileassistant {

inline constexpr char kAmrMagic[] = "#!AMR\n";
inline constexpr int kAmrMagicBytes = 6;
// The frame type the encoder writes: 7.40 kbit/s.
inline constexpr int kAmrEncodeFrameType = 4;

enum class AmrFrameStatus {
  kFrame,      // a whole frame was read
  kEnd,        // end of file before a header byte
  kTruncated,  // end of file inside a frame: the partial frame is dropped
  kBadHeader,  // a header byte no AMR-NB encoder writes
};

// True when the byte can start an AMR-NB frame: its type is a speech mode
// (0..7), comfort noise (8) or no data (15). Types 9..14 belong to other
// codecs or are reserved. The padding bits are ignored, as RFC 4867 asks
// of a receiver.
bool amrHeaderIsValid(unsigned char header);

}  // namespace fileassistant

// The value plus 0.5, truncated: rounds half up for the positive values
// it is used with.
constexpr int round_to_int(double value) { return static_cast<int>(value + 0.5); }

// The frame's size in bytes, header byte included, from its type (a table of
// 16 entries: 8 speech modes, comfort noise, and one byte for types without
// speech bits). 0 for a header byte that amrHeaderIsValid refuses.
int amr_frame_size(unsigned char header);

// Reads the frame that starts at the file's position into frame (room for
// kAmrMaxFrameBytes) and reports its size. Never reads past the end of the
// file; a bad header leaves the position just after it.
fileassistant::AmrFrameStatus read_next_amr_frame(std::FILE* file, unsigned char* frame,
                                                  int* size);
// The first frame after the magic; the same walk as every later frame.
inline fileassistant::AmrFrameStatus read_first_amr_frame(std::FILE* file, unsigned char* frame,
                                                          int* size) {
  return read_next_amr_frame(file, frame, size);
}
