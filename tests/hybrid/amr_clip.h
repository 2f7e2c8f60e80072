// Reading an AMR-NB clip back: its magic and its frames, each walked by its
// own header byte.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

#include "FileAssistant/amr_frames.h"

namespace recordtest {

struct AmrClip {
  bool magic = false;
  int frames = 0;
  bool whole = false;  // every byte belongs to a frame
};

inline AmrClip readAmr(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  AmrClip clip;
  clip.magic = bytes.rfind(fileassistant::kAmrMagic, 0) == 0;
  if (!clip.magic) return clip;
  size_t at = fileassistant::kAmrMagicBytes;
  while (at < bytes.size()) {
    const int size = amr_frame_size(static_cast<unsigned char>(bytes[at]));
    if (size <= 0 || at + size > bytes.size()) return clip;
    at += size;
    ++clip.frames;
  }
  clip.whole = true;
  return clip;
}

}  // namespace recordtest
