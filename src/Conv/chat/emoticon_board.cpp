#include "Conv/chat/emoticon_board.h"

#include <algorithm>

#include "Conv/render/face_tokens.h"

namespace conv {

const std::vector<std::string>& boardCodes() {
  static const std::vector<std::string> codes = [] {
    std::vector<std::string> out;
    for (size_t page = 0; page < kFacePageCount; ++page) {
      for (std::string_view code : facePage(page)) out.emplace_back(code);
      if (facePageHasDeleteKey(page)) out.emplace_back(kDeleteKeyCode);
    }
    return out;
  }();
  return codes;
}

bool isDeleteSlot(size_t slot) {
  const size_t pages = boardCodes().size() / kBoardSlotsPerPage;
  return slot % kBoardSlotsPerPage == kBoardSlotsPerPage - 1 && slot / kBoardSlotsPerPage < pages;
}

namespace {
// The text without its last UTF-8 character.
std::string dropLastCharacter(const std::string& text) {
  if (text.empty()) return text;
  size_t end = text.size() - 1;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}
}  // namespace

std::string deleteFromEnd(const std::string& text) {
  if (text.empty()) return text;
  if (text.back() != ']') return dropLastCharacter(text);
  const size_t open = text.rfind("[/");
  if (open == std::string::npos) return dropLastCharacter(text);
  const std::string code = text.substr(open + 2, text.size() - open - 3);
  const auto& codes = boardCodes();
  if (std::find(codes.begin(), codes.end(), code) != codes.end()) {
    return text.substr(0, open);
  }
  return dropLastCharacter(text);
}

}  // namespace conv
