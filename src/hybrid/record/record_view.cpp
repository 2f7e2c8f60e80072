/*
 * Runs one recording panel from the first touch to a clip handed to the delegate. A touch down
 * starts a WAV recording and a one-second timer; a release, the time limit or the end of a drag
 * stops it. The clip then goes one of three ways: convert() makes an AMR file and hands it over,
 * playRecord() keeps the WAV for listening, or deleteRecord() discards it and leaves the panel
 * ready for another hold. A set _recorder means a clip is under way or kept, and handed_over_ bars
 * any further recording or conversion once the panel is finished.
 */
#include "hybrid/record/record_view.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "FileAssistant/voice_converter.h"
#include "Utils/path_manager.h"
#include "platform/audio_session.h"
#include "platform/clock.h"
#include "platform/console_log.h"
#include "platform/debug_log.h"
#include "platform/ui/graphics_context.h"

using platform::ui::Button;
using platform::ui::Color;
using platform::ui::Point;
using platform::ui::Rect;

namespace {

constexpr double kContentHeightPoints = 260;
constexpr auto kCounterTick = std::chrono::seconds(1);
constexpr auto kProgressTick = std::chrono::milliseconds(100);
constexpr const char* kHoldToTalk = "按住说话";

std::shared_ptr<Button> makeButton(Rect frame, const std::string& title, const std::string& label) {
  auto b = Button::buttonWithType(platform::ui::ButtonType::Custom);
  b->setFrame(frame);
  if (!title.empty()) {
    b->setTitle(title);
    b->setTitleColor(Color::rgb255(40, 90, 160));
  }
  b->accessibilityLabel = label;
  return b;
}

std::shared_ptr<platform::ui::Label> makeLabel(Rect frame) {
  auto l = std::make_shared<platform::ui::Label>(frame);
  l->textAlignment = platform::ui::TextAlignment::Center;
  l->textColor = Color::darkGray();
  return l;
}

}  // namespace

// The arc starts at the top of the ring (-90 degrees) and grows with progress: 0.25 ends at 0
// degrees, the right-hand side. In the 90-point square the radius is 45 - 3 = 42, which leaves
// room for the stroke's width.
void RecordProgressRing::drawRect(platform::ui::GraphicsContext& context, Rect rect) {
  const Point c{rect.size.width / 2, rect.size.height / 2};
  const double r = std::min(rect.size.width, rect.size.height) / 2 - 3;
  context.strokeArc(c, r, -M_PI / 2, -M_PI / 2 + 2 * M_PI * progress, true, Color::rgb255(40, 160, 90), 4);
}

std::string RecordProgressRing::consoleDescription() const {
  char line[48];
  std::snprintf(line, sizeof line, "played %.0f%%", progress * 100);
  return line;
}

// The way to make a working panel: the constructor only builds and places the views, and
// awakeFromNib() connects the touches. A panel constructed directly would show but not react.
std::shared_ptr<RecordView> RecordView::loadFromLayout(Rect frame) {
  auto view = std::make_shared<RecordView>(frame);
  view->awakeFromNib();
  return view;
}

RecordView::RecordView(Rect frame) : View(frame) {
  const double W = frame.size.width, H = frame.size.height;
  bgView = std::make_shared<platform::ui::View>(Rect(0, 0, W, H));
  bgView->backgroundColor = Color::black(0.4);
  addSubview(bgView);
  contentView = std::make_shared<platform::ui::View>(Rect(0, H - kContentHeightPoints, W, kContentHeightPoints));
  contentView->backgroundColor = Color::white();
  addSubview(contentView);
  msgLabel = makeLabel(Rect(0, 12, W, 24));
  msgLabel->text = kHoldToTalk;
  timeLabel = makeLabel(Rect(0, 40, W, 24));
  timeLabel->hidden = true;
  lineimage = std::make_shared<platform::ui::View>(Rect(40, 130, W - 80, 1));
  lineimage->backgroundColor = Color::lightGray();
  lineimage->hidden = true;
  // The centre of this square must stay the centre of contentView: 85 + 45 = 130 is half of the
  // 260-point height, and x is W / 2. whenTouchMoved() measures drags from that centre, so moving
  // the button or changing the height would shift the drop targets against the finger.
  const Rect middle((W - 90) / 2, 85, 90, 90);
  playButton = makeButton(Rect(24, 105, 56, 50), "试听", "play target");
  deleteButton = makeButton(Rect(W - 80, 105, 56, 50), "删除", "delete target");
  playButton->hidden = deleteButton->hidden = true;
  recordButton = makeButton(middle, "", "btn_record");
  maxPlayButton = makeButton(middle, "", "btn_play_icon");
  maxPlayButton->hidden = true;
  playProgress = std::make_shared<RecordProgressRing>(middle);
  cancelButton = makeButton(Rect(24, 205, 100, 40), "重录", "record again");
  sendButton = makeButton(Rect(W - 124, 205, 100, 40), "发送", "send");
  cancelButton->hidden = sendButton->hidden = true;
  closeButton = makeButton(Rect(W - 56, 4, 52, 30), "关闭", "close");
  for (const auto& v : std::initializer_list<std::shared_ptr<platform::ui::View>>{
           msgLabel, timeLabel, lineimage, playButton, deleteButton, recordButton, maxPlayButton, playProgress,
           cancelButton, sendButton, closeButton}) {
    contentView->addSubview(v);
  }
  setRecordPicture("btn_record");
  maxPlayButton->setImage(platform::ui::Image::imageNamed("btn_play_icon"));
}

// The timer callbacks hold a bare this, so both timers must be invalidated before the panel goes.
// A recording still running is stopped and the player's queue released.
RecordView::~RecordView() {
  if (timer) timer->invalidate();
  if (playTimer) playTimer->invalidate();
  if (_recorder && _recorder->isRecording()) _recorder->stop();
  if (audioPlayer) audioPlayer->disposeQueue();
}

void RecordView::awakeFromNib() {
  playProgress->hidden = true;
  // The ring covers maxPlayButton in the same frame and is added after it, so it has to let
  // touches through or playback could not be stopped by a tap.
  playProgress->userInteractionEnabled = false;
  endTouch = true;
  recordButton->addTarget([this](platform::ui::Control&) { whenTouchDown(); }, platform::ui::kTouchDown, this);
  recordButton->addTarget([this](platform::ui::Control&) { whenTouchUpInside(); }, platform::ui::kTouchUpInside, this);
  // The drag is watched on the whole content area because it begins on the record button and ends
  // over other views.
  contentView->addGestureRecognizer(std::make_shared<platform::ui::PanGestureRecognizer>(
      [this](platform::ui::GestureRecognizer& g) { whenTouchMoved(static_cast<platform::ui::PanGestureRecognizer&>(g)); }));
  maxPlayButton->addTarget([this](platform::ui::Control&) { onClickMaxPlay(); }, platform::ui::kTouchUpInside, this);
  cancelButton->addTarget([this](platform::ui::Control&) { onClickCancel(); }, platform::ui::kTouchUpInside, this);
  sendButton->addTarget([this](platform::ui::Control&) { onClickSend(); }, platform::ui::kTouchUpInside, this);
  closeButton->addTarget([this](platform::ui::Control&) { onClickClosed(); }, platform::ui::kTouchUpInside, this);
}

nlohmann::json RecordView::getWavRecordSetting() {
  return {{"AVFormatIDKey", "lpcm"},
          {"AVSampleRateKey", 8000},
          {"AVNumberOfChannelsKey", 1},
          {"AVLinearPCMBitDepthKey", 16},
          {"AVEncoderAudioQualityKey", 64}};
}

bool RecordView::pointInView(Point p, const platform::ui::View& view) {
  // The frame is in the superview's coordinates, so for the panel's buttons p must be a point in
  // contentView.
  const Rect f = view.frame();
  return p.x >= f.origin.x && p.x <= f.origin.x + f.size.width && p.y >= f.origin.y && p.y <= f.origin.y + f.size.height;
}

void RecordView::setRecordPicture(const std::string& name) {
  recordButton->setImage(platform::ui::Image::imageNamed(name));
  // The button is held down while recording, so the highlighted state needs the same picture or
  // the change would not show under the finger.
  recordButton->setImage(platform::ui::Image::imageNamed(name), platform::ui::kStateHighlighted);
  recordButton->accessibilityLabel = name;
}

void RecordView::showCounter() {
  timeLabel->text = std::to_string(maxRecordTime) + "\"";
}

void RecordView::whenTouchDown() {
  endTouch = false;
  isMoved = false;
  beginRecord();
}

// Does nothing once the panel is finished or while a recording runs. The drop targets appear here,
// since they have a use only during a hold.
void RecordView::beginRecord() {
  if (handed_over_ || (_recorder && _recorder->isRecording())) return;
  timeLabel->hidden = false;
  lineimage->hidden = false;
  playButton->hidden = false;
  deleteButton->hidden = false;
  char name[64];
  const double seconds = std::round(platform::Clock::current().wallMillis() / 1000.0);
  // The name is the wall clock in whole seconds: 12,400 ms gives "/tempRecord12.wav". convert()
  // cuts off the last four characters, so the extension must keep that length.
  std::snprintf(name, sizeof name, "/tempRecord%.0f.wav", seconds);
  path = PathManager::shareManager().recordVideoPath() + name;
  auto& session = platform::AudioSession::sharedInstance();
  // Set anew for each recording, because onClickMaxPlay() switches the shared session to playback
  // only.
  session.setCategory(platform::AudioSession::kCategoryPlayAndRecord);
  session.setActive(true);
  std::string error;
  auto recorder = platform::AudioRecorder::create(path, getWavRecordSetting(), &error);
  if (recorder) recorder->setMeteringEnabled(true);
  // The tests run in order and stop at the first failure. _recorder then stays empty, which makes
  // the release that follows do nothing.
  if (!recorder || !recorder->prepareToRecord() || !recorder->record()) {
    platform::debugLog("record panel: the recorder did not start %s", error.c_str());
    _recorder.reset();
    return;
  }
  _recorder = recorder;
  // An unset, zero or negative limit becomes the default, and the field keeps that value for later
  // recordings.
  if (outTime <= 0) outTime = kDefaultOutTimeSeconds;
  maxRecordTime = 0;
  showCounter();
  msgLabel->text = "松手发送";
  setRecordPicture("btn_recording");
  timer = platform::RunLoop::main().scheduleTimer(kCounterTick, true, [this] { wavToAmr(); });
}

// The recording timer's tick. With a limit of 2, the first two ticks show 1 and 2 and the third
// stops the timer and converts, so the last count stays visible for one tick.
void RecordView::wavToAmr() {
  if (maxRecordTime < outTime) {
    ++maxRecordTime;
    showCounter();
    return;
  }
  if (timer) timer->invalidate();
  timer.reset();
  convert();
}

void RecordView::whenTouchUpInside() {
  // After a drag the pan's end decides what becomes of the clip. Converting here as well would
  // hand over a clip that was dropped on the play or delete target.
  if (!isMoved) endRecord();
}

void RecordView::endRecord() {
  endTouch = true;
  if (!_recorder || handed_over_) return;  // nothing was recorded
  maxRecordTime = outTime;
  setRecordPicture("btn_record");
  if (timer) timer->invalidate();
  timer.reset();
  convert();
}

// Reached from the release and from the time limit, whichever is first; the guard makes the second
// arrival harmless.
void RecordView::convert() {
  if (handed_over_ || !_recorder) return;
  // Closing the panel may drop its last owner, and path and delegate are still read afterwards, so
  // a reference is held to the end of the call.
  auto keep = self();
  handed_over_ = true;
  // The recorder must be done with the WAV before the converter reads it.
  _recorder->stop();
  timeLabel->hidden = true;
  lineimage->hidden = true;
  // "tempRecord12.wav" becomes "tempRecord12.amr" in the same folder.
  const std::string amr = path.substr(0, path.size() - 4) + ".amr";
  VoiceConverter::wavToAmrAmrSavePath(path, amr);
  closePanel();
  // The converter leaves no file behind when it fails (a clip too short for
  // a frame still gives a valid, empty one); whatever else stands at that
  // path is no clip. On a failure the WAV stays: the recording is not lost.
  std::error_code ec;
  if (std::filesystem::is_regular_file(amr, ec)) {
    std::filesystem::remove(path, ec);
    if (delegate) delegate->didEndRecordVideoErrMsg(amr, "录音成功");
  } else {
    platform::Console::log("record panel: the clip could not be converted; kept " + path);
    if (delegate) delegate->didEndRecordVideoErrMsg(std::nullopt, "录音失败");
  }
}

void RecordView::whenTouchMoved(platform::ui::PanGestureRecognizer& pan) {
  isMoved = true;
  const Rect b = contentView->bounds();
  const Point t = pan.translationInView(contentView.get());
  // The drag is treated as starting at the centre of the content, where the record button sits. In
  // a 320-point-wide panel the start is (160, 130); a drag of -110 across gives x = 50, inside the
  // play target's 24 to 80.
  const Point p{b.size.width / 2 + t.x, b.size.height / 2 + t.y};
  switch (pan.state()) {
    case platform::ui::GestureState::Changed:
      if (pointInView(p, *playButton)) {
        playButton->setSelected(true);
        msgLabel->text = "松手试听";
      } else if (pointInView(p, *deleteButton)) {
        deleteButton->setSelected(true);
        msgLabel->text = "松手删除";
      } else {
        playButton->setSelected(false);
        deleteButton->setSelected(false);
      }
      break;
    case platform::ui::GestureState::Ended:
    // A cancelled gesture is settled like a finished one, so the recording does not run on without
    // a finger.
    case platform::ui::GestureState::Cancelled:
      endTouch = true;
      msgLabel->text = kHoldToTalk;
      recordButton->setSelected(false);
      // The time limit may already have converted the clip under the finger, and a drag may begin
      // without any recording; both end here.
      if (!_recorder || !_recorder->isRecording()) break;
      if (pointInView(p, *playButton)) {
        playRecord();
      } else if (pointInView(p, *deleteButton) || p.y < 0) {
        deleteRecord();
      } else {
        endRecord();
      }
      break;
    default:
      break;
  }
}

// Turns the panel from recording to listening. The WAV stays at path because playing and sending
// both read it, and handed_over_ stays false since nothing has been delivered yet.
void RecordView::playRecord() {
  maxRecordTime = 0;
  if (timer) timer->invalidate();
  timer.reset();
  if (_recorder) _recorder->stop();
  timeLabel->hidden = true;
  recordButton->hidden = true;
  playButton->hidden = deleteButton->hidden = true;
  msgLabel->hidden = true;
  lineimage->hidden = true;
  maxPlayButton->hidden = false;
  maxPlayButton->setImage(platform::ui::Image::imageNamed("btn_play_icon"));
  maxPlayButton->accessibilityLabel = "btn_play_icon";
  cancelButton->hidden = sendButton->hidden = false;
  playButton->setSelected(false);
  deleteButton->setSelected(false);
}

// Leaves the button's picture and selected state and the ring's visibility to the callers;
// onClickMaxPlay() still needs the selected state after this call.
void RecordView::stopPlaying() {
  if (audioPlayer) audioPlayer->stop();
  if (playTimer) playTimer->invalidate();
  playTimer.reset();
  playProgress->progress = 0;
}

// Selected means playing, so a second tap stops the clip. It is no pause: the next tap builds a
// new queue and plays from the start.
void RecordView::onClickMaxPlay() {
  stopPlaying();
  if (maxPlayButton->selected()) {
    maxPlayButton->setImage(platform::ui::Image::imageNamed("btn_play_icon"));
    maxPlayButton->accessibilityLabel = "btn_play_icon";
    playProgress->hidden = true;
    maxPlayButton->setSelected(false);
    return;
  }
  platform::AudioSession::sharedInstance().setCategory(platform::AudioSession::kCategoryPlayback);
  audioPlayer = platform::AudioQueuePlayer::create();
  // start() returns 0 on success. On failure the button stays unselected, so the next tap tries
  // again.
  if (!audioPlayer->createQueueForFile(path) || audioPlayer->start() != 0) {
    platform::debugLog("播放失败");
    return;
  }
  maxPlayButton->setImage(platform::ui::Image::imageNamed("btn_pause_icon"));
  maxPlayButton->accessibilityLabel = "btn_pause_icon";
  // The end of the clip is noticed by polling: the first tick that finds the player no longer
  // running restores the button.
  playTimer = platform::RunLoop::main().scheduleTimer(kProgressTick, true, [this] {
    if (!audioPlayer || !audioPlayer->isRunning()) {
      playFinished();
      return;
    }
    const double d = audioPlayer->duration();
    // A clip of 6 seconds at 1.5 gives 0.25; a duration of zero gives 0 and avoids the division.
    playProgress->progress = d > 0 ? audioPlayer->currentTime() / d : 0;
    playProgress->setNeedsDisplay();
  });
  playProgress->hidden = false;
  maxPlayButton->setSelected(true);
}

void RecordView::playFinished() {
  maxPlayButton->setImage(platform::ui::Image::imageNamed("btn_play_icon"));
  maxPlayButton->accessibilityLabel = "btn_play_icon";
  maxPlayButton->setSelected(false);
  playProgress->hidden = true;
  if (playTimer) playTimer->invalidate();
  playTimer.reset();
}

// Goes back to the hold-to-talk state and deletes the WAV. The play and delete targets stay hidden
// until beginRecord() shows them again.
void RecordView::onClickCancel() {
  stopPlaying();
  // Playback ends with the clip: its ring goes and the button plays again.
  playProgress->hidden = true;
  maxPlayButton->setImage(platform::ui::Image::imageNamed("btn_play_icon"));
  maxPlayButton->accessibilityLabel = "btn_play_icon";
  timeLabel->text = "";
  timeLabel->hidden = false;
  lineimage->hidden = true;
  recordButton->hidden = false;
  setRecordPicture("btn_record");
  msgLabel->hidden = false;
  msgLabel->text = kHoldToTalk;
  maxPlayButton->hidden = true;
  maxPlayButton->setSelected(false);
  cancelButton->hidden = sendButton->hidden = true;
  _recorder.reset();
  std::error_code ec;
  // With an error code remove() does not throw, and it returns false for a file that is not there;
  // either way the result is only logged.
  platform::debugLog(std::filesystem::remove(path, ec) ? "删除成功" : "删除失败");
}

// Hands over the WAV as recorded, without conversion, so the delegate must accept a ".wav" path
// here and an ".amr" path after a plain release.
void RecordView::onClickSend() {
  auto keep = self();
  stopPlaying();
  maxPlayButton->setSelected(false);
  handed_over_ = true;
  closePanel();
  if (delegate) delegate->didEndRecordVideoErrMsg(path, "录音成功");
}

void RecordView::deleteRecord() {
  maxRecordTime = 0;
  if (timer) timer->invalidate();
  timer.reset();
  // The recorder is stopped and released before its file is removed. The panel stays open for a
  // new hold.
  if (_recorder && _recorder->isRecording()) _recorder->stop();
  _recorder.reset();
  endTouch = true;
  deleteButton->hidden = true;
  deleteButton->setSelected(false);
  playButton->hidden = true;
  timeLabel->hidden = true;
  lineimage->hidden = true;
  msgLabel->text = kHoldToTalk;
  setRecordPicture("btn_record");
  std::error_code ec;
  platform::debugLog(std::filesystem::remove(path, ec) ? "删除成功" : "删除失败");
}

// Ends the panel without calling the delegate. Setting handed_over_ keeps a late touch from
// starting another recording.
void RecordView::onClickClosed() {
  auto keep = self();
  if (audioPlayer) audioPlayer->disposeQueue();
  audioPlayer.reset();
  if (_recorder && _recorder->isRecording()) _recorder->stop();
  _recorder.reset();
  if (timer) timer->invalidate();
  if (playTimer) playTimer->invalidate();
  timer.reset();
  playTimer.reset();
  handed_over_ = true;
  closePanel();
}

void RecordView::closePanel() { removeFromSuperview(); }
