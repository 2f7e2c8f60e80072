/*
 * Builds a group row with a logo and a name, then fills both from a conversation. The constructors
 * differ only in the logo's x position, which addGroupCellViewWithLogoX uses to place both views;
 * configCell later sets the picture, the text and the name's width. Logo drawing is left to
 * QueryResultCell, which prepares the logo view once and then updates it on each fill.
 */
#include "Conv/list/new_group_cell.h"

#include "Conv/list/conversation_logo.h"
#include "Conv/list/query_result_cell.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "store/records/conversation.h"

using namespace platform::ui;

namespace {
constexpr double kLogoSide = 48;
}  // namespace

NewGroupCell::NewGroupCell(const std::string& reuseIdentifier) : NewGroupCell(reuseIdentifier, kStandardLogoX) {}

NewGroupCell::NewGroupCell(const std::string& reuseIdentifier, double logoX)
    : TableViewCell(TableViewCellStyle::Default, reuseIdentifier) {
  setFrame(Rect(0, 0, 320, kRowHeight));
  addGroupCellViewWithLogoX(logoX);
}

std::shared_ptr<NewGroupCell> NewGroupCell::initForTransferWithStyleReuseIdentifier(const std::string& reuseIdentifier) {
  // The constructor taking a position is private, so make_shared can't reach it and the object is
  // created with new.
  return std::shared_ptr<NewGroupCell>(new NewGroupCell(reuseIdentifier, kTransferLogoX));
}

// Earlier views are removed first, so calling this again moves the logo without leaving
// duplicates. The new views are blank until the next configCell.
void NewGroupCell::addGroupCellViewWithLogoX(double logoX) {
  if (logo_) logo_->removeFromSuperview();
  if (name_) name_->removeFromSuperview();
  logo_ = ConversationLogo::getUserLogoView();
  logo_->setFrame(Rect(logoX, 6, kLogoSide, kLogoSide));
  logo_->contentMode = ContentMode::ScaleAspectFit;
  logo_->tag = kLogoTag;
  logo_->userInteractionEnabled = false;
  QueryResultCell::initGroupLogoView(*logo_);
  contentView().addSubview(logo_);

  // The name starts 10 points right of the logo: at 88 in the standard row and 63 in the transfer
  // row. Its width is zero until configCell sets it.
  name_ = std::make_shared<Label>(Rect(logoX + kLogoSide + 10, 0, 0, kRowHeight));
  name_->tag = kNameTag;
  name_->font = Font::systemFont(16);
  name_->backgroundColor = Color::clear();
  name_->lineBreakMode = LineBreakMode::TruncateTail;
  contentView().addSubview(name_);
}

void NewGroupCell::configCell(Conversation& conv) {
  QueryResultCell::setConversationLogo(*logo_, conv);
  logo_->accessibilityLabel = conv.conv_title.get();
  // A conversation of type 1 titled "Crew" with 12 members reads "Crew(12)".
  if (conv.conv_type.get() == 1) {
    name_->text = conv.conv_title.get() + "(" + std::to_string(conv.totalEmpCount) + ")";
  } else {
    name_->text = conv.conv_title.get();
  }
  const Rect f = name_->frame();
  // The width follows the row's current width, so 320 gives 320 - 48 - 20 - 40 = 212, whichever
  // logo position is in use.
  name_->setFrame(Rect(f.minX(), f.minY(), frame().width() - kLogoSide - 20 - 40, f.height()));
}
