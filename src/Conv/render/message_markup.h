// The markup of a message text for the message label: the text escaped, and
// every face token an image tag of the face's picture at the face size.
//
// A face token here is "[/", the fewest non-blank characters, then the first
// "]" after them; a bracketed code holding a blank is no token. A token whose
// code cannot name a picture (anything but ASCII letters, digits and "_")
// stays as typed. The markup is written by MarkupBuilder, never by pasting
// message text into a tag.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace conv {

struct FaceTokenMatch {
  size_t offset = 0;  // bytes into the text
  size_t length = 0;
};

// Every face token of the text, in order, none overlapping.
std::vector<FaceTokenMatch> matchFaceTokens(std::string_view text);

// The picture file of a token ("[/r_12]" gives "rtx_face_12.gif", "[/05]"
// "face_05.png"); empty for a text that is no token or whose code is not safe
// as a resource name.
std::string facePictureOfToken(std::string_view token);

std::string messageMarkup(std::string_view text, double faceSize);

}  // namespace conv
