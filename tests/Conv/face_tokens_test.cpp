/*
 * Checks how face codes travel between the picker, the message text and the picture files. A code
 * becomes a token such as [/wx] inside a body, getImageRange cuts the body into text and face
 * runs, and a face run yields its code again, from which the picture's name is built. Cutting and
 * naming go by the form of a code, not by the picker's list, so unknown codes are handled too. The
 * last test needs the resource directory on disk.
 */
#include "Conv/render/face_tokens.h"

#include <set>

#include <gtest/gtest.h>

namespace {

using conv::MessageView;

std::vector<std::string> runsOf(std::string_view text) {
  std::vector<std::string> runs;
  MessageView::getMessageView().getImageRange(text, runs);
  return runs;
}

TEST(FaceTokens, PickerCodesArePagedWithTheDeleteKey) {
  const auto codes = conv::faceCodes();
  ASSERT_EQ(codes.size(), 136u);
  EXPECT_EQ(codes.front(), "wx");
  EXPECT_EQ(codes.back(), "fjyun");
  EXPECT_EQ(std::set<std::string_view>(codes.begin(), codes.end()).size(), 136u);

  // Four pages of 31 codes and one of 12 make 136. The delete key is not among the codes, so page
  // 1 starts at codes[31], and a page past the end is empty.
  size_t total = 0;
  for (size_t page = 0; page < conv::kFacePageCount; ++page) total += conv::facePage(page).size();
  EXPECT_EQ(total, 136u);
  for (size_t page = 0; page < 4; ++page) {
    EXPECT_EQ(conv::facePage(page).size(), 31u) << page;
    EXPECT_TRUE(conv::facePageHasDeleteKey(page)) << page;
  }
  EXPECT_EQ(conv::facePage(4).size(), 12u);
  EXPECT_FALSE(conv::facePageHasDeleteKey(4));
  EXPECT_EQ(conv::facePage(4).back(), "fjyun");
  EXPECT_TRUE(conv::facePage(5).empty());
  EXPECT_EQ(conv::facePage(1).front(), codes[31]);
}

TEST(FaceTokens, EveryPickerCodeRoundTripsThroughTokenAndRuns) {
  for (const auto code : conv::faceCodes()) {
    const std::string body = "a" + conv::faceToken(code) + "b";
    const auto runs = runsOf(body);
    ASSERT_EQ(runs.size(), 3u) << code;
    EXPECT_TRUE(conv::isFaceRun(runs[1]));
    EXPECT_EQ(conv::faceCodeOfRun(runs[1]), code);
    EXPECT_EQ(conv::facePictureName(code), "face_" + std::string(code) + ".png");
    EXPECT_EQ(MessageView::getMessageView().replaceFaceStrWithText(body), "a[表情]b");
  }
}

TEST(FaceTokens, CuttingIntoRuns) {
  struct Case {
    std::string text;
    std::vector<std::string> runs;
  };
  // Joining the runs of a case gives its text back, so cutting loses nothing. A token needs both
  // its opening and its closing mark; its code may be empty, unknown or hold a space.
  const std::vector<Case> cases = {
      {"ab[/wx]cd[/r_3]", {"ab", "[/wx]", "cd", "[/r_3]"}},
      {"[/wx][/ok]", {"[/wx]", "[/ok]"}},
      {"[/wx]", {"[/wx]"}},
      {"[/]", {"[/]"}},
      {"a]b[/wx]c", {"a]b", "[/wx]", "c"}},
      {"open [/wx without close", {"open [/wx without close"}},
      {"close ] only", {"close ] only"}},
      {"x[/a b]y", {"x", "[/a b]", "y"}},
      {"[/zz]tail[/", {"[/zz]", "tail[/"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(runsOf(c.text), c.runs) << c.text;
}

TEST(FaceTokens, PlainTextForm) {
  const auto& view = MessageView::getMessageView();
  EXPECT_EQ(view.replaceFaceStrWithText("hi[/wx][/ok]"), "hi[表情][表情]");
  EXPECT_EQ(view.replaceFaceStrWithText(""), "");
  EXPECT_EQ(view.replaceFaceStrWithText("a]b"), "a]b");
  EXPECT_EQ(view.replaceFaceStrWithText("[/unknown_code]!"), "[表情]!");
}

TEST(FaceTokens, PictureNamesAllowOnlySafeCodes) {
  // Only a leading r_ selects the gif names, so xr_1 is an ordinary code. A slash, dot, space,
  // quote or non-ASCII byte gives an empty name, also after r_, so a code from a message cannot
  // form a path.
  EXPECT_EQ(conv::facePictureName("r_12"), "rtx_face_12.gif");
  EXPECT_EQ(conv::facePictureName("r_"), "rtx_face_.gif");
  EXPECT_EQ(conv::facePictureName("xr_1"), "face_xr_1.png");
  EXPECT_EQ(conv::facePictureName(""), "face_.png");
  for (const char* bad : {"../x", "a/b", "r_../../etc", "a.b", "a b", "a'b", "\xe4\xb8\xad"}) {
    EXPECT_EQ(conv::facePictureName(bad), "") << bad;
  }
}

}  // namespace

#include <filesystem>

#include "platform/ui/image.h"

namespace {

TEST(FacePictures, EveryPickerCodeAndTheDeleteKeyHaveAShippedPicture) {
  const std::filesystem::path resources = ORVIX_RESOURCES_DIR;
  std::vector<std::string> names;
  for (const auto code : conv::faceCodes()) names.push_back(conv::facePictureName(code));
  names.push_back(conv::facePictureName(conv::kDeleteKeyCode));
  names.push_back("default_pic.png");
  for (const auto& name : names) {
    // The picture is loaded from its file and must have a width, so a code added to the picker
    // without a readable picture fails here.
    const auto image = platform::ui::Image::fromFile(resources / name);
    ASSERT_TRUE(image) << name;
    EXPECT_GT(image->size().width, 0) << name;
  }
}

}  // namespace
