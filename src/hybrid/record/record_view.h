// The hold-to-talk recording panel laid over a web page. Holding the record
// button records a voice clip (8,000 Hz, mono, 16-bit WAV); releasing it
// converts the clip to AMR and hands the AMR file to the delegate. Dragging
// onto the play target lets the user listen and then send the WAV or record
// again; dragging onto the delete target, or above the panel, throws the
// clip away. A clip ends by itself at the time limit (60 seconds unless set).
// The panel closes when it hands a clip over; its close button closes it
// without a result. A panel is used once.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/audio_player.h"
#include "platform/audio_recorder.h"
#include "platform/run_loop.h"
#include "platform/ui/button.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

class RecordViewDelegate {
 public:
  virtual ~RecordViewDelegate() = default;
  // The finished clip's path (none when the conversion failed) and a text.
  virtual void didEndRecordVideoErrMsg(const std::optional<std::string>& /*path*/, const std::string& /*message*/) {}
};

// The ring that shows how far the listened clip has played.
class RecordProgressRing : public platform::ui::View {
 public:
  using View::View;
  double progress = 0;
  void drawRect(platform::ui::GraphicsContext& context, platform::ui::Rect rect) override;
  std::string consoleDescription() const override;
};

class RecordView : public platform::ui::View {
 public:
  static constexpr int kDefaultOutTimeSeconds = 60;
  static std::shared_ptr<RecordView> loadFromLayout(platform::ui::Rect frame);
  explicit RecordView(platform::ui::Rect frame);
  ~RecordView() override;

  int32_t getOutTime() const { return outTime; }
  void setOutTime(int32_t seconds) { outTime = seconds; }
  // The recording settings: linear PCM, 8,000 Hz, one channel, 16 bits.
  static nlohmann::json getWavRecordSetting();

  // The record button's touches and the drag over the panel.
  void whenTouchDown();
  void whenTouchUpInside();
  void whenTouchMoved(platform::ui::PanGestureRecognizer& pan);
  void onClickMaxPlay();
  void onClickCancel();
  void onClickSend();
  void onClickClosed();
  // Within the view's frame, edges included.
  static bool pointInView(platform::ui::Point p, const platform::ui::View& view);

  RecordViewDelegate* delegate = nullptr;  // not owned
  int32_t outTime = 0;
  int32_t maxRecordTime = 0;
  std::string path;
  std::shared_ptr<platform::AudioRecorder> _recorder;
  std::shared_ptr<platform::Timer> timer;
  std::shared_ptr<platform::AudioQueuePlayer> audioPlayer;
  std::shared_ptr<platform::Timer> playTimer;
  bool endTouch = true;
  bool isMoved = false;

  std::shared_ptr<platform::ui::View> contentView, bgView;
  std::shared_ptr<platform::ui::Button> recordButton, playButton, deleteButton, maxPlayButton, cancelButton, sendButton,
      closeButton;
  std::shared_ptr<platform::ui::Label> timeLabel, msgLabel;
  std::shared_ptr<platform::ui::View> lineimage;
  std::shared_ptr<RecordProgressRing> playProgress;

 private:
  void awakeFromNib();
  void beginRecord();
  void endRecord();
  void wavToAmr();
  void convert();
  void playRecord();
  void deleteRecord();
  void showCounter();
  void stopPlaying();
  void playFinished();
  void closePanel();
  void setRecordPicture(const std::string& name);
  bool handed_over_ = false;
};
