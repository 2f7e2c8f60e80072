// The rich-text label: what its markup turns into, and its links tapped
// through the window.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Utils/controls/rt_label.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"
#include "support/screen_fixture.h"

using namespace platform::ui;

namespace {

std::shared_ptr<QZRTLabel> labelWith(const std::string& markup, double width = 300, double height = 200) {
  auto l = std::make_shared<QZRTLabel>(Rect(0, 0, width, height));
  l->setText(markup);
  l->render();
  return l;
}

TEST(RTLabelTest, TagsLeaveThePlainTextAndTheirRuns) {
  auto l = labelWith("one <b>two</b> three");
  EXPECT_EQ(l->plainText(), "one two three");
  ASSERT_EQ(l->textComponents().size(), 1u);
  EXPECT_EQ(l->textComponents()[0].tagLabel, "b");
  EXPECT_EQ(l->textComponents()[0].position, 4);
  EXPECT_EQ(l->textComponents()[0].text, "two");
  EXPECT_TRUE(l->attributedText().fontAt(4).bold);
  EXPECT_FALSE(l->attributedText().fontAt(0).bold);

  // Escaped brackets act as markup; capital tags have no effect but vanish.
  EXPECT_TRUE(labelWith("a &lt;b&gt;word&lt;/b&gt;")->attributedText().fontAt(2).bold);
  auto caps = labelWith("a <B>word</B>");
  EXPECT_EQ(caps->plainText(), "a word");
  EXPECT_FALSE(caps->attributedText().fontAt(2).bold);

  for (const char* br : {"<br>", "<br/>", "<br />"}) {
    auto two = labelWith(std::string("top") + br + "bottom");
    EXPECT_EQ(two->plainText(), "top\nbottom") << br;
    EXPECT_EQ(two->visibleText(), "top\nbottom");
  }
}

TEST(RTLabelTest, NestedRunsParagraphsAndColours) {
  auto nested = labelWith("<b>out <b>in</b> more</b>");
  ASSERT_EQ(nested->textComponents().size(), 2u);
  EXPECT_EQ(nested->textComponents()[0].text, "out in more");
  EXPECT_EQ(nested->textComponents()[1].text, "in");

  auto p = labelWith("<p align=center>x</p>");
  EXPECT_EQ(p->plainText(), "\nx");
  EXPECT_EQ(p->textComponents()[0].text, "\nx");
  EXPECT_EQ(p->attributedText().attributesAt(1).alignment, TextAlignment::Center);
  // Only the paragraph's own lines are centred; the text before it keeps
  // the label's alignment.
  auto two = labelWith("left<p align=center>mid</p>", 300, 100);
  ASSERT_EQ(two->plainText(), "left\nmid");
  const TextLayout laid(two->attributedText(), Size{300, 100});
  ASSERT_EQ(laid.lines().size(), 2u);
  EXPECT_EQ(laid.lines()[0].frame.minX(), 0);
  EXPECT_NEAR(laid.lines()[1].frame.midX(), 150, 0.5);

  // An indent moves a paragraph's first line in, and only its first: a
  // long paragraph wraps within the narrower room and its next lines start
  // at the edge again; a quoted indent reads as 0.
  auto indented = labelWith("top<p indent=24>" + std::string(40, 'w') + "</p>", 200, 400);
  const TextLayout indentLaid(indented->attributedText(), Size{200, 400});
  ASSERT_GE(indentLaid.lines().size(), 3u);
  EXPECT_EQ(indentLaid.lines()[0].runs.front().frame.minX(), 0);
  EXPECT_EQ(indentLaid.lines()[1].runs.front().frame.minX(), 24);
  EXPECT_LE(indentLaid.lines()[1].frame.maxX(), 200 + 1e-9);
  EXPECT_EQ(indentLaid.lines()[2].runs.front().frame.minX(), 0);
  const TextLayout plainLaid(labelWith(std::string(40, 'w'), 200, 400)->attributedText(), Size{200, 400});
  EXPECT_LT(indentLaid.lines()[1].range.length, plainLaid.lines()[0].range.length);
  auto quoted = labelWith("<p indent='24'>x</p>");
  EXPECT_EQ(quoted->attributedText().attributesAt(1).firstLineHeadIndent, 0);
  // "bi" is bold and slanted.
  auto bi = labelWith("<bi>both</bi>");
  EXPECT_TRUE(bi->attributedText().fontAt(0).bold);
  EXPECT_TRUE(bi->attributedText().fontAt(0).italic);

  struct Case {
    const char* markup;
    Color colour;
  };
  for (Case c : {Case{"<font color=black>t</font>", Color::black()},
                 Case{"<font color='#4F70A1'>t</font>", QZRTLabel::colorForHex("4F70A1")},
                 Case{"<font color=fuchsiaish>t</font>", Color::rgb255(10, 20, 30)},
                 Case{"<font color=red>t</font>", Color{1, 0, 0, 1}}}) {
    auto l = std::make_shared<QZRTLabel>(Rect(0, 0, 300, 100));
    l->textColor = Color::rgb255(10, 20, 30);
    l->setText(c.markup);
    l->render();
    EXPECT_EQ(l->attributedText().colorAt(0), c.colour) << c.markup;
  }
  EXPECT_EQ(QZRTLabel::colorForHex(" 4F70A1\n"), Color::rgb255(79, 112, 161));
  EXPECT_EQ(QZRTLabel::colorForHex("-1Fz-5"), Color::rgb255(0, 15, 0));
  auto u = labelWith("<u color='#FF0000'>under</u>");
  EXPECT_EQ(u->attributedText().attributesAt(0).underline, 1);
  EXPECT_EQ(u->attributedText().attributesAt(0).underlineColor, Color::rgb255(255, 0, 0));
  auto sized = labelWith("<font size=20>big</font><font size='20'>zero</font>");
  EXPECT_EQ(sized->attributedText().fontAt(0).pointSize, 20);
  EXPECT_EQ(sized->attributedText().fontAt(3).pointSize, 0);
  // A stroke outlines its run in the run's colour; the width as a whole number.
  auto stroked = labelWith("a<font stroke=3.7 color=red>b</font>");
  EXPECT_EQ(stroked->attributedText().attributesAt(0).strokeWidth, 0);
  EXPECT_EQ(stroked->attributedText().attributesAt(1).strokeWidth, 3);
  EXPECT_EQ(stroked->attributedText().attributesAt(1).strokeColor, std::nullopt);
}

// Italic runs carry the oblique face the view layer slants; kerning goes
// into the laid-out text, so the text measures wider by it.
TEST(RTLabelTest, ItalicRunsAreSlantedAndKerningWidensTheText) {
  struct Case {
    const char* markup;
    bool italic, bold;
  };
  for (Case c : {Case{"<i>abcd</i>", true, false}, Case{"<bi>abcd</bi>", true, true},
                 Case{"<font style=italic>abcd</font>", true, false}, Case{"<b>abcd</b>", false, true},
                 Case{"<font style=italic size=30>abcd</font>", true, false}, Case{"abcd", false, false}}) {
    auto l = labelWith(c.markup);
    EXPECT_EQ(l->attributedText().fontAt(1).italic, c.italic) << c.markup;
    EXPECT_EQ(l->attributedText().fontAt(1).bold, c.bold) << c.markup;
  }
  const double plain = labelWith("abcd")->optimumSize().width;
  EXPECT_NEAR(labelWith("<font kern=6>abcd</font>")->optimumSize().width - plain, 24, 1);
  // Read from the value as written: a quoted one reads as 0.
  EXPECT_NEAR(labelWith("<font kern='6'>abcd</font>")->optimumSize().width - plain, 0, 1);
  EXPECT_NEAR(labelWith("ab<font kern=6>cd</font>")->optimumSize().width - plain, 12, 1);
}

TEST(RTLabelTest, KeywordMarkup) {
  EXPECT_EQ(QZRTLabel::getAttributedStringWithStrKeyWord("会议室预订", "预订"),
            "<font size=17 color=black>会议室</font><font size=17 color='#4F70A1'>预订</font>"
            "<font size=17 color=black></font>");
  EXPECT_EQ(QZRTLabel::getAttributedStringWithStrKeyWord("会议室", "会议"),
            "<font size=17 color='#4F70A1'>会议</font><font  size=17 color=black>室</font>");
  EXPECT_EQ(QZRTLabel::getAttributedStringWithStrKeyWord("会议室", "通知"), "会议室");
  auto l = std::make_shared<QZRTLabel>(Rect(0, 0, 300, 40));
  l->setAttributedStringWithStrKeyWord("本周会议室安排", "会议室");
  l->render();
  EXPECT_EQ(l->plainText(), "本周会议室安排");
  EXPECT_EQ(l->attributedText().colorAt(2), Color::rgb255(79, 112, 161));
  EXPECT_EQ(l->attributedText().colorAt(0), Color::black());
  EXPECT_EQ(l->attributedText().fontAt(0).pointSize, 17);
}

// Names and titles from the server go into the keyword markup escaped: one
// holding "<...>", "&lt;" or "&" shows exactly as written, highlighted
// where the keyword is, and is never read as markup.
TEST(RTLabelTest, KeywordMarkupShowsOutsideTextAsWritten) {
  struct Case {
    std::string text, keyword;
    size_t highlightAt;  // UTF-16 unit; npos for none
  };
  const Case cases[] = {
      {"张<b>三</b>", "三", 4},
      {"<font color=red>李四", "李", 16},
      {"a&lt;b&gt;c", "c", 10},
      {"R&D <部门>", "部门", 5},
      {"&#60;x&#62;", "x", 5},
      {"<<span class='x'>y</span>", "", std::string::npos},
      {"名字<", "名字<", 0},
      {"<", "<", 0},
      // A keyword that is a part of a character (a cut paste) matches none.
      {"</a>三</b>", "\xe4", std::string::npos},
      {"三三", "\xb8\x89", std::string::npos},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto l = labelWith(QZRTLabel::getAttributedStringWithStrKeyWord(c.text, c.keyword));
    EXPECT_EQ(l->plainText(), c.text);
    EXPECT_TRUE(l->textComponents().size() <= 3u);
    if (c.highlightAt != std::string::npos) {
      EXPECT_EQ(l->attributedText().colorAt(c.highlightAt), Color::rgb255(79, 112, 161));
    }
    auto set = std::make_shared<QZRTLabel>(Rect(0, 0, 300, 40));
    set->setAttributedStringWithStrKeyWord(c.text, c.keyword);
    set->render();
    EXPECT_EQ(set->plainText(), c.text);
    EXPECT_EQ(labelWith(QZRTLabel::escapedText(c.text))->plainText(), c.text);
  }
  EXPECT_EQ(QZRTLabel::escapedText("a<b>&c"), "a&#60;b&#62;&#38;c");
}

TEST(RTLabelTest, SizesAndTheVisiblePart) {
  auto empty = labelWith("");
  EXPECT_EQ(empty->optimumSize(), Size{});
  auto lines = labelWith("one<br>two<br>three<br>four", 300, 40);
  EXPECT_GT(lines->optimumSize().height, 40);
  const std::string seen = lines->visibleText();
  EXPECT_EQ(seen.rfind("one", 0), 0u);
  EXPECT_EQ(seen.find("four"), std::string::npos) << seen;
}

TEST(RTLabelTest, AddressesSplitOutOfTheMarkup) {
  QZRTLabel l(Rect(0, 0, 300, 100));
  struct Case {
    const char* markup;
    std::vector<std::string> parts;
  } cases[] = {
      {"见 http://a.cn/x 和 https://b.cn", {"见 ", "http://a.cn/x", " 和 ", "https://b.cn"}},
      {"http://a.cn.", {"http://a.cn", "."}},             // a closing full stop opens the next stretch
      {"看http://a.cn/p?q=1。谢谢", {"看", "http://a.cn/p?q=1。谢谢"}},  // no space: the address runs on
      {"看 http://a.cn。 谢谢", {"看 ", "http://a.cn", "。 谢谢"}},
      {"no address", {"no address"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    l.setText(c.markup);
    EXPECT_EQ(l.components(), c.parts) << c.markup;
  }
}

TEST(RTLabelTest, TheSecondParserKeepsValidTagsAsText) {
  QZRTLabel l(Rect(0, 0, 300, 100));
  l.parseValidTags("a <font color=red size=3 x=1=2>b</font> <i>c</i> d", {"i"});
  EXPECT_EQ(l.plainText(), "a b <i>c</i> d");
  ASSERT_EQ(l.textComponents().size(), 2u);
  EXPECT_EQ(l.textComponents()[0].text, "a ");
  EXPECT_EQ(l.textComponents()[0].tagLabel, "");
  EXPECT_TRUE(l.textComponents()[0].attributes.empty());
  EXPECT_EQ(l.textComponents()[1].text, "b");
  EXPECT_EQ(l.textComponents()[1].tagLabel, "font");
  // Only the parts with exactly one "=" count.
  EXPECT_EQ(l.textComponents()[1].attributes, (QZRTLabel::Attributes{{"color", "red"}, {"size", "3"}}));

  // Tags are removed ignoring case; an unmatched one closes the rest.
  l.parseValidTags("x<B>y</b>z", {});
  EXPECT_EQ(l.plainText(), "xyz");
  ASSERT_EQ(l.textComponents().size(), 2u);
  EXPECT_EQ(l.textComponents()[1].tagLabel, "b");
  EXPECT_EQ(l.textComponents()[1].text, "y");
}

TEST(RTLabelTest, FrameHeightIsTheLinesRoundedUp) {
  auto one = labelWith("line");
  auto three = labelWith("a<br>b<br>c");
  TextLayout a(one->attributedText(), Size{300, 0});
  TextLayout c(three->attributedText(), Size{300, 0});
  const double h = QZRTLabel::frameHeight(a);
  EXPECT_GT(h, 0);
  EXPECT_EQ(h, std::ceil(h));
  EXPECT_EQ(QZRTLabel::frameHeight(c), std::ceil(3 * (a.lines()[0].ascent + a.lines()[0].descent)));
  EXPECT_EQ(QZRTLabel::frameHeight(TextLayout()), 0);
}

class Links : public RTLabelDelegate {
 public:
  std::vector<std::string> urls;
  void rtLabelDidSelectLinkWithURL(QZRTLabel&, const std::string& url) override { urls.push_back(url); }
};

class RTLabelLinks : public testsupport::ScreenFixture {};

TEST_F(RTLabelLinks, ALinkIsBoldUnderlinedRedWhileHeldAndTellsItsAddress) {
  auto screen = std::make_shared<ViewController>();
  showRoot(screen);
  auto l = std::make_shared<QZRTLabel>(Rect(10, 10, 300, 60));
  Links links;
  l->delegate = &links;
  l->setText("详见 <a href='guide'>办事指南</a> 一文");
  screen->view()->addSubview(l);
  window().layoutIfNeeded();
  auto buttons = l->linkButtons();
  ASSERT_EQ(buttons.size(), 1u);
  // The console shows the text and offers the link to tap.
  const std::string text = screenText();
  EXPECT_NE(text.find("详见 办事指南 一文"), std::string::npos) << text;
  EXPECT_NE(text.find("(办事指南)"), std::string::npos) << text;
  buttons = l->linkButtons();
  const size_t at = 3;
  EXPECT_TRUE(l->attributedText().fontAt(at).bold);
  EXPECT_EQ(l->attributedText().attributesAt(at).underline, 1);
  buttons[0]->touchDown();
  EXPECT_EQ(l->attributedText().colorAt(at), Color::rgb255(255, 0, 0));
  buttons[0]->touchUp(false);
  EXPECT_TRUE(links.urls.empty());
  window().layoutIfNeeded();
  ASSERT_TRUE(tap(*l->linkButtons()[0]));
  EXPECT_EQ(links.urls, std::vector<std::string>{"guide"});
  window().layoutIfNeeded();
  EXPECT_EQ(l->attributedText().attributesAt(at).underline, 1);

  // A link broken over two lines has a button on each, with one address.
  auto narrow = std::make_shared<QZRTLabel>(Rect(10, 80, 90, 80));
  narrow->setText("请看<a href=x>这里有一条很长的链接</a>");
  screen->view()->addSubview(narrow);
  window().layoutIfNeeded();
  auto two = narrow->linkButtons();
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0]->url, "x");
  EXPECT_EQ(two[1]->componentIndex, two[0]->componentIndex);
}

}  // namespace
