#include "Conv/render/message_markup.h"

#include <vector>

#include "Conv/render/face_tokens.h"
#include "Conv/render/markup_parser.h"

namespace conv {

namespace {

bool hasBlank(std::string_view code) {
  for (const unsigned char c : code) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') return true;
  }
  return false;
}

}  // namespace

std::string messageMarkup(std::string_view text, double faceSize) {
  std::vector<std::string> runs;
  MessageView::getMessageView().getImageRange(text, runs);
  MarkupBuilder builder;
  for (const auto& run : runs) {
    if (isFaceRun(run) && !hasBlank(faceCodeOfRun(run))) {
      builder.image(facePictureName(faceCodeOfRun(run)), faceSize, faceSize);
    } else {
      builder.text(run);
    }
  }
  return builder.markup();
}

}  // namespace conv
