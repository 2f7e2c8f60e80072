/*
 * Computes the frames and labels of the keys from the keyboard's width alone, so the same code
 * serves any screen. The two pads take their own three-column path; the other types stack three
 * centred character rows, then the two edge keys of the third row, then a bottom row whose
 * flexible keys absorb the spare width. Every row takes its height from rowY, which keeps the rows
 * aligned.
 */
#include "render/keyboard_layout.h"

namespace render {

using platform::ui::KeyboardType;
using platform::ui::Rect;

namespace {

// A row step is the key height plus 12, so row 3 starts 12 + 3 * 54 = 174 below the top and ends
// at 216.
constexpr double kGap = 6, kSide = 3, kKeyHeight = 42, kRowStep = 54, kTop = 12;

double rowY(const Rect& k, int row) { return k.minY() + kTop + kRowStep * row; }

// A row of character keys, centred, each as wide as a tenth of the full row.
void characterRow(std::vector<DrawnKey>& keys, const Rect& k, int row, std::u16string_view labels) {
  // Ten keys and nine gaps fill the width between the side margins: at 320 wide, (320 - 6 - 54) /
  // 10 = 26.
  const double keyW = (k.width() - 2 * kSide - kGap * 9) / 10;
  const double n = static_cast<double>(labels.size());
  // Nine keys of 26 with eight gaps take 282, so at 320 wide the row starts at 19; ten keys start
  // at 3, the side margin.
  const double x = k.minX() + (k.width() - (n * keyW + (n - 1) * kGap)) / 2;
  for (size_t i = 0; i < labels.size(); ++i) {
    keys.push_back({Rect(x + (keyW + kGap) * static_cast<double>(i), rowY(k, row), keyW, kKeyHeight),
                    std::u16string(1, labels[i]), 22, false});
  }
}

// The bottom row from left to right: fixed widths, and one key (width 0)
// taking what is left.
void bottomRow(std::vector<DrawnKey>& keys, const Rect& k, std::vector<DrawnKey> row) {
  double fixed = 0;
  int flexible = 0;
  for (const DrawnKey& key : row) {
    fixed += key.frame.width();
    if (key.frame.width() == 0) ++flexible;
  }
  // At 320 wide, keys of 80 and 86 with one flexible key leave 320 - 6 - 12 - 166 = 136 for it.
  const double room = k.width() - 2 * kSide - kGap * static_cast<double>(row.size() - 1) - fixed;
  double x = k.minX() + kSide;
  for (DrawnKey& key : row) {
    // Several flexible keys share the room equally. The division is reached only for a key of
    // width 0, which was counted above, so the divisor is at least 1.
    const double w = key.frame.width() == 0 ? room / flexible : key.frame.width();
    key.frame = Rect(x, rowY(k, 3), w, kKeyHeight);
    x += w + kGap;
    keys.push_back(std::move(key));
  }
}

// Only the width of this frame counts; bottomRow replaces the position and the height.
DrawnKey sized(std::u16string label, double width, bool dark, double fontSize = 16) {
  return {Rect(0, 0, width, 0), std::move(label), fontSize, dark};
}

// Three wide keys a row, four rows; the bottom-left one is the phone pad's
// symbols or nothing.
std::vector<DrawnKey> pad(const Rect& k, bool phone) {
  std::vector<DrawnKey> keys;
  const double keyW = (k.width() - 2 * kSide - 2 * kGap) / 3;
  const std::u16string digits[4][3] = {
      {u"1", u"2", u"3"}, {u"4", u"5", u"6"}, {u"7", u"8", u"9"}, {phone ? u"+*#" : u"", u"0", u"←"}};
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 3; ++c) {
      const std::u16string& label = digits[r][c];
      // The empty label leaves its cell open without moving the other keys.
      if (label.empty()) continue;
      const bool dark = r == 3 && c != 1;
      keys.push_back({Rect(k.minX() + kSide + (keyW + kGap) * c, rowY(k, r), keyW, kKeyHeight), label,
                      dark ? 20.0 : 24.0, dark});
    }
  }
  return keys;
}

}  // namespace

std::vector<DrawnKey> keyboardKeys(KeyboardType type, Rect k, std::u16string_view returnTitle) {
  if (type == KeyboardType::NumberPad || type == KeyboardType::PhonePad) return pad(k, type == KeyboardType::PhonePad);
  std::vector<DrawnKey> keys;
  const bool digits = type == KeyboardType::NumbersAndPunctuation;
  if (digits) {
    characterRow(keys, k, 0, u"1234567890");
    characterRow(keys, k, 1, u"-/:;()$&@\"");
    characterRow(keys, k, 2, u".,?!'");
  } else {
    characterRow(keys, k, 0, u"QWERTYUIOP");
    characterRow(keys, k, 1, u"ASDFGHJKL");
    characterRow(keys, k, 2, u"ZXCVBNM");
  }
  // These keys stand outside the centred letters: at 320 wide this one ends at 39 and seven
  // letters start at 51.
  keys.push_back({Rect(k.minX() + kSide, rowY(k, 2), 36, kKeyHeight), digits ? u"#+=" : u"⇧", digits ? 14.0 : 20.0,
                  true});
  keys.push_back({Rect(k.maxX() - kSide - 36, rowY(k, 2), 36, kKeyHeight), u"←", 20, true});
  const std::u16string ret(returnTitle);
  switch (type) {
    case KeyboardType::EmailAddress:
      bottomRow(keys, k, {sized(u"123", 44, true), sized(u"space", 0, false), sized(u"@", 36, false, 20),
                          sized(u".", 36, false, 20), sized(ret, 74, true)});
      break;
    case KeyboardType::URL:
      bottomRow(keys, k, {sized(u"123", 44, true), sized(u".", 0, false, 20), sized(u"/", 0, false, 20),
                          sized(u".com", 0, false), sized(ret, 74, true)});
      break;
    default:
      bottomRow(keys, k, {sized(digits ? u"ABC" : u"123", 80, true), sized(u"space", 0, false),
                          sized(ret, 86, true)});
      break;
  }
  return keys;
}

}  // namespace render
