// The chat screen's voice: hold to talk (the recording indicator, the
// cancel gesture, the seconds counter with its minimum and its cap, the
// live WAV-to-AMR conversion, the upload of the finished clip), long voice
// (a bar over the input bar whose clips of a minute go out one after
// another), the voice mode chooser, and the playback of a tapped clip (one
// at a time, through the AMR-to-WAV converter, with the played mark of a
// received clip cleared as it starts, the proximity sensor and the route
// banner). The part owns the recorder, the player and their indicators.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "FileAssistant/amr_to_wav_mothod.h"
#include "FileAssistant/audio_play_for_ios6.h"
#include "platform/dispatch_queue.h"
#include "platform/run_loop.h"

class CL_AudioRecorder;
class ChatFileTransfers;
class ConvRecord;

namespace platform::ui {
class Button;
class ImageView;
class Label;
class TableViewCell;
class View;
class ViewController;
}  // namespace platform::ui

namespace conv {

// The playing clip's icon: the three wave frames, then the still picture,
// a pass a second, without end. A received clip's look, or an own one's.
void animateVoiceIcon(platform::ui::ImageView& icon, bool receivedLook);

// Recording: the counter's first tick comes after half a second, then one a
// second; the sixtieth ends and sends the clip.
inline constexpr double kFirstTickSeconds = 0.5;
inline constexpr double kTickSeconds = 1.0;
inline constexpr int32_t kMaxRecordTicks = 59;
// A clip's AMR file below this many bytes holds no speech worth sending.
inline constexpr uint64_t kMinAmrBytes = 200;
// The wait between the end of a recording and the reading of its AMR file.
inline constexpr double kRecordUploadDelaySeconds = 0.5;
inline constexpr double kTooShortSeconds = 1.0;
// The route banner shows this long.
inline constexpr double kListenModeSeconds = 2.0;
// Long voice: the next clip starts this long after one went out.
inline constexpr double kLongVoiceGapSeconds = 1.0;

class ChatHost;

class ChatVoice : private platform::AudioFilePlayerDelegate {
 public:
  // The input bar's controls the voice works with, and what it asks of the
  // bar and of the uploads.
  struct Bar {
    platform::ui::Button* press = nullptr;  // hold to talk
    platform::ui::Button* talk = nullptr;   // the voice toggle
    platform::ui::Button* back = nullptr;
    platform::ui::Button* add = nullptr;
    platform::ui::Button* pic = nullptr;
    platform::ui::Button* icon = nullptr;
    platform::ui::View* footer = nullptr;  // the input bar
    std::function<bool()> canSend;
    // The input bar switched to hold-to-talk (the chooser's short clips).
    std::function<void()> talkMode;
    std::function<ChatFileTransfers&()> transfers;
    // Where the bar lays out its text input from now on: its x and width.
    std::function<void(double x, double width)> placeInput;
  };
  explicit ChatVoice(ChatHost& host);
  ~ChatVoice() override;

  // The indicators, the route banner and the touches of the bar's buttons.
  void build(Bar bar);
  bool isBuilt() const { return built_; }
  // The end of a clip reaches the part while the screen shows.
  void followPlayback(bool follow);

  // The hold-to-talk button's touches; recordTouchUpInside also ends a
  // recording at the cap.
  void recordTouchDown();
  void recordTouchDragOutside();
  void recordTouchDragIn();
  void recordTouchUpInside();
  void recordTouchUpOutside();
  void startRecording();
  bool startToRecord();
  void showSencond();
  void endRecordAndSend();
  void endRecord();
  void recordAudioForUpload(const std::string& wavName, int32_t seconds);
  // A row's voice bubble takes its tap (startPlayAudio).
  void addVoiceTap(platform::ui::TableViewCell& cell);
  // A tap on the voice bubble of the record at the index: plays the clip,
  // or stops it when it is the one playing.
  void startPlayAudio(int index);
  void playAudioAtIndex(int index);
  // The speaker of a voice row animates while its clip plays, also when the
  // row is drawn again (or its cell reused) during playback.
  void showSpeakerState(platform::ui::TableViewCell& cell, const ConvRecord& record);
  bool stopPlayAudio();
  int stopAudioPlayImage();
  void playbackQueueStopped();
  // The system version read as a number (7.1 for "7.1"): from 6.0 on clips
  // play through the audio-queue player, before it through the file player,
  // whose end plays the next unplayed clip.
  static double deviceVersion();
  // After a clip ended by itself: the first received clip below the index
  // that is on disk and not yet played.
  void playNextAudio(int index);

  // A long press on the voice toggle: the voice mode chooser in a pop-over
  // above it; a choice or a tap beside it closes it.
  void showAudioTypeChooser();
  void dismissAudioTypeChooser();
  platform::ui::ViewController* audioTypeChooser() const { return audioChooser.get(); }
  // The bar the voice mode chooser's "长语音" shows over the input bar.
  void showLongAudioView();
  void longAudioPlayAction();
  void longAudioCloseAction();
  // Ends a long recording, sending the clip under way when it has a second.
  void endLongVoice();
  void startLongVoiceClip();
  void longVoiceTick();
  bool isLongRecording() const { return longRecording; }
  platform::ui::View* longAudioViewShown() const { return longAudioView.get(); }
  platform::ui::Button* longAudioPlay() const { return longAudioPlayButton.get(); }
  platform::ui::Button* longAudioClose() const { return longAudioCloseButton.get(); }

  // The voice toggle beside the input: shown, the input moves to its
  // right; hidden, the input takes its room and a bar in voice mode goes
  // back to text.
  void setShowAndHideRecord(bool shown) { showAndHideRecord_ = shown; }
  bool showAndHideRecord() const { return showAndHideRecord_; }
  void showAndHideRecordBtn();

  // The proximity sensor while a clip plays: at the ear the earpiece, away
  // from it the loudspeaker (unless the earpiece setting holds it there).
  void sensorStateChange();
  bool isRecording() const { return m_isRecording; }
  int32_t seconds() const { return secondValue; }
  const std::string& playingPath() const { return curRecordPath; }
  const std::string& recordingName() const { return curAudioName; }
  platform::ui::View* recordingHint() const { return talkIconView.get(); }
  platform::ui::View* cancelHint() const { return talkIconCancelView.get(); }
  platform::ui::View* tooShortHint() const { return talkIconWarningView.get(); }
  platform::ui::View* routeBanner() const { return listenModeView.get(); }
  // The route banner's close button.
  void dismissListenMode();
  // The hints' and the banner's texts in the current language.
  void retitle();
  // A change of the audio route: headphones pulled out (the old device
  // gone) put the sound on the loudspeaker; other changes leave it.
  static void audioRouteChangeListener(const nlohmann::json& change);
  // Whether the audio route names headphones or a headset.
  static bool hasHeadset();

 private:
  ChatVoice& built();
  platform::ui::View& screenView();
  // The finger left the hold-to-talk button: the bar's buttons and the list
  // take touches again and the recording hints go. False (nothing done but
  // the lift noted) while the microphone's permission is still asked for.
  bool fingerLifted();
  // The recording's second counter stops.
  void endSecondTimer();

  ChatHost& host_;
  Bar bar_;
  bool built_ = false;
  // Whether the voice toggle shows beside the input.
  bool showAndHideRecord_ = false;

  // recording
  std::shared_ptr<CL_AudioRecorder> audioRecoder;
  bool m_isRecording = false;
  bool recordPermissionUndetermined = false;
  bool isFingureUp = true;
  int32_t secondValue = 0;
  std::shared_ptr<platform::Timer> secondTimer;
  std::string curAudioName;
  std::unique_ptr<platform::SerialQueue> recordQueue;
  platform::Cancelable talkWarning;
  std::shared_ptr<platform::ui::View> talkIconView;
  std::shared_ptr<platform::ui::View> talkIconWarningView;
  std::shared_ptr<platform::ui::View> talkIconCancelView;
  std::shared_ptr<platform::ui::Label> updateTimeLabel;
  // long voice: a bar over the input bar; one tap starts, clips of a minute
  // go out one after another until a second tap or the close button
  std::shared_ptr<platform::ui::View> longAudioView;
  std::shared_ptr<platform::ui::View> longAudioImageView;
  std::shared_ptr<platform::ui::Button> longAudioPlayButton;
  std::shared_ptr<platform::ui::Button> longAudioCloseButton;
  bool longRecording = false;
  // the voice mode chooser, over the chat while it shows
  std::shared_ptr<platform::ui::ViewController> audioChooser;
  std::shared_ptr<platform::ui::Button> popover;
  std::shared_ptr<platform::Timer> longSecondTimer;
  platform::Cancelable longNextClip;

  // playback
  void audioPlayerDidFinishPlaying(platform::AudioFilePlayer& player, bool successfully) override;
  void audioPlayerDecodeErrorDidOccur(platform::AudioFilePlayer& player, const std::string& error) override;
  // Starts the player of this system on the file (the route set first);
  // whether it plays.
  bool playAudio(const std::string& path);
  void stopWatchingProximity();
  std::string curRecordPath;
  std::shared_ptr<platform::AudioFilePlayer> audioPlayer;  // before 6.0; nothing while silent
  AudioPlayForIOS6 audioplayios6;
  amrToWavMothod amrtowav;
  bool stoppingPlayback = false;  // a stop of ours, not the end of a clip
  std::shared_ptr<platform::ui::View> listenModeView;  // the route banner; its label has tag 2
  platform::Cancelable listenModeTimer;
  platform::ui::Button* listenModeClose = nullptr;  // in listenModeView
};

}  // namespace conv
