/*
 * Feeds markup strings to a MarkupParser and checks the returned text and style runs, with the
 * parser's images() giving the record of each picture. Tags are cut out, and each image leaves one
 * placeholder character behind. The font style stays in the parser from one call to the next, so a
 * case that needs the default style starts with a new parser. The later tests put MarkupBuilder or
 * messageMarkup in front of the parser and check that typed text comes back unchanged.
 */
#include "Conv/render/markup_parser.h"

#include <gtest/gtest.h>

#include "Conv/render/face_tokens.h"
#include "Conv/render/message_markup.h"

namespace {

using conv::MarkupImage;
using conv::MarkupParser;
using platform::ui::Color;

std::string markupTextOf(std::string_view markup) {
  MarkupParser parser;
  return parser.attrStringFromMarkup(markup).utf8();
}

TEST(MarkupParser, ImagesBecomePlaceholdersWithRecords) {
  MarkupParser parser;
  const auto out =
      parser.attrStringFromMarkup("ab<img src='face_1.png' width='19.5' height=\"19.5\">c");
  EXPECT_EQ(out.text, u"ab\uFF0Dc ");
  ASSERT_EQ(parser.images().size(), 1u);
  // Either kind of quote is accepted, and 19.5 is cut to 19, not rounded to 20. The last field is
  // the placeholder's offset in the text: "ab" comes before it, so 2.
  EXPECT_EQ(parser.images()[0], (MarkupImage{19, 19, "face_1.png", 2}));
  ASSERT_EQ(out.runs.size(), 4u);
  EXPECT_EQ(out.runs[0].style->color, Color::black());
  EXPECT_EQ(out.runs[0].style->strokeColor, Color::darkGray());
  EXPECT_EQ(out.runs[0].style->fontName, "Helvetica");
  EXPECT_EQ(out.runs[0].style->strokeWidth, -1.0);
  EXPECT_FALSE(out.runs[1].style.has_value());
  EXPECT_EQ(out.runs[1].placeholder, (platform::ui::Size{19, 19}));
  EXPECT_FALSE(out.runs[3].style.has_value());  // the trailing space

  // Two adjacent images, a missing attribute, a capital tag that is no image.
  MarkupParser second;
  EXPECT_EQ(second.attrStringFromMarkup("<img src='a.png'><img width='x' height='3'><IMG src='b'>")
                .text,
            u"\uFF0D\uFF0D ");
  ASSERT_EQ(second.images().size(), 2u);
  // A missing size and one that is no number both read as 0. Offsets count the placeholders too,
  // so the second image is at 1.
  EXPECT_EQ(second.images()[0], (MarkupImage{0, 0, "a.png", 0}));
  EXPECT_EQ(second.images()[1], (MarkupImage{0, 3, "", 1}));
}

TEST(MarkupParser, TextAndTagCutting) {
  struct Case {
    std::string markup;
    std::string text;
  };
  // Entities are decoded without needing a semicolon, so "a&lt;" keeps its ";". A tag runs from
  // its "<" to the next ">": "a<b<c>d" loses "<b<c>" as one tag, and an unclosed "<" drops the
  // rest.
  const std::vector<Case> cases = {
      {"", " "},
      {"plain", "plain "},
      {"a&ltb&gt", "a<b> "},
      {"a&lt;", "a<; "},
      {"x</font>y<b>z", "xyz "},
      {"a<broken", "a "},
      {"a<b<c>d", "ad "},
      {"line\nbreak", "line\nbreak "},
  };
  for (const auto& c : cases) EXPECT_EQ(markupTextOf(c.markup), c.text) << c.markup;
}

TEST(MarkupParser, FontTagsChangeTheStyleForLaterTextAndCalls) {
  MarkupParser parser;
  auto out = parser.attrStringFromMarkup("a<font color='red' strokeColor=\"blue\" face='Courier'>b");
  ASSERT_EQ(out.runs.size(), 3u);
  EXPECT_EQ(out.runs[0].style->color, Color::black());
  EXPECT_EQ(out.runs[1].style->color, (Color{1, 0, 0, 1}));
  EXPECT_EQ(out.runs[1].style->strokeColor, (Color{0, 0, 1, 1}));
  EXPECT_EQ(out.runs[1].style->strokeWidth, -2.0);
  EXPECT_EQ(out.runs[1].style->fontName, "Courier");
  EXPECT_FALSE(out.runs[1].style->bold);

  // Same parser, so red is still in force; 'none' takes the stroke width from -2 back to -1.
  out = parser.attrStringFromMarkup("<font strokeColor='none' color='noSuchColour'>c");
  EXPECT_EQ(out.runs[0].style->color, (Color{1, 0, 0, 1}));  // kept
  EXPECT_EQ(out.runs[0].style->strokeWidth, -1.0);
}

TEST(MarkupEscaping, PeerTextNeverBecomesATag) {
  // "&amplt" would come back as "<" if the text were decoded twice.
  for (const std::string typed :
       {"<img src='x.png' width='9' height='9'>", "&lt", "&gt;", "&amp", "&amplt", "a<b>c&d",
        "<font color='red'>", "'\"", "&"}) {
    MarkupParser parser;
    const auto out = parser.attrStringFromMarkup(conv::MarkupBuilder::escapeText(typed));
    EXPECT_EQ(out.utf8(), typed + " ") << typed;
    EXPECT_TRUE(parser.images().empty()) << typed;
    EXPECT_EQ(out.runs[0].style->color, Color::black()) << typed;
  }
  // A file name that would close the attribute is left out of the tag.
  conv::MarkupBuilder builder;
  builder.image("x.png' width='900", 10, 10);
  MarkupParser parser;
  parser.attrStringFromMarkup(builder.markup());
  ASSERT_EQ(parser.images().size(), 1u);
  EXPECT_EQ(parser.images()[0], (MarkupImage{10, 10, "", 0}));
}

TEST(MessageMarkup, EveryFaceRoundTripsToItsPicture) {
  for (const auto code : conv::faceCodes()) {
    const std::string body = "<" + conv::faceToken(code) + "&lt";
    MarkupParser parser;
    const auto out = parser.attrStringFromMarkup(conv::messageMarkup(body, 19.088));
    EXPECT_EQ(out.text, u"<\uFF0D&lt ") << code;
    ASSERT_EQ(parser.images().size(), 1u);
    EXPECT_EQ(parser.images()[0], (MarkupImage{19, 19, conv::facePictureName(code), 1}));
  }
  MarkupParser parser;
  // A code with a blank is no token, and one that cannot name a picture
  // stays as typed; "[/a [/wx]" holds a token after its blank.
  const auto out = parser.attrStringFromMarkup(
      conv::messageMarkup("[/r_3][/r_3][/a b][/../x][/a [/wx]<[/中]", 20));
  // The bytes EF BC 8D are U+FF0D, the image placeholder, in UTF-8.
  EXPECT_EQ(out.utf8(), "\xEF\xBC\x8D\xEF\xBC\x8D[/a b][/../x][/a \xEF\xBC\x8D<[/中] ");
  ASSERT_EQ(parser.images().size(), 3u);
  EXPECT_EQ(parser.images()[0].fileName, "rtx_face_3.gif");
  EXPECT_EQ(parser.images()[1].location, 1u);
  EXPECT_EQ(parser.images()[2].fileName, "face_wx.png");
}

}  // namespace
