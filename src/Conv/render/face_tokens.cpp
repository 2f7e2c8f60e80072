/*
 * Holds the picker's face codes and the rules that turn message text into runs and back.
 * getImageRange cuts a text at its face tokens; isFaceRun and faceCodeOfRun then tell callers what
 * each run is, and the code becomes a picture name only after a character check. The splitting
 * reads no state of MessageView, though getMessageView changes the settings of the one shared
 * instance each time it is called.
 */
#include "Conv/render/face_tokens.h"

namespace conv {

namespace {

// The order decides which page a face appears on. The array size is fixed by kFaceCodeCount: one
// code too many fails to compile, but one too few leaves an empty code at the end without a
// warning.
constexpr std::array<std::string_view, kFaceCodeCount> kCodes = {
    "wx",    "han",   "am",    "by",    "bs",    "bz",    "bx",     "dk",    "dx",    "tx",
    "baib",  "gz2",   "heng",  "yhh",   "hxiao", "hy",    "je",     "jy",    "jl",    "ku",
    "lhan",  "llei",  "shh",   "tc",    "xia",   "xu",    "yx",     "zhk",   "tu",    "tp",
    "ex",    "nu",    "gg",    "hxiu",  "hx",    "jk",    "ka",     "kl",    "kun",   "lh",
    "ng",    "girl",  "wq",    "qq",    "se",    "shuai", "yun",    "zhu",   "yw",    "fd",
    "fdou",  "qd",    "money", "huiy",  "ws",    "gz1",   "ok",     "bq",    "cj",    "lh2",
    "sl",    "yb",    "coffee", "xh",   "xs",    "ax",    "ppq",    "dao",   "zq",    "ndshu",
    "nlhai", "nnguo", "ngirl", "nyb",   "ndd",   "ndl",   "ngl",    "nheng", "njr",   "njiong",
    "ndk",   "nku",   "nkun",  "nmg",   "nsx",   "ncs",   "nsh",    "ntc",   "ntx",   "nwq",
    "nzd",   "nok",   "nno",   "ncc",   "ndy",   "ndnfz", "nds",    "ndbq",  "nfd",   "nfdn",
    "nfn",   "nhxiu", "nhx",   "njy",   "nkj",   "nlei",  "nnlmm",  "nnb",   "ntq",   "ntqiu",
    "nxx",   "nxhnf", "nxw",   "nyw",   "nzan",  "nzxr",  "nzk",    "dh",    "dsj",   "email",
    "jiub",  "lw",    "music", "pj",    "sj",    "xg",    "yaow",   "fjding", "fjdy", "fjfw",
    "fjhang", "fjku", "fjrz",  "fjwq",  "fjwx",  "fjyun"};

constexpr std::string_view kOpen = "[/";
constexpr size_t kFacesPerFullPage = kFacePageCells - 1;

}  // namespace

std::span<const std::string_view> faceCodes() { return kCodes; }

// Page 4 starts at 4 * 31 = 124 and gets the remaining 12 of 136 codes. The views point at string
// literals, so they outlive the returned vector.
std::vector<std::string_view> facePage(size_t page) {
  const size_t first = page * kFacesPerFullPage;
  if (first >= kCodes.size()) return {};
  const size_t count = std::min(kFacesPerFullPage, kCodes.size() - first);
  return {kCodes.begin() + first, kCodes.begin() + first + count};
}

bool facePageHasDeleteKey(size_t page) {
  // True only for a page full of faces: page 3 needs 124 codes and has them, page 4 would need
  // 155.
  return (page + 1) * kFacesPerFullPage <= kCodes.size();
}

std::string faceToken(std::string_view code) {
  std::string token(kOpen);
  token += code;
  token += ']';
  return token;
}

bool isFaceRun(std::string_view run) {
  return run.size() >= 3 && run.starts_with(kOpen) && run.ends_with(']');
}

std::string_view faceCodeOfRun(std::string_view run) {
  if (!isFaceRun(run)) return {};
  // Drops "[/" and "]": "[/wx]" has 5 characters, so 2 are kept from position 2.
  return run.substr(2, run.size() - 3);
}

bool isSafeFaceCode(std::string_view code) {
  // A "/" or "." fails, so a code cannot add a folder or an extension to the file name built from
  // it. Bytes outside ASCII fail too.
  for (const char c : code) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '_';
    if (!ok) return false;
  }
  return true;
}

std::string facePictureName(std::string_view code) {
  if (!isSafeFaceCode(code)) return {};
  if (code.starts_with("r_")) return "rtx_face_" + std::string(code.substr(2)) + ".gif";
  return "face_" + std::string(code) + ".png";
}

namespace {
MessageView& faceTokensSharedView() {
  // The static reference means getLastMessageView, which applies its own settings, is called from
  // here just once.
  static MessageView& view = MessageView::getLastMessageView();
  return view;
}
}  // namespace

MessageView& MessageView::getMessageView() {
  MessageView& view = faceTokensSharedView();
  view.setViewFlag(1);
  view.setMax_width(180);
  return view;
}

void MessageView::getImageRange(std::string_view text, std::vector<std::string>& runs) const {
  while (!text.empty()) {
    const size_t open = text.find(kOpen);
    // One test below covers both a missing "[/" and a missing "]". In either case the rest becomes
    // a single text run, so no text run passes isFaceRun. "hi[/wx]!" gives "hi", "[/wx]" and "!";
    // "[/a[/wx]" is one face run with the code "a[/wx".
    const size_t close = open == std::string_view::npos ? open : text.find(']', open + 2);
    if (close == std::string_view::npos) {
      runs.emplace_back(text);
      return;
    }
    if (open > 0) runs.emplace_back(text.substr(0, open));
    runs.emplace_back(text.substr(open, close - open + 1));
    text.remove_prefix(close + 1);
  }
}

std::string MessageView::replaceFaceStrWithText(std::string_view text) const {
  std::vector<std::string> runs;
  getImageRange(text, runs);
  std::string plain;
  for (const auto& run : runs) plain += isFaceRun(run) ? std::string(kFacePlainText) : run;
  return plain;
}

}  // namespace conv
