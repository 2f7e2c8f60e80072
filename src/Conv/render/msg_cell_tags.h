// The view tags of message cells. A cell builds its tree once; the cell
// configuration finds every view from the cell's content view by its tag and
// only changes frames, texts, images and hidden states, so one cell serves
// any record of its kind.
#pragma once

namespace conv::tags {

inline constexpr int kDateBubble = 100;       // image view
inline constexpr int kDateLabel = 101;        // label inside it
inline constexpr int kHead = 200;             // the sender's head picture
inline constexpr int kName = 202;             // the sender's name, inside the head
inline constexpr int kBodyContainer = 203;    // holds the kind's body
inline constexpr int kOwnBubble = 204;        // image view
inline constexpr int kRcvBubble = 205;        // image view
inline constexpr int kPresenceMark = 206;     // the sender's presence, over the head
inline constexpr int kStatus = 300;           // holds 301, 302, 303
inline constexpr int kFailMark = 301;
inline constexpr int kSpinner = 302;
inline constexpr int kNewDot = 303;
inline constexpr int kFileCard = 310;
inline constexpr int kFileIcon = 311;
inline constexpr int kFileName = 312;
inline constexpr int kFileOldTitle = 313;     // the older file card only
inline constexpr int kFileSize = 314;
inline constexpr int kFileState = 316;
inline constexpr int kFileProgress = 317;
inline constexpr int kFileControl = 318;      // in the content view, not in the card
inline constexpr int kPicture = 400;
inline constexpr int kPicProgress = 401;
inline constexpr int kPicLabel = 402;
inline constexpr int kVoiceButton = 500;
inline constexpr int kSpeaker = 501;
inline constexpr int kVoiceLength = 502;
inline constexpr int kText = 600;             // plain text and long messages
inline constexpr int kFaceText = 601;         // text with faces
inline constexpr int kLinkText = 700;         // text with links and phone numbers
inline constexpr int kGroupBox = 900;
inline constexpr int kGroupLabel = 901;
inline constexpr int kReceiptBox = 910;
inline constexpr int kReceiptLabel = 911;

}  // namespace conv::tags
