/*
 * Shows one person's details as a table of three sections and lets the user mail, call, text or
 * save that person. The details arrive as JSON in detailDict, and the rows and actions read them
 * by key through field(). Loading the view measures the texts once; the row heights, the label
 * frames and the pop-up menu's position all depend on those stored sizes, so measuring has to come
 * before the table loads. A tap on a row leads to the mail composer, the dialler or a small
 * call-or-text menu, with contact texts cleaned by the two free functions first. The composers and
 * the new-contact screen report back here to be dismissed.
 */
#include "office/addressbook/a_book_detail_view_controller.h"

#include <cctype>
#include <cmath>

#include "NetWorks/http/download_cache.h"
#include "office/addressbook/address_book_manager.h"
#include "platform/ui/web_image_view.h"
#include "platform/paths.h"
#include "platform/contacts_store.h"
#include "platform/ui/application.h"
#include "platform/ui/image.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/table_view_cell.h"
#include "shell/hud.h"
#include "shell/shell_texts.h"

namespace {
using platform::ui::Color;
using platform::ui::Rect;
using platform::ui::Screen;

// Counts UTF-8 characters by skipping continuation bytes, those of the form 10xxxxxx: "张三" is six
// bytes but counts as 2. The row height compares these counts with its limits, and byte lengths
// would make Chinese texts look three times as long.
size_t characterCount(const std::string& text) {
  size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

// The height of the text wrapped by words at the width, with no limit.
double measuredHeight(const std::string& text, double fontSize, double width) {
  platform::ui::Label label(Rect(0, 0, width, 0));
  label.text = text;
  label.font = platform::ui::Font::systemFont(fontSize);
  label.numberOfLines = 0;
  label.lineBreakMode = platform::ui::LineBreakMode::WordWrap;
  // An empty text gives 0 and not the height of a blank line, so a missing field takes no room in
  // the sums built from these heights. The 1e6 only stands for a height no text reaches.
  return text.empty() ? 0 : label.sizeThatFits(platform::ui::Size{width, 1e6}).height;
}

// The look of a button inside a row: the row's tap acts, not the button.
std::shared_ptr<platform::ui::Button> buttonLook(const std::string& title) {
  auto b = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::Custom,
                                                  Rect(Screen::width() - 80, 6, 60, 30));
  b->setTitle(title);
  b->setTitleColor(Color::rgb255(155, 163, 172));
  b->titleLabel().font = platform::ui::Font::systemFont(15);
  b->borderWidth = 1;
  b->borderColor = Color::rgb255(155, 163, 172);
  b->cornerRadius = 5;
  // With interaction off the touch is left to the row, and tableViewDidSelectRowAtIndexPath
  // decides what happens.
  b->userInteractionEnabled = false;
  return b;
}

// A view whose tap runs an action (the clear mask behind the pop-up menu).
class TapMask : public platform::ui::View {
 public:
  explicit TapMask(Rect frame) : View(frame) {}
  bool handleTap(platform::ui::View&, platform::ui::Point) override {
    // The action may take this mask out of its superview while it is still running; the card's
    // mengban_view_ keeps the object alive meanwhile.
    if (onTap) onTap();
    return true;
  }
  std::function<void()> onTap;
};

}  // namespace

namespace addressbook {

// Reduces a phone text as people write it to what can be dialled: digits and the signs + * # , ; -
// are kept, spacing, brackets and dots are dropped. "(010) 6666.0001" becomes "01066660001", and
// "Tel: 010" becomes "010", since words before the first digit leave no trace. A text with none of
// the kept characters gives an empty string, which callers must expect.
std::string dialableNumber(const std::string& text) {
  std::string out;
  bool haveDigit = false;
  bool gap = false;  // words between digit groups: an extension follows
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // A second number written after the first ("… / …", "…、…") is not dialled.
    if (haveDigit && (c == '/' || text.compare(i, 3, "\xE3\x80\x81") == 0)) break;
    // The first example runs so: "010-66660001" is copied, the bytes of the word set gap, and the
    // 8 then adds one comma before itself, giving "010-66660001,8001". gap is set only after a
    // digit, so out is not empty when back() is read. A comma or semicolon already at the end is
    // not doubled.
    if (std::isdigit(c)) {
      // "010-66660001 转 8001", "… ext 8001": the extension is dialled after a pause.
      if (gap && out.back() != ',' && out.back() != ';') out += ',';
      gap = false;
      haveDigit = true;
      out += static_cast<char>(c);
    } else if (c == '+' || c == '*' || c == '#' || c == ',' || c == ';' || c == '-') {
      out += static_cast<char>(c);
      gap = false;
    } else if (c == ' ' || c == '\t' || c == '(' || c == ')' || c == '.') {
      // spacing within the number
    } else if (haveDigit) {
      // Each byte of a multi-byte character lands here too; setting the flag again changes
      // nothing, so one word of any length makes one pause.
      gap = true;
    }
  }
  return out;
}

std::string mailAddress(const std::string& text) {
  const auto allowed = [](char c) {
    // The cast matters: isalnum is undefined for negative values, which the bytes of Chinese
    // characters are where char is signed.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '+' || c == '-';
  };
  // The address is the run around the first "@": a display name before it
  // ("张三 <a@b.com>") or anything after it is left out.
  const size_t at = text.find('@');
  // Without an "@" the leading run of allowed characters is taken, so "zhang.san (office)" gives
  // "zhang.san". A text that starts with any other character gives an empty string.
  if (at == std::string::npos) {
    size_t end = 0;
    while (end < text.size() && allowed(text[end])) ++end;
    return text.substr(0, end);
  }
  size_t begin = at;
  while (begin > 0 && allowed(text[begin - 1])) --begin;
  size_t end = at + 1;
  while (end < text.size() && allowed(text[end])) ++end;
  return text.substr(begin, end - begin);
}

}  // namespace addressbook

ABookDetailViewController::ABookDetailViewController()
    : QZViewController("vivuruza://ABookDetailViewController", std::nullopt) {}

ABookDetailViewController::~ABookDetailViewController() {
  // Done on destruction, so it happens however the card is closed.
  AddressBookManager::sharedInstance().resetRequestNetWork();
}

// The picture's address is the photo field, the employee ID and ".jpg": "p" and "7" give
// "p/7.jpg". If either field is empty, an empty address is passed instead of half a path.
// imageView is dereferenced here, so it must have been created before the call.
void ABookDetailViewController::loadPicture() {
  const std::string photo = field("photo"), id = field("employeeID");
  // Through the image downloader (memory and disk cache), so a person's
  // picture loads once; the placeholder stays until it arrives.
  platform::ui::setImageWithURL(*imageView, photo.empty() || id.empty() ? "" : photo + "/" + id + ".jpg",
                                platform::ui::Image::pictureNamed("member_placeholderImage", platform::ui::Size{50, 50}));
}

std::shared_ptr<ABookDetailViewController> ABookDetailViewController::initWithParams(const nlohmann::json& details) {
  auto card = std::make_shared<ABookDetailViewController>();
  // Details that are not a JSON object, such as null or an array, are replaced by an empty object,
  // so the card opens without data.
  card->detailDict = details.is_object() ? details : nlohmann::json::object();
  return card;
}

std::string ABookDetailViewController::addressText() const {
  // The address and the post code four spaces apart; a missing part leaves
  // the other alone.
  const std::string address = field("address"), postCode = field("postCode");
  if (address.empty()) return postCode;
  if (postCode.empty()) return address;
  return address + "    " + postCode;
}

// Stores the text heights the table works with. They are taken from detailDict as it is now and
// are not updated by the table methods, so a change of the details calls for a new measure()
// before the table reloads.
void ABookDetailViewController::measure() {
  nameSize = measuredHeight(field("employeeName"), 16, 220);
  userNameSize = measuredHeight(field("userName"), 12, 220);
  jobSize = measuredHeight(field("jobName"), 12, 230);
  orgSize = measuredHeight(field("orgName"), 12, 230);
  addressSize = measuredHeight(addressText(), 16, Screen::width() - 75);
}

void ABookDetailViewController::viewDidLoad() {
  QZViewController::viewDidLoad();
  addressbook::setPageTitle(*this, shell::localizedText("Person Info"));
  // Has to run before the table is given its data source and reloaded, since the row heights and
  // label frames are computed from these sizes.
  measure();
  const double w = view()->bounds().width(), v = view()->bounds().height();
  listDetailTable = std::make_shared<platform::ui::TableView>(Rect(0, 0, w, v - 44), platform::ui::TableViewStyle::Plain);
  listDetailTable->backgroundColor = addressbook::kListBackground;
  listDetailTable->separatorColor = addressbook::kListSeparator;
  listDetailTable->separatorInset = platform::ui::EdgeInsets{0, 0, 0, 0};
  listDetailTable->setDataSource(this);
  listDetailTable->setDelegate(this);
  view()->addSubview(listDetailTable);
  // One image view serves the card for its whole life: each newly built first row takes it in, and
  // saveAction reads the picture from it. It must exist before reloadData, because the first row
  // adds it. The radius is half of the 50-point side, which makes the picture round once clipping
  // is on.
  imageView = std::make_shared<platform::ui::ImageView>(Rect(13, 15, 50, 50));
  imageView->cornerRadius = 25;
  imageView->clipsToBounds = true;
  imageView->image = platform::ui::Image::pictureNamed("member_placeholderImage", platform::ui::Size{50, 50});
  imageView->accessibilityLabel = "头像";
  loadPicture();
  listDetailTable->reloadData();
}

double ABookDetailViewController::tableViewHeightForRowAtIndexPath(platform::ui::TableView&,
                                                                   platform::ui::IndexPath ip) {
  if (ip.section == 0) {
    // One text over its limit is enough to switch the row from the fixed 103 to the measured
    // height: a name of 12 characters keeps 103, one of 13 does not. Heights of 40, 15, 15 and 30
    // then give 100 + 38 = 138.
    const bool long_texts = characterCount(field("employeeName")) > 12 || characterCount(field("userName")) > 23 ||
                            characterCount(field("jobName")) > 16 || characterCount(field("orgName")) > 16;
    return long_texts ? std::floor(nameSize + userNameSize + jobSize + orgSize + 38) : 103;
  }
  if (ip.section == 2 && ip.row == 2) {
    // Without this case an empty address would shrink the row to 24, as its measured height is 0.
    // With a text of height 38.4 the row is floor(62.4) = 62.
    if (field("address").empty() && field("postCode").empty()) return 44;
    return std::floor(addressSize + 24);
  }
  return 44;
}

std::shared_ptr<platform::ui::View> ABookDetailViewController::tableViewViewForHeaderInSection(platform::ui::TableView&,
                                                                                              int) {
  return std::make_shared<platform::ui::View>(Rect(0, 0, 0, 0));
}

std::shared_ptr<platform::ui::View> ABookDetailViewController::tableViewViewForFooterInSection(platform::ui::TableView&,
                                                                                              int section) {
  const double w = view()->bounds().width();
  auto footer = std::make_shared<platform::ui::View>(Rect(0, 0, w, section == 2 ? 100 : 5));
  if (section == 2) {
    // The save button fits inside the 100-point footer of the last section, from 35 to 70.
    auto save = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::Custom, Rect(60, 35, w - 120, 35));
    save->setTitle("存至通讯录");
    save->setTitleColor(Color::white());
    save->backgroundColor = Color::rgb255(236, 129, 66);
    save->cornerRadius = 5;
    save->addTarget([this](platform::ui::Control&) { saveAction(); }, platform::ui::kTouchUpInside, this);
    footer->addSubview(save);
  }
  return footer;
}

platform::ui::TableViewCellPtr ABookDetailViewController::tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                                                        platform::ui::IndexPath ip) {
  // A new cell is built for each call and none is reused, so there are no old subviews to clear.
  // The order of rows here must stay in step with the height and selection methods, which test the
  // same section and row numbers.
  auto cell = std::make_shared<platform::ui::TableViewCell>();
  cell->backgroundColor = Color::white();
  cell->contentView().backgroundColor = Color::white();
  cell->selectionStyle = platform::ui::TableViewCellSelectionStyle::None;
  auto& content = cell->contentView();
  const double sw = Screen::width(), w = view()->bounds().width();
  const Color text = addressbook::kRowText;
  // The default is a single line; passing 0 lifts the limit and turns on word wrapping, for texts
  // whose height was measured.
  auto add = [&](Rect frame, double size, const std::string& t, int lines = 1) {
    auto label = addressbook::rowLabel(frame, size, text, t);
    label->numberOfLines = lines;
    if (lines != 1) label->lineBreakMode = platform::ui::LineBreakMode::WordWrap;
    content.addSubview(label);
  };
  if (ip.section == 0) {
    content.addSubview(imageView);
    // The four labels are stacked by adding up the heights above each one. With heights 20, 15 and
    // 15 for the first three, they start at 12.5, 32.5, 56.5 and 77.5. An empty job name has
    // height 0, and the organization moves up by 15 to 62.5.
    add(Rect(73, 12.5, sw - 100, nameSize), 17, field("employeeName"), 0);
    add(Rect(73, nameSize + 12.5, sw - 100, userNameSize + 5), 15, field("userName"), 0);
    add(Rect(73, nameSize + userNameSize + 21.5, sw - 90, jobSize), 12, field("jobName"), 0);
    add(Rect(73, nameSize + userNameSize + jobSize + 27.5, sw - 90, orgSize), 12, field("orgName"), 0);
  } else if (ip.section == 1 && ip.row == 0) {
    content.addSubview(buttonLook("发邮件"));
    add(Rect(13, 0, w - 100, 44), 15, field("officeEmail"));
  } else if (ip.section == 1) {
    content.addSubview(buttonLook("打电话"));
    add(Rect(13, 0, w - 100, 44), 16, field("mobile"));
  } else if (ip.row == 0) {
    // Sections 0 and 1 are dealt with above, so from here on only the row number is tested.
    content.addSubview(buttonLook("打电话"));
    add(Rect(13, 0, 45, 44), 15, "座机:");
    add(Rect(55, 0, w - 140, 44), 15, field("officeTel"));
  } else if (ip.row == 1) {
    add(Rect(13, 0, 45, 44), 15, "传真:");
    add(Rect(55, 0, w - 70, 44), 16, field("fax"));
  } else {
    // Asks the height method itself, so that the wrapped address label is as tall as its row.
    const double h = tableViewHeightForRowAtIndexPath(*listDetailTable, ip);
    add(Rect(13, 0, 50, 44), 15, "地址:");
    add(Rect(55, 0, sw - 75, h), 15, addressText(), 0);
  }
  return cell;
}

void ABookDetailViewController::tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table,
                                                                 platform::ui::IndexPath ip) {
  table.deselectRowAtIndexPath(ip, false);  // the card's rows never stay marked
  // The look of a button is drawn even when its field is empty, so the emptiness test here is what
  // makes such a row do nothing. The fax and address rows have no action.
  if (ip.section == 1 && ip.row == 0 && !field("officeEmail").empty()) {
    emailAction();
  } else if (ip.section == 1 && ip.row == 1 && !field("mobile").empty()) {
    showMobileMenu();
  } else if (ip.section == 2 && ip.row == 0 && !field("officeTel").empty()) {
    dial(field("officeTel"));
  }
}

void ABookDetailViewController::dial(const std::string& number) {
  // The system dials what the address names; the dialler opens the address
  // as the device's web view hands "tel:" addresses to it.
  const std::string digits = addressbook::dialableNumber(number);
  if (!digits.empty()) platform::ui::Application::shared().openURL("tel://" + digits);
}

void ABookDetailViewController::emailAction() {
  // The composer inside the app is preferred; where it is missing or cannot send, a "mailto:"
  // address is handed to the system instead.
  if (platform::ui::MailComposeViewController::isAvailable() &&
      platform::ui::MailComposeViewController::canSendMail()) {
    displayMailComposerSheet();
  } else {
    launchMailAppOnDevice();
  }
}

void ABookDetailViewController::displayMailComposerSheet() {
  auto composer = std::make_shared<platform::ui::MailComposeViewController>();
  // Set before presenting, because the composer is closed only from the delegate call that reports
  // its end.
  composer->mailComposeDelegate = this;
  composer->setToRecipients({addressbook::mailAddress(field("officeEmail"))});
  presentViewController(std::make_shared<platform::ui::NavigationController>(composer), true);
}

void ABookDetailViewController::launchMailAppOnDevice() {
  const std::string to = addressbook::mailAddress(field("officeEmail"));
  // The row's test was on the raw field, which can hold text and still yield no address.
  if (to.empty()) return;
  // The body is part of a URL, so its space is written as %20.
  platform::ui::Application::shared().openURL("mailto:" + to + "?body=email%20body!");
}

void ABookDetailViewController::mailComposeControllerDidFinishWithResult(platform::ui::MailComposeViewController&,
                                                                         platform::ui::MailComposeResult,
                                                                         const std::optional<std::string>&) {
  // The result and the error are ignored: sent, saved, cancelled or failed, the composer is closed
  // the same way.
  dismissViewControllerAnimated(true);
}

// Builds the menu anew each time, as two layers over the card: a clear mask over the whole view
// that closes the menu when tapped, and the box with the two buttons.
void ABookDetailViewController::showMobileMenu() {
  const double w = view()->bounds().width(), h = view()->bounds().height();
  auto mask = std::make_shared<TapMask>(Rect(0, 0, w, h));
  mask->backgroundColor = Color::clear();
  mask->accessibilityLabel = "关闭菜单";
  mask->onTap = [this] { removeMobileMenu(); };
  mengban_view_ = mask;
  // The box moves down with the measured texts of the first row: heights of 20, 15 and 15 put its
  // top at 120.
  pop_view_ = std::make_shared<platform::ui::View>(Rect(80, 70 + nameSize + jobSize + orgSize, 158, 100));
  pop_view_->backgroundColor = Color::black();
  pop_view_->alpha = 0.8;
  pop_view_->cornerRadius = 10;
  auto call = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::Custom, Rect(0, 0, 158, 50));
  call->setTitle("打电话");
  call->setTitleColor(Color::white());
  call->setImage(platform::ui::Image::pictureNamed("white_tel.png", platform::ui::Size{20, 20}));
  call->addTarget([this](platform::ui::Control&) { mobileAction(); }, platform::ui::kTouchUpInside, this);
  auto msg = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::Custom, Rect(0, 50, 158, 50));
  msg->setTitle("发短信");
  msg->setTitleColor(Color::white());
  msg->setImage(platform::ui::Image::pictureNamed("white_msg.png", platform::ui::Size{20, 20}));
  msg->addTarget([this](platform::ui::Control&) { msgAction(); }, platform::ui::kTouchUpInside, this);
  pop_view_->addSubview(call);
  pop_view_->addSubview(msg);
  // The half-point line is centred on the border at 50 where the two buttons meet, and is added
  // after them so that it lies on top.
  line_view_ = std::make_shared<platform::ui::View>(Rect(0, 49.75, 158, 0.5));
  line_view_->backgroundColor = Color::rgb255(75, 75, 75);
  pop_view_->addSubview(line_view_);
  // The mask goes in first and the box second; the other way round the mask would cover the
  // buttons and take their taps.
  view()->addSubview(mengban_view_);
  view()->addSubview(pop_view_);
}

// Takes the views off the screen but keeps the pointers. This runs from inside a tap on the mask
// or on a menu button, and the pointers keep those views alive until the tap is finished. The null
// tests cover a call before any menu was shown.
void ABookDetailViewController::removeMobileMenu() {
  if (mengban_view_) mengban_view_->removeFromSuperview();
  if (pop_view_) pop_view_->removeFromSuperview();
  if (line_view_) line_view_->removeFromSuperview();
}

void ABookDetailViewController::mobileAction() {
  // The menu goes first, so it is no longer on the card when the user returns from the dialler.
  removeMobileMenu();
  dial(field("mobile"));
}

void ABookDetailViewController::msgAction() {
  removeMobileMenu();
  // Unlike mail there is no other way to send: without a working message composer the menu just
  // closes.
  if (platform::ui::MessageComposeViewController::isAvailable() &&
      platform::ui::MessageComposeViewController::canSendText()) {
    displaySMSComposerSheet();
  }
}

void ABookDetailViewController::displaySMSComposerSheet() {
  auto composer = std::make_shared<platform::ui::MessageComposeViewController>();
  composer->messageComposeDelegate = this;
  // The same cleaning as for dialling, so of two numbers written as "1380000/1390000" only
  // "1380000" becomes the recipient.
  composer->setRecipients({addressbook::dialableNumber(field("mobile"))});
  presentViewController(std::make_shared<platform::ui::NavigationController>(composer), true);
}

void ABookDetailViewController::messageComposeViewControllerDidFinishWithResult(
    platform::ui::MessageComposeViewController&, platform::ui::MessageComposeResult) {
  dismissViewControllerAnimated(true);
}

// Fills a new contact from the card and opens the system's form with it; nothing is stored until
// that screen is completed. The whole name goes into the first name, and phone and mail texts are
// passed as written, not cleaned.
void ABookDetailViewController::saveAction() {
  platform::DeviceContact person;
  person.firstName = field("employeeName");
  person.jobTitle = field("jobName");
  person.organization = field("orgName");
  // Empty fields are skipped so that the form gets no blank entries. The address is added as soon
  // as one of its two parts is there, and the other may then be empty.
  if (!field("officeTel").empty()) person.phones.emplace_back("main", field("officeTel"));
  if (!field("mobile").empty()) person.phones.emplace_back("mobile", field("mobile"));
  if (!field("officeEmail").empty()) person.emails.emplace_back("work", field("officeEmail"));
  if (!field("address").empty() || !field("postCode").empty()) {
    person.addresses.push_back({"work", field("address"), field("postCode")});
  }
  // The picture the card shows now: the person's, or the placeholder while
  // it has not come.
  if (imageView && imageView->image) person.imagePng = imageView->image->pngData().value_or("");
  // person is moved into the screen and must not be read after this line.
  auto screen = std::make_shared<platform::ui::NewPersonViewController>(std::move(person));
  screen->newPersonViewDelegate = this;
  presentViewController(std::make_shared<platform::ui::NavigationController>(screen), true);
}

void ABookDetailViewController::newPersonViewControllerDidCompleteWithNewPerson(platform::ui::NewPersonViewController&,
                                                                                const platform::DeviceContact* person) {
  // A null person means that no contact was created, as after cancelling: the message is left out,
  // but the screen is closed in both cases.
  if (person) shell::Hud::showWarningWithText("保存成功");
  dismissViewControllerAnimated(true);
}
