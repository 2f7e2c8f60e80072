// The markup of a message text for the message label: the text escaped, and
// every face token an image tag of the face's picture at the face size. A
// bracketed code holding a blank is not a face here and stays as typed.
#pragma once

#include <string>
#include <string_view>

namespace conv {

std::string messageMarkup(std::string_view text, double faceSize);

}  // namespace conv
