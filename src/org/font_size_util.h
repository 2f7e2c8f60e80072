// The chat text size the user chose, kept for every IM user of the device:
// one of four sizes, 16 points until a choice is made, and the follow-system
// option. The chat screens read the size each time they measure or draw a
// message.
#pragma once

namespace org {

class FontSizeUtil {
 public:
  static constexpr const char* kCustomFontSizeKey = "custom_font_size";
  static constexpr const char* kReferOsFontSizeKey = "refer_os_font_size";
  static constexpr int kDefaultFontSize = 16;

  // 14, 18 and 22 are kept as they are; any other size stores 16.
  static void setFontSize(int size);
  // The stored size; 16 when none (or none readable) is stored.
  static int getFontSize();
  // The size of a group notice line: two points under the chat text.
  static int getGroupInfoFontSize() { return getFontSize() - 2; }
  static bool referOsFontSize();
  static void setReferOsFontSize(bool refer);
};

}  // namespace org
