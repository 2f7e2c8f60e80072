// The chat screen's controls, built once when its one instance is made, and
// the input bar's actions: typing, the keyboard, the three toggles
// (voice, emoticon board, add panel) and the back button.
#include "Conv/talk_session_view_controller.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Conv/chat/chat_forwarding.h"
#include "Conv/chat/emoticon_board.h"
#include "Conv/chat/group_name_bar.h"
#include "Conv/chat/picture_sending.h"
#include "Conv/chat/receipt_mode.h"
#include "Conv/chat/voice_input.h"
#include "Conv/choose_tip_view_controller.h"
#include "Conv/details/open_conversation_details.h"
#include "Conv/render/face_tokens.h"
#include "Conv/render/msg_cell_tags.h"
#include "Conv/render/talk_session_util.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/button.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/label.h"
#include "platform/ui/menu_controller.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/simple_controls.h"
#include "platform/ui/text_measurer.h"
#include "platform/ui/utf16.h"
#include "session/conn.h"
#include "store/conv/orvix_dao.h"
#include "store/records/shared_records.h"
#include "util/LogUtil.h"
#include "util/StringUtil.h"
#include "util/ui/UIAdapterUtil.h"

using namespace platform::ui;

namespace {

constexpr double kInputBarHeight = 50;
constexpr double kFieldHeight = 34;
constexpr double kFieldMaxHeight = 70;
constexpr double kBoardHeight = 216;

bool isTallScreen() {
  const auto pixels = Screen::pixelSize();
  return pixels.width == 640 && pixels.height == 1136;
}

// The list's height with no keyboard or board: 370, 88 more on a tall
// screen.
double listHeight() { return isTallScreen() ? 458 : 370; }

// The room from the top of the screen's view down to the bottom of the
// screen, where the keyboard and the boards come up: the input bar is
// placed from it, also when a container keeps the view shorter (room for
// a tab bar that the chat covers).
double roomToScreenBottom(const View& v) {
  if (!v.window()) return v.bounds().height();
  const Rect inWindow = v.convertRectToView(v.bounds(), nullptr);
  return std::max(v.bounds().height(), Screen::height() - inWindow.minY());
}

std::shared_ptr<Button> imageButton(Rect frame, const std::string& picture, const std::string& label, int tag) {
  auto b = std::make_shared<Button>(ButtonType::Custom, frame);
  b->setImage(Image::pictureNamed(picture, frame.size));
  b->accessibilityLabel = label;
  b->tag = tag;
  return b;
}

}  // namespace

void talkSessionViewController::initControls() {
  // Using the view makes it load (viewDidLoad runs now, before any caller
  // configured the screen).
  View& root = *view();
  const double W = root.bounds().width() > 0 ? root.bounds().width() : 320;
  const double H = root.bounds().height() > 0 ? root.bounds().height() : Screen::bounds().height();
  const double L = listHeight();

  auto background = std::make_shared<ImageView>(Rect(0, 0, W, H));
  background->clipsToBounds = true;
  background->contentMode = ContentMode::ScaleAspectFill;
  root.addSubview(background);
  chatBackgroudView_ = background;

  chatTableView_ = std::make_shared<TableView>(Rect(0, 0, 320, L), TableViewStyle::Grouped);
  chatTableView_->setDataSource(this);
  chatTableView_->setDelegate(this);
  chatTableView_->backgroundColor = Color::clear();
  chatTableView_->separatorStyle = TableViewCellSeparatorStyle::None;
  auto press = std::make_shared<LongPressGestureRecognizer>([this](GestureRecognizer& g) {
    if (g.state() == GestureState::Began) prepareToShowCopyMenu(g.locationInView(chatTableView_.get()));
  });
  press->minimumPressDuration = 0.5;
  // A press on a sender's avatar is the avatar's own (a mention), not the
  // message's menu.
  press->shouldReceiveTouch = [](GestureRecognizer&, const Touch& touch) {
    for (const View* v = touch.view; v; v = v->superview()) {
      if (v->tag == conv::tags::kHead) return false;
    }
    return true;
  };
  chatTableView_->addGestureRecognizer(press);
  root.addSubview(chatTableView_);

  tableBackGroudButton_ = std::make_shared<Button>(ButtonType::Custom, Rect(0, 0, 320, L));
  tableBackGroudButton_->addTarget([this](Control&) { tableBackGroudAction(); }, kTouchDown, this);
  tableBackGroudButton_->hidden = true;
  root.addSubview(tableBackGroudButton_);

  loadingIndic_ = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray);
  loadingIndic_->setFrame(Rect(145, 5, 30, 30));
  loadingIndic_->hidden = true;
  list_.isLoading = false;

  // Title bar.
  backButton_ = UIAdapterUtil::setLeftButtonItemWithTitleAndTargetAndSelector(
      StringUtil::getLocalizableString("main_chats"), *this, [this] { backButtonPressed(); });
  addButton_ = std::make_shared<Button>(ButtonType::Custom, Rect(0, 0, 44, 44));
  addButton_->accessibilityLabel = StringUtil::getLocalizableString("chat_details");
  addButton_->addTarget([this](Control&) { chatMessageAction(); }, kTouchUpInside, this);
  telButton_ = std::make_shared<Button>(ButtonType::Custom, Rect(0, 0, 44, 44));
  telButton_->setImage(Image::pictureNamed("tel.png", Size{44, 44}));
  telButton_->accessibilityLabel = StringUtil::getLocalizableString("phone");
  telButton_->addTarget([this](Control&) { getContactInformation(); }, kTouchUpInside, this);
  // Placed from the right edge inwards; the newer systems' bar keeps a
  // margin that the negative space takes back.
  navigationItem().rightBarButtonItems = {BarButtonItem::withCustomView(addButton_),
                                          BarButtonItem::withCustomView(telButton_)};
  if (!UIAdapterUtil::isBefore7()) {
    navigationItem().rightBarButtonItems.insert(navigationItem().rightBarButtonItems.begin(),
                                                BarButtonItem::fixedSpace(-12));
  }

  // Input bar.
  double Y = std::floor(H - kInputBarHeight - 44);
  if (!UIAdapterUtil::isBefore7()) Y -= 20;
  bar_.footerView = std::make_shared<View>(Rect(0, Y, 320, kInputBarHeight));
  bar_.footerView->borderWidth = 1;
  bar_.footerView->borderColor = Color::rgb255(212, 212, 212);
  bar_.footerView->backgroundColor = Color::rgb255(242, 245, 241);
  root.addSubview(bar_.footerView);
  bar_.subfooterView = std::make_shared<View>(Rect(0, 0, 320, 260));
  bar_.footerView->addSubview(bar_.subfooterView);

  bar_.talkButton = imageButton(Rect(5, 7, 30, 30), "speaking_ico.png",
                            StringUtil::getLocalizableString("chats_talksession_message_audio"), 1);
  bar_.talkButton->addTarget([this](Control&) { talkAction(); }, kTouchUpInside, this);
  bar_.subfooterView->addSubview(bar_.talkButton);

  bar_.messageTextFieldX = 10;
  bar_.messageTextFieldWidth = 220;
  bar_.messageTextField = std::make_shared<conv::InputTextView>(Rect(10, 5, 220, kFieldHeight));
  bar_.messageTextField->borderWidth = 1;
  bar_.messageTextField->borderColor = Color::gray();
  bar_.messageTextField->cornerRadius = 5;
  bar_.messageTextField->font = Font::systemFont(14);
  bar_.messageTextField->backgroundColor = Color::white();
  bar_.messageTextField->copypic = false;
  bar_.messageTextField->setContentSize(Size{210, 33});
  bar_.messageTextField->returnKeyType = ReturnKeyType::Send;
  bar_.messageTextField->delegate = this;
  bar_.footerView->addSubview(bar_.messageTextField);

  bar_.pressButton = std::make_shared<Button>(ButtonType::Custom,
                                              Rect(40, 5, UIAdapterUtil::isBefore7() ? 198 : 192, kFieldHeight));
  bar_.pressButton->hidden = true;
  bar_.pressButton->setBackgroundImage(Image::pictureNamed("speaking_Button.png", bar_.pressButton->frame().size));
  for (unsigned state : {kStateHighlighted, kStateSelected, kStateDisabled}) {
    bar_.pressButton->setBackgroundImage(
        Image::pictureNamed("speaking_Button_click.png", bar_.pressButton->frame().size), state);
  }
  bar_.pressButton->setTitleColor(Color::black());
  bar_.pressButton->setTitleColor(Color::white(), kStateHighlighted);
  bar_.pressButton->setTitleColor(Color::white(), kStateSelected);
  bar_.pressButton->backgroundColor = Color::rgb255(250, 250, 250);
  bar_.footerView->addSubview(bar_.pressButton);

  bar_.iconButton = imageButton(Rect(UIAdapterUtil::isBefore7() ? 243 : 239, 7, 30, 30), "facepic_ico.png",
                            StringUtil::getLocalizableString("face"), 1);
  bar_.iconButton->addTarget([this](Control&) { moodIconAction(); }, kTouchUpInside, this);
  bar_.subfooterView->addSubview(bar_.iconButton);

  bar_.picButton = imageButton(Rect(270, 7, 50, 30), "type_select_btn_nor.png",
                           StringUtil::getLocalizableString("more"), 1);
  bar_.picButton->addTarget([this](Control&) { chooseItemAction(); }, kTouchUpInside, this);
  bar_.subfooterView->addSubview(bar_.picButton);

  auto line = std::make_shared<ImageView>(Image::pictureNamed("Layer_line.png", Size{320, 1}));
  line->setFrame(Rect(0, 50, 320, 1));
  bar_.subfooterView->addSubview(line);

  bar_.sendButton = std::make_shared<Button>(ButtonType::Custom, Rect(250, 220, 60, 30));
  bar_.sendButton->setTitle(StringUtil::getLocalizableString("send"));
  bar_.sendButton->titleLabel().font = Font::boldSystemFont(14);
  bar_.sendButton->setBackgroundImage(Image::pictureNamed("Button_exit_ico.png", Size{60, 30}));
  for (unsigned state : {kStateHighlighted, kStateSelected}) {
    bar_.sendButton->setBackgroundImage(Image::pictureNamed("Button_exit_click_ico.png", Size{60, 30}), state);
  }
  bar_.sendButton->backgroundColor = Color::rgb255(102, 153, 0);
  bar_.sendButton->setTitleColor(Color::white());
  bar_.sendButton->addTarget([this](Control&) { sendMessage_Click(); }, kTouchUpInside, this);
  bar_.subfooterView->addSubview(bar_.sendButton);

  // The emoticon board, its page control under the send key.
  emoticons_->build(*bar_.subfooterView, bar_.sendButton.get());

  pictures_->buildAddPanel(*bar_.subfooterView);
  groupName_->build();
  voice_->build(conv::ChatVoice::Bar{bar_.pressButton.get(), bar_.talkButton.get(), backButton_.get(), addButton_.get(),
                                     bar_.picButton.get(), bar_.iconButton.get(), bar_.footerView.get(),
                                     [this] { return sendMsgEnable_; }, [this] { talkAction(); },
                                     [this]() -> ChatFileTransfers& { return mediaTransfers(); },
                                     [this](double x, double width) {
                                       bar_.messageTextFieldX = x;
                                       bar_.messageTextFieldWidth = width;
                                     }});
  pictures_->setScreen(conv::ChatPictures::Screen{
      [this] { return sendMsgEnable_; }, [this] { openFileList(); },
      [this]() -> ChatFileTransfers& { return mediaTransfers(); },
      [this]() -> ChatFileTransfers* { return forwarding_->transfersIfMade(); }});
  receipt_->build();
  receipt_->onBanner = [this](bool shown) {
    if (shown) {
      groupName_->hideModifyGroupNameButton();
    } else {
      groupName_->showModifyGroupNameButton();
    }
  };
  pictures_->showAddScrollow();
}

// --- typing ---

void talkSessionViewController::textViewDidBeginEditing(TextView&) {
  bar_.iconButton->tag = 1;
  bar_.iconButton->setImage(Image::pictureNamed("facepic_ico.png", Size{30, 30}));
  bar_.picButton->tag = 1;
}

void talkSessionViewController::textViewDidChange(TextView& field) {
  // "@" typed (or pasted) at the end of a group's input opens the mention
  // picker; a text that got shorter opens nothing.
  const std::string& now = field.text();
  const auto units = static_cast<int32_t>(utf16Length(now));
  if (talkType_ == 1 && !now.empty() && now.back() == '@' && bar_.messageLen < units) {
    bar_.messageLen = units;
    if (auto* nav = navigationController()) {
      auto picker = std::make_shared<chooseTipViewController>();
      picker->predelegate = this;
      picker->dataArray = orvix()->getChooseTipEmp(convId_);
      nav->pushViewController(picker, false);
    }
  }
  // The field grows with its text up to three lines, then stops at 70
  // points and scrolls; the bar grows upwards by what the field grows.
  const double line = TextMeasurer::current().lineHeight(field.font);
  // The lines are counted from the text's own height; the field is never
  // lower than one line of the bar.
  const double measured = conv::talkSessionUtil::measureHeightOfUITextView(field);
  const double content = std::max(kFieldHeight, measured);
  const int lines = line > 0 ? static_cast<int>(measured / line) : 1;
  if (lines < 4) {
    const double delta = content - field.frame().height();
    if (std::abs(delta) > 0.5) {
      Rect f = bar_.footerView->frame();
      bar_.footerView->setFrame(Rect(f.minX(), f.minY() - delta, f.width(), f.height() + delta));
      Rect s = bar_.subfooterView->frame();
      bar_.subfooterView->setFrame(Rect(0, s.minY() + delta, bar_.footerView->frame().width(), 260));
      field.setFrame(Rect(bar_.messageTextFieldX, 5, bar_.messageTextFieldWidth, content));
      // Two lines show from their top, three lines fill the field exactly;
      // neither scrolls.
      const double width = field.frame().width();
      if (lines == 2) {
        field.setContentOffset(Point{0, std::max(0.0, content - 50)});
        field.setContentSize(Size{width, content - 1});
      } else if (lines == 3) {
        field.setContentOffset(Point{0, 0});
        field.setContentSize(Size{width, content + 1});
      }
      LogUtil::debug("--colom--" + std::to_string(lines) + "-----height--" + std::to_string(content) + " ");
    }
    // One line always shows whole: nothing of a taller text's scrolling
    // is kept.
    if (lines <= 1 && field.contentOffset().y != 0) field.setContentOffset(Point{0, 0});
  } else {
    // The bar stands 36 points taller than its one-line self, measured
    // from where its one-line top would be (the subfooter's offset is what
    // the bar has grown so far). One rule for every bar position: a fixed
    // y for one position of one screen size would misplace the bar on
    // the others.
    constexpr double kExtra = kFieldMaxHeight - kFieldHeight;
    const Rect f = bar_.footerView->frame();
    const Rect s = bar_.subfooterView->frame();
    double y = f.minY();
    if (std::abs(s.minY() - kExtra) > 0.5) y = f.minY() - (kExtra - s.minY());
    bar_.footerView->setFrame(Rect(0, y, 320, 310 + kExtra));
    bar_.subfooterView->setFrame(Rect(0, kExtra, 320, 260));
    field.setFrame(Rect(bar_.messageTextFieldX, 5, bar_.messageTextFieldWidth, kFieldMaxHeight));
    // Scrolled to the newest line.
    field.setContentOffset(Point{0, std::max(0.0, content - 78)});
  }
  // A lone space typed into the empty field disappears.
  if (field.text() == " ") field.setText("");
  bar_.messageLen = static_cast<int32_t>(utf16Length(field.text()));
}

// The bar measured again after a mode change or a draft: one line in
// voice mode, the text's height otherwise.
void talkSessionViewController::setFooterView() {
  if (!bar_.messageTextField->hidden) {
    textViewDidChange(*bar_.messageTextField);
    return;
  }
  // Voice mode: the bar is one line again, whatever the draft's height.
  Rect f = bar_.footerView->frame();
  const double fieldHeight = bar_.messageTextField->frame().height();
  const double y = f.minY() + (fieldHeight > kFieldHeight ? fieldHeight - kFieldHeight : 0);
  bar_.footerView->setFrame(Rect(0, y, 320, 50));
  bar_.subfooterView->setFrame(Rect(0, 0, 320, 260));
  bar_.messageTextField->setFrame(Rect(bar_.messageTextFieldX, 5, bar_.messageTextFieldWidth, kFieldHeight));
  bar_.messageTextField->setContentOffset(Point{0, 0});
}

void talkSessionViewController::hideTextView() {
  bar_.messageTextField->hidden = true;
  bar_.messageTextField->resignFirstResponder();
  setFooterView();
}

void talkSessionViewController::showTextView() {
  bar_.messageTextField->hidden = false;
  setFooterView();
  bar_.messageTextField->becomeFirstResponder();
}

bool talkSessionViewController::textViewShouldChangeTextInRangeReplacementText(TextView&, TextRange,
                                                                                const std::string& text) {
  if (text == "\n") {
    // The keyboard's Send key sends; no line break is typed.
    sendMessage_Click();
    return false;
  }
  return true;
}

// --- keyboard and boards ---

void talkSessionViewController::autoMovekeyBoard(double h) {
  tableBackGroudButton_->hidden = !(h > 0);
  // The keyboard went down for a board: the bar stays where the board put
  // it.
  if (emoticons_->takeKeyboardGaveWay()) return;
  const double fieldExtra = bar_.messageTextField->frame().height() - kFieldHeight;
  // Only the bar moves: the toggles and boards keep their place in it,
  // below however many lines the field shows.
  bar_.footerView->setFrame(Rect(0, (roomToScreenBottom(*view()) - 45 - h) - fieldExtra, 320, 310));
  pictures_->addPanel()->hidden = true;
  chatTableView_->setFrame(Rect(0, 0, 320, listHeight() - h));
  if (list_.convRecordArray.size() > 1) scrollToEnd();
  char line[96];
  std::snprintf(line, sizeof line, "%s,footerView.frame.y is %.0f", "-[talkSessionViewController autoMovekeyBoard:]",
                bar_.footerView->frame().minY());
  LogUtil::debug(line);
}

void talkSessionViewController::moodIconAction() {
  pictures_->addPanel()->hidden = true;
  bar_.talkButton->tag = 1;
  bar_.picButton->tag = 1;
  bar_.talkButton->setImage(Image::pictureNamed("speaking_ico.png", Size{30, 30}));
  bar_.pressButton->hidden = true;
  bar_.messageTextField->hidden = false;
  if (bar_.iconButton->tag == 1) {
    bar_.iconButton->tag = 2;
    bar_.iconButton->setImage(Image::pictureNamed("Keyboard_ios.png", Size{30, 30}));
    emoticons_->keyboardGivesWay();
    const double fieldExtra = bar_.messageTextField->frame().height() - kFieldHeight;
    bar_.footerView->setFrame(Rect(0, (roomToScreenBottom(*view()) - kBoardHeight - 45) - fieldExtra, 320, 310));
    tableBackGroudButton_->hidden = false;
    chatTableView_->setFrame(Rect(0, 0, 320, isTallScreen() ? 242 : 154));
    if (!list_.convRecordArray.empty()) scrollToEnd();
    textViewDidChange(*bar_.messageTextField);
    bar_.messageTextField->contentInset = EdgeInsets{};
    bar_.messageTextField->textAlignment = TextAlignment::Left;
  } else {
    bar_.iconButton->tag = 1;
    bar_.iconButton->setImage(Image::pictureNamed("facepic_ico.png", Size{30, 30}));
    bar_.messageTextField->becomeFirstResponder();
    textViewDidChange(*bar_.messageTextField);
  }
}

void talkSessionViewController::talkAction() {
  bar_.picButton->tag = 1;
  if (bar_.talkButton->tag == 1) {
    bar_.talkButton->tag = 2;
    bar_.talkButton->setImage(Image::pictureNamed("Keyboard_ios.png", Size{30, 30}));
    bar_.pressButton->hidden = false;
    hideTextView();
    autoMovekeyBoard(0);
    bar_.iconButton->tag = 1;
    bar_.iconButton->setImage(Image::pictureNamed("facepic_ico.png", Size{30, 30}));
  } else {
    bar_.talkButton->tag = 1;
    bar_.talkButton->setImage(Image::pictureNamed("speaking_ico.png", Size{30, 30}));
    bar_.pressButton->hidden = true;
    showTextView();
  }
}

void talkSessionViewController::chooseItemAction() {
  pictures_->addPanel()->hidden = false;
  bar_.talkButton->tag = 1;
  bar_.talkButton->setImage(Image::pictureNamed("speaking_ico.png", Size{30, 30}));
  bar_.pressButton->hidden = true;
  bar_.messageTextField->hidden = false;
  bar_.iconButton->tag = 1;
  bar_.iconButton->setImage(Image::pictureNamed("facepic_ico.png", Size{30, 30}));
  if (bar_.picButton->tag == 1) {
    bar_.picButton->tag = 2;
    emoticons_->keyboardGivesWay();
    // The panel's room follows its content: 16 points of margin with it.
    const double fieldExtra = bar_.messageTextField->frame().height() - kFieldHeight;
    const double content = pictures_->addPanel()->contentSize().height;
    const double y =
        std::trunc((roomToScreenBottom(*view()) - kBoardHeight - (content - 110) - 45) - fieldExtra - 10);
    bar_.footerView->setFrame(Rect(0, y + 100, 320, 310));
    tableBackGroudButton_->hidden = false;
    chatTableView_->setFrame(Rect(0, 0, 320, isTallScreen() ? std::trunc(342 - (content - 110) - 10) : 154));
    if (!list_.convRecordArray.empty()) scrollToEnd();
    textViewDidChange(*bar_.messageTextField);
    bar_.messageTextField->contentInset = EdgeInsets{};
    bar_.messageTextField->textAlignment = TextAlignment::Left;
  } else {
    bar_.picButton->tag = 1;
    bar_.messageTextField->becomeFirstResponder();
    textViewDidChange(*bar_.messageTextField);
  }
}

void talkSessionViewController::tableBackGroudAction() {
  tableBackGroudButton_->hidden = true;
  bar_.picButton->tag = 1;
  bar_.iconButton->tag = 1;
  bar_.iconButton->setImage(Image::pictureNamed("facepic_ico.png", Size{30, 30}));
  if (bar_.messageTextField->isFirstResponder()) {
    bar_.messageTextField->resignFirstResponder();
  } else {
    autoMovekeyBoard(0);
  }
}

void talkSessionViewController::backButtonPressed() {
  cancelSomeStatus();
  connection()->curConvId = std::string();
  // The voice modes' menu and the phone menu go with the chat: the screen
  // is shown again for the next conversation.
  voice_->dismissAudioTypeChooser();
  if (MenuController::shared().isMenuVisible()) MenuController::shared().setMenuVisible(false);
  removeConvNotification();
  const int32_t from = fromType_;
  fromType_ = 0;
  NavigationController* nav = navigationController();
  if (!nav) return;
  // A chat the portal opened returns to the portal screen that asked for it.
  if (from == 11 && lauchChatParm()) {
    auto launcher = std::static_pointer_cast<ViewController>(lauchChatParm()->viewController.lock());
    const auto& stack = nav->viewControllers();
    if (launcher && std::find(stack.begin(), stack.end(), launcher) != stack.end()) {
      nav->popToViewController(launcher.get(), true);
      return;
    }
  }
  if (from != 11 && from != 2 && from != 5 && from != 6 && convId_.find('|') != std::string::npos) {
    nav->popToRootViewControllerAnimated(true);
  } else {
    nav->popViewControllerAnimated(true);
  }
}
