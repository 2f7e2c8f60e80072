// The alternative message renderers that the chat screens do not use: the
// Core Text view, the styled label and the two bubble controllers.
#include <any>
#include <chrono>

#include <gtest/gtest.h>

#include "Conv/render/face_tokens.h"
#include "Conv/render/link_taps.h"
#include "Conv/render/link_text_view_controller.h"
#include "Conv/render/nm_custom_label.h"
#include "Conv/render/pic_text_view_controller.h"
#include "Conv/render/test_core_text_view.h"
#include "platform/notification_center.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/text_measurer.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/web_view.h"
#include "platform/ui/window.h"
#include "support/screen_fixture.h"

namespace {

using conv::NMCustomLabel;
using conv::NMCustomLabelStyle;
using conv::TestCoreTextView;
using platform::ui::Color;
using platform::ui::Font;
using platform::ui::Point;
using platform::ui::Rect;
using platform::ui::Size;
using platform::ui::TextRange;

class AltRenderersTest : public testsupport::ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    platform::NotificationCenter::defaultCenter().addObserver(
        this, conv::kOpenWebNotification, [this](const platform::Notification& n) {
          opened.push_back(std::any_cast<std::string>(n.object));
        });
    screen = std::make_shared<platform::ui::ViewController>();
    showRoot(screen);
  }
  void TearDown() override {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    showRoot(std::make_shared<platform::ui::ViewController>());
    screen.reset();
    ScreenFixture::TearDown();
  }
  Point inWindow(platform::ui::View& v, Point p) { return v.convertPointToView(p, nullptr); }

  std::shared_ptr<platform::ui::ViewController> screen;
  std::vector<std::string> opened;
};

TEST_F(AltRenderersTest, CoreTextViewPutsFacesBackAndTapsItsLinks) {
  auto view = std::make_shared<TestCoreTextView>(Rect(10, 100, 300, 80));
  view->setImageArray({{"face_wx.png", 0, "imageid0"}, {"face_ok.png", 1, "imageid1"}});
  view->setOriginalStr("see www.a.com or 13800138000");
  view->buildAttribute();
  // Two faces side by side, then the text; the runs count the placeholders.
  EXPECT_EQ(view->newOriginalStr().substr(0, 6), u"  see ");
  ASSERT_EQ(view->activieArray().size(), 2u);
  EXPECT_EQ(view->activieArray()[0].type, "url");
  EXPECT_EQ(view->activieArray()[0].location, 6u);
  EXPECT_EQ(view->activieArray()[1].type, "tel");
  const platform::ui::TextLayout layout(view->content(), Size{300, 0});
  const auto boxes = layout.boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].frame.minX(), boxes[0].frame.maxX());
  EXPECT_EQ(boxes[0].frame.width(), 24);

  // One line: as high as its ascent and descent, plus 1.
  ASSERT_EQ(layout.lines().size(), 1u);
  const auto& line = layout.lines().at(0);
  EXPECT_EQ(TestCoreTextView::getAttributedStringHeightWithStringWidthValue(view->content(), 300),
            static_cast<int>(line.ascent + std::trunc(line.descent) + 1));
  EXPECT_GT(TestCoreTextView::getAttributedStringHeightWithStringWidthValue(view->content(), 100),
            TestCoreTextView::getAttributedStringHeightWithStringWidthValue(view->content(), 300));

  screen->view()->addSubview(view);
  view->drawing();
  const auto list = view->drawing();
  EXPECT_EQ(list.count<platform::ui::draw::DrawImage>(), 2u);
  // The character just after the link's end still counts; the tap acts at
  // touch down and the run greys until the finger lifts.
  const double x = layout.offsetForIndex(0, 6 + 9) + 1;
  window().touchDown(inWindow(*view, Point{x, line.baseline - 2}));
  EXPECT_EQ(opened, std::vector<std::string>{"http://www.a.com"});
  EXPECT_EQ(view->activieIndex(), 15);
  window().touchUp(inWindow(*view, Point{x, line.baseline - 2}));
  EXPECT_EQ(view->activieIndex(), -1);
  const double phone = layout.offsetForIndex(0, view->activieArray()[1].location + 2);
  window().tap(inWindow(*view, Point{phone, line.baseline - 2}));
  ASSERT_NE(view->callPhoneWebVw(), nullptr);
  EXPECT_EQ(view->callPhoneWebVw()->url(), "tel:13800138000");
}

TEST_F(AltRenderersTest, CoreTextViewActsOnARunByItsType) {
  // An address run without a dot is still an address: the run's type, not
  // the bubble's dot rule, decides.
  auto view = std::make_shared<TestCoreTextView>(Rect(10, 100, 300, 80));
  view->setOriginalStr("go http://intranet now");
  view->buildAttribute();
  ASSERT_EQ(view->activieArray().size(), 1u);
  ASSERT_EQ(view->activieArray()[0].type, "url");
  screen->view()->addSubview(view);
  view->drawing();
  const platform::ui::TextLayout layout(view->content(), Size{300, 80});
  const auto& line = layout.lines().at(0);
  const double x = layout.offsetForIndex(0, view->activieArray()[0].location + 3);
  window().tap(inWindow(*view, Point{x, line.baseline - 2}));
  EXPECT_EQ(opened, std::vector<std::string>{"http://intranet"});
  EXPECT_EQ(view->callPhoneWebVw(), nullptr);
}

TEST_F(AltRenderersTest, CoreTextViewOpensNoMailAddressAsAWebPage) {
  // The detector's link kind holds e-mail addresses too; tapped, one would
  // have opened the host after its "@".
  auto view = std::make_shared<TestCoreTextView>(Rect(10, 100, 300, 80));
  view->setOriginalStr("mail bob@evil.example now");
  view->buildAttribute();
  ASSERT_EQ(view->activieArray().size(), 1u);
  screen->view()->addSubview(view);
  view->drawing();
  const platform::ui::TextLayout layout(view->content(), Size{300, 80});
  const auto& line = layout.lines().at(0);
  const double x = layout.offsetForIndex(0, view->activieArray()[0].location + 3);
  window().tap(inWindow(*view, Point{x, line.baseline - 2}));
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(view->callPhoneWebVw(), nullptr);
}

TEST_F(AltRenderersTest, LinkTextControllerSizesToTheTextAndActsOnTheLinkKind) {
  conv::LinkTextViewController controller;
  controller.setTextstr("[/wx] www.a.com 13800138000 ftp://b.com");
  controller.setTextWidth(200);
  auto root = controller.view();
  auto& label = *controller.labelEx()->label;
  EXPECT_EQ(root->frame(), label.frame());
  EXPECT_EQ(label.subviews().size(), 1u);  // the face
  ASSERT_EQ(label.customLinks().size(), 3u);
  for (const auto& link : label.customLinks()) {
    controller.attributedLabelExDidClickLinkWithURL(*controller.labelEx(), link);
  }
  EXPECT_EQ(opened, std::vector<std::string>{"http://www.a.com"});
  ASSERT_NE(controller.callPhoneWebVw(), nullptr);
  EXPECT_EQ(controller.callPhoneWebVw()->url(), "tel:13800138000");
  controller.viewDidUnload();
  EXPECT_EQ(controller.labelEx(), nullptr);
}

TEST_F(AltRenderersTest, StyledLabelSpansTakeTheirNamedStyle) {
  struct Case {
    std::string text;
    std::string clean;
    bool styled;
  };
  const std::vector<Case> cases = {
      {"a<span class='Big'>bc</span>d", "abcd", true},
      {"a<span class = 'big'>bc</span>d", "abcd", false},
      {"<b>a</b><span class=\"big\">bc</span>d", "abcd", true},
      {"a<span class='none'>bc</span>d", "abcd", false},
      // A tag inside the content is not styled text: the style ends at "c".
      {"a<span class='big'>b<i>c</span>d", "abcd", true},
  };
  const Color red{1, 0, 0, 1};
  for (const auto& c : cases) {
    NMCustomLabel label(Rect(0, 0, 200, 40));
    label.setDefaultStyle(NMCustomLabelStyle::styleWithFontColor(Font::systemFont(16), Color::black()));
    label.setStyleForKey(NMCustomLabelStyle::styleWithFontColor(Font::systemFont(20), red), "big");
    label.setText(c.text);
    EXPECT_EQ(label.cleanText(), c.clean) << c.text;
    const auto& s = label.attrString();
    EXPECT_EQ(s.colorAt(0), Color::black()) << c.text;
    EXPECT_EQ(s.colorAt(1) == red, c.styled) << c.text;
    EXPECT_EQ(s.colorAt(2) == red, c.styled) << c.text;
    EXPECT_EQ(s.colorAt(3), Color::black()) << c.text;
  }
  // A tag that begins before its span ("<<span" is one tag to the tag scan)
  // styles the span's content where it lies once the tags are gone; it threw
  // std::out_of_range.
  for (const std::string text : {"<<span class='big'>bc</span>d", "<x<span class='big'>bc</span>d"}) {
    NMCustomLabel label(Rect(0, 0, 200, 40));
    label.setDefaultStyle(NMCustomLabelStyle::styleWithFontColor(Font::systemFont(16), Color::black()));
    label.setStyleForKey(NMCustomLabelStyle::styleWithFontColor(Font::systemFont(20), red), "big");
    label.setText(text);
    EXPECT_EQ(label.cleanText(), "bcd") << text;
    const auto& s = label.attrString();
    EXPECT_EQ(s.colorAt(0), red) << text;
    EXPECT_EQ(s.colorAt(1), red) << text;
    EXPECT_EQ(s.colorAt(2), Color::black()) << text;
  }

  // A style drawn from a font keeps its face; a new one draws Helvetica 16.
  NMCustomLabel named(Rect(0, 0, 200, 40));
  named.setStyleForKey(NMCustomLabelStyle::styleWithFontColor(Font::fontWithName("Avenir", 12), red), "big");
  named.setText("a<span class='big'>bc</span>d");
  EXPECT_EQ(named.attrString().fontAt(1), Font::fontWithName("Avenir", 12));
  EXPECT_EQ(NMCustomLabelStyle().fontRef(), Font::fontWithName("Helvetica", 16));

  // Without a line height no touch finds a line.
  NMCustomLabel flat(Rect(0, 0, 200, 40));
  flat.setText("www.a.com");
  EXPECT_EQ(flat.stringIndexAtLocation(Point{5, 5}), -1);
  flat.lineHeight = 26;
  EXPECT_EQ(flat.stringIndexAtLocation(Point{1, 5}), 0);
}

// The kerning goes over the whole text: each character stands further on,
// so the label asks for more width.
TEST_F(AltRenderersTest, StyledLabelKernsTheWholeText) {
  auto widthWith = [](double kern) {
    NMCustomLabel label(Rect(0, 0, 300, 40));
    label.kern = kern;
    label.setText("ab<span class='x'>cd</span>");
    EXPECT_EQ(label.attrString().attributesAt(3).kern, kern);
    return label.sizeThatFits(Size{0, 0}).width;
  };
  EXPECT_NEAR(widthWith(3) - widthWith(0), 4 * 3, 1);
}

// Tags, spans and @names are found in a peer's text of any length: a
// megabyte-long "tag" that never closes, a span that never ends and a
// name that runs on are read through once, and the text stays as it is.
TEST_F(AltRenderersTest, StyledLabelReadsLongTextsWithoutTags) {
  const std::string run(1 << 20, 'a');
  struct Case {
    std::string text;
    std::string clean;
  };
  const std::vector<Case> cases = {
      {"<" + run, "<" + run},
      {"<span " + run + ">" + run, run},
      {"<span " + run, "<span " + run},
      {"x<" + run + ">y", "xy"},
      {"@" + run + " @b", "@" + run + " @b"},
      {std::string(1 << 18, '<'), std::string(1 << 18, '<')},
      {"<a\nb>c", "<a\nb>c"},
      {"<>>", ""},
  };
  for (const auto& c : cases) {
    NMCustomLabel label(Rect(0, 0, 200, 40));
    label.shouldBoldAtNames = true;
    label.setShouldLinkTypes(NMCustomLabel::kLinkAtNames);
    label.setLinkColor(Color{0, 0, 1, 1});
    label.setText(c.text);
    EXPECT_TRUE(label.cleanText() == c.clean) << c.text.substr(0, 12);
    EXPECT_EQ(label.attrString().string().size(), c.clean.size()) << c.text.substr(0, 12);
  }

  // A span whose content holds a line break styles nothing; the next one
  // on its own line still does.
  const Color red{1, 0, 0, 1};
  NMCustomLabel label(Rect(0, 0, 200, 40));
  label.setStyleForKey(NMCustomLabelStyle::styleWithFontColor(Font::systemFont(20), red), "big");
  label.setText("a<span class='big'>b\n</span>c<span class='big'>d</span>");
  EXPECT_EQ(label.cleanText(), "ab\ncd");
  EXPECT_NE(label.attrString().colorAt(1), red);
  EXPECT_EQ(label.attrString().colorAt(4), red);
}

// Names are marked from "@" to the first character that cannot be in one.
TEST_F(AltRenderersTest, StyledLabelMarksAtNamesToTheirEnd) {
  const Color blue{0, 0, 1, 1};
  struct Case {
    std::string text;
    std::vector<bool> marked;  // per UTF-16 unit
  };
  const std::vector<Case> cases = {
      {"@bob x", {true, true, true, true, false, false}},
      {"hi @a.b_c!", {false, false, false, true, true, true, true, true, true, false}},
      {"@ x", {true, true, true}},
      {"@", {false}},
      {"@a@b", {true, true, false, false}},
      {"@\u5f20\u4e09", {true, true, false}},
  };
  for (const auto& c : cases) {
    NMCustomLabel label(Rect(0, 0, 300, 40));
    label.shouldBoldAtNames = true;
    label.setShouldLinkTypes(NMCustomLabel::kLinkAtNames);
    label.setLinkColor(blue);
    label.setText(c.text);
    const auto& s = label.attrString();
    for (size_t i = 0; i < c.marked.size(); ++i) {
      EXPECT_EQ(s.colorAt(i) == blue, c.marked[i]) << c.text << " at " << i;
    }
  }
}

class SelectingController : public conv::NMCustomLabelDelegate {
 public:
  platform::ui::View* view() override { return content; }
  void customLabelDidSelectTextType(NMCustomLabel&, const std::string& text, int type) override {
    selected.emplace_back(text, type);
  }
  platform::ui::View* content = nullptr;
  std::vector<std::pair<std::string, int>> selected;
};

TEST_F(AltRenderersTest, StyledLabelPressesSelectLinksAndFlashTheBubble) {
  auto bubble = std::make_shared<platform::ui::Button>();
  bubble->setFrame(Rect(0, 100, 300, 60));
  bubble->setTitle("self");
  auto background = std::make_shared<platform::ui::ImageView>(Rect(0, 0, 300, 60));
  background->tag = 1;
  bubble->addSubview(background);
  auto content = std::make_shared<platform::ui::View>(Rect(0, 0, 300, 60));
  bubble->addSubview(content);
  auto label = std::make_shared<NMCustomLabel>(Rect(0, 0, 300, 60));
  content->addSubview(label);
  screen->view()->addSubview(bubble);
  SelectingController delegate;
  delegate.content = content.get();
  label->delegate = &delegate;
  label->lineHeight = 26;
  label->setShouldLinkTypes(NMCustomLabel::kLinkAddresses);
  label->setLinkColor(Color{0, 0.4, 0.6, 1});
  label->setActiveLinkColor(Color{0, 2.0 / 3, 1, 1});
  label->setText("go www.a.com 13800138000");
  settle();

  window().tap(inWindow(*label, Point{50, 10}));
  window().tap(inWindow(*label, Point{150, 10}));
  EXPECT_EQ(delegate.selected, (std::vector<std::pair<std::string, int>>{
                                   {"www.a.com", NMCustomLabel::kTypeLink},
                                   {"13800138000", NMCustomLabel::kTypeLink}}));
  ASSERT_TRUE(background->image);
  EXPECT_EQ(background->image->name, "bubbleSelfDown");
  advance(std::chrono::milliseconds(300));
  EXPECT_EQ(background->image->name, "bubbleSelf");

  // Sliding out of the label drops the press: nothing is selected.
  window().touchDown(inWindow(*label, Point{50, 10}));
  EXPECT_TRUE(label->highlightedText());
  window().touchMove(inWindow(*label, Point{50, 200}));
  EXPECT_FALSE(label->highlightedText());
  window().touchUp(inWindow(*label, Point{50, 10}));
  EXPECT_EQ(delegate.selected.size(), 2u);
  advance(std::chrono::milliseconds(300));
}

TEST_F(AltRenderersTest, PictureTextControllerShowsFacesAsPicturesAndTextAsTyped) {
  conv::picTextViewController controller;
  controller.view()->setFrame(Rect(0, 0, 230, 100));
  std::vector<std::string> runs;
  conv::MessageView::getMessageView().getImageRange("[/wx][/wx]", runs);
  controller.showPicOrText(runs);
  auto label = controller.label();
  EXPECT_EQ(label->cleanText(), "————");
  const Size dashes = platform::ui::TextMeasurer::current().boundingSize(
      "————", Font::systemFont(16), Size{230, 2000});
  EXPECT_EQ(controller.view()->frame().size, (Size{dashes.width, dashes.height + 26}));
  // Both faces show: one style per position.
  EXPECT_EQ(label->drawing().count<platform::ui::draw::DrawImage>(), 2u);

  // Each face keeps its own picture, whatever its code and position: "lh2"
  // at run 1 and "lh" at run 21.
  std::vector<std::string> mixed(22, "y");
  mixed[1] = "[/lh2]";
  mixed[21] = "[/lh]";
  conv::picTextViewController faces;
  faces.view()->setFrame(Rect(0, 0, 230, 100));
  faces.showPicOrText(mixed);
  std::vector<std::optional<std::string>> drawn;
  const auto list = faces.label()->drawing();
  for (const auto* d : list.all<platform::ui::draw::DrawImage>()) {
    drawn.push_back(d->image ? d->image->pngData() : std::nullopt);
  }
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_TRUE(drawn[0] != drawn[1]) << "both faces show the same picture";

  conv::picTextViewController peer;
  peer.view();
  peer.showPicOrText({"<span class='x'>hi</span> www.a.cn"});
  EXPECT_EQ(peer.label()->cleanText(), "<span class='x'>hi</span> www.a.cn");
  peer.customLabelDidSelectTextType(*peer.label(), "www.a.cn", NMCustomLabel::kTypeLink);
  peer.customLabelDidSelectTextType(*peer.label(), "13800138000", NMCustomLabel::kTypeLink);
  peer.customLabelDidSelectTextType(*peer.label(), "@bob", NMCustomLabel::kTypeAtName);
  EXPECT_EQ(opened, std::vector<std::string>{"http://www.a.cn"});
  ASSERT_NE(peer.callPhoneWebVw(), nullptr);
  EXPECT_EQ(peer.callPhoneWebVw()->url(), "tel:13800138000");
}

}  // namespace
