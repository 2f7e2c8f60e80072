// The conversation logo of the list rows: the picture of a conversation's
// kind, a group's stored merged logo, or its live grid of member avatars.
#include <string>

#include "Conv/list/conversation_logo.h"
#include "Conv/list/query_result_cell.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "store/records/conversation.h"
#include "util/ui/merged_logo.h"

using namespace platform::ui;

namespace {

constexpr double kResultLogoSidePoints = 48;
constexpr int kGroupConvType = 1;
constexpr int kAppConvType = 4;

int cellTag(int row, int column) { return (row + 1) * 10 + (column + 1); }

}  // namespace

void QueryResultCell::initGroupLogoView(ImageView& logoView) {
  if (logoView.viewWithTag(kGroupLogoGridTag)) return;
  auto background = Image::pictureNamed("group_logo_bg", {kResultLogoSidePoints, kResultLogoSidePoints});
  const Size bg = background->size();
  auto grid = std::make_shared<ImageView>(background);
  grid->setFrame(Rect((kResultLogoSidePoints - bg.width) / 2, (kResultLogoSidePoints - bg.height) / 2, bg.width, bg.height));
  grid->tag = kGroupLogoGridTag;
  grid->hidden = true;
  grid->userInteractionEnabled = false;
  const double cw = (bg.width - 4.5) / 2, ch = (bg.height - 4.5) / 2;
  for (int row = 0; row < 2; ++row) {
    for (int column = 0; column < 2; ++column) {
      auto cell = std::make_shared<ImageView>(nullptr);
      cell->setFrame(Rect(0, 0, cw, ch));
      cell->tag = cellTag(row, column);
      grid->addSubview(cell);
    }
  }
  // Below the unread badge when the logo already carries one.
  logoView.insertSubviewAtIndex(grid, 0);
}

std::vector<std::vector<std::shared_ptr<Emp>>> QueryResultCell::getLogoRowsAndColsOfConv(const Conversation& conv) {
  std::vector<std::vector<std::shared_ptr<Emp>>> rows;
  if (!conv.groupLogoEmpArray) return rows;
  const auto& m = *conv.groupLogoEmpArray;
  switch (m.size()) {
    case 1:
    case 2:
      rows.push_back(m);
      break;
    case 3:
      rows.push_back({m[0]});
      rows.push_back({m[1], m[2]});
      break;
    case 4:
      rows.push_back({m[0], m[1]});
      rows.push_back({m[2], m[3]});
      break;
    default:
      break;
  }
  return rows;
}

void QueryResultCell::configGroupLogoViewAndIconView(Conversation& conv, ImageView& logoView) {
  auto* grid = dynamic_cast<ImageView*>(logoView.viewWithTag(kGroupLogoGridTag));
  if (!grid) return;
  grid->hidden = true;
  if (conv.conv_type.get() != kGroupConvType) return;
  logoView.image = nullptr;
  grid->hidden = false;
  for (const auto& cell : grid->subviews()) cell->hidden = true;
  const auto rows = getLogoRowsAndColsOfConv(conv);
  int members = 0;
  for (const auto& row : rows) members += static_cast<int>(row.size());
  // The same tiles as the stored merged logo, in row order.
  const auto tiles = util::ui::mergedLogoTiles(grid->frame().size, members);
  size_t tile = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    for (size_t j = 0; j < rows[i].size() && tile < tiles.size(); ++j, ++tile) {
      auto* cell = dynamic_cast<ImageView*>(grid->viewWithTag(cellTag(static_cast<int>(i), static_cast<int>(j))));
      if (!cell) continue;
      cell->hidden = false;
      const Size size = cell->frame().size;
      cell->setFrame(Rect(tiles[tile].minX(), tiles[tile].minY(), size.width, size.height));
      // A reused row never keeps the avatar of the group it showed before.
      const auto& emp = rows[i][j];
      cell->image = emp ? emp->logoImage() : nullptr;
      cell->accessibilityLabel = emp ? emp->emp_name() : "";
    }
  }
}

void QueryResultCell::setConversationLogo(ImageView& logoView, Conversation& conv) {
  // A reused row never keeps the previous conversation's picture: where the
  // rule finds none (a merged logo file that cannot be read, an app without
  // an icon) the row shows the app platform's default icon for an app and
  // the group picture otherwise.
  logoView.image = nullptr;
  ConversationLogo::setUserLogoViewAndConversation(logoView, conv);
  if (!logoView.image) {
    const char* fallback = conv.recordType == 0 && conv.conv_type.get() == kAppConvType ? "app_default_icon" : "Group_ios";
    logoView.image = Image::pictureNamed(fallback, {kResultLogoSidePoints, kResultLogoSidePoints});
  }
  if (!conv.displayMergeLogo) {
    configGroupLogoViewAndIconView(conv, logoView);
  } else if (View* grid = logoView.viewWithTag(kGroupLogoGridTag)) {
    grid->hidden = true;
  }
}
