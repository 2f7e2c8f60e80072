// Records one voice clip at a time into a WAV file (16-bit PCM, mono,
// 8,000 Hz) through the platform recorder, with level reports every 0.1 s.
// It lives on the main thread: starts come from touch handlers, and stops,
// level ticks and the recorder's events run on the main run loop.
//
// A clip that the encoder converts while it is recorded: start the clip,
// then set the recording flag (VoiceConverter::setRecordStatus) and queue
// the conversion. The recorder clears the flag itself once the clip's file
// is complete, so the conversion reads the clip to its last frame.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/audio_recorder.h"

class CL_AudioRecorder : public platform::AudioRecorderDelegate,
                         public std::enable_shared_from_this<CL_AudioRecorder> {
 public:
  using FinishRecordingBlock = std::function<void(CL_AudioRecorder* recorder, bool successfully)>;
  using EncodeErrorRecordingBlock =
      std::function<void(CL_AudioRecorder* recorder, const std::string& error)>;
  using ReceivedRecordingBlock = std::function<void(CL_AudioRecorder* recorder, float peak,
                                                    float average, float currentTime)>;

  static std::shared_ptr<CL_AudioRecorder> init();
  static std::shared_ptr<CL_AudioRecorder>
  initWithFinishRecordingBlockEncodeErrorRecordingBlockReceivedRecordingBlock(
      FinishRecordingBlock finish, EncodeErrorRecordingBlock encode_error,
      ReceivedRecordingBlock received);
  ~CL_AudioRecorder() override;
  CL_AudioRecorder(const CL_AudioRecorder&) = delete;
  CL_AudioRecorder& operator=(const CL_AudioRecorder&) = delete;

  FinishRecordingBlock finishRecordingBlock;
  EncodeErrorRecordingBlock encodeErrorRecordingBlock;
  ReceivedRecordingBlock receivedRecordingBlock;
  // The file to record into; empty means "recordAudio.wav" in the
  // "Recorders" folder of the Caches folder. A bare file name goes into that
  // folder too.
  std::string recorderingPath;

  const std::shared_ptr<platform::AudioRecorder>& audioRecorder() const { return audioRecorder_; }
  bool deletedRecording() const { return deletedRecording_; }

  bool startRecord();
  bool startRecordForDuration(double duration);
  // Each stop runs 0.1 s later on the main loop.
  void stopRecord();
  void stopAndDeleteRecord();
  // The same as stopAndDeleteRecord; other clips in the folder stay.
  void stopAndDeleteAllRecords();
  void cleanAllBlocks();

  static nlohmann::json recordingSettings();
  static std::string stringWithUUID();

  // The "Recorders" folder of the Caches folder (not created here).
  static std::filesystem::path recordersFolder();
  // A new time-based clip file in that folder: "<seconds>.wav", never one
  // that exists or was handed out before in the same second.
  static std::filesystem::path newRecordingPath();

  // Platform recorder events.
  void audioRecorderDidFinishRecordingSuccessfully(platform::AudioRecorder* recorder,
                                                   bool flag) override;
  void audioRecorderEncodeErrorDidOccurError(platform::AudioRecorder* recorder,
                                             const std::string& error) override;
  // The level timer and its tick.
  void startReceivedRecordingCallBackTimer();
  void audioRecorderReceivedRecordingCallBack();

 private:
  CL_AudioRecorder() = default;
  std::filesystem::path targetPath() const;
  void invalidateRecordTimer();
  void stopLater(std::function<void(CL_AudioRecorder&)> work);

  std::shared_ptr<platform::AudioRecorder> audioRecorder_;
  bool deletedRecording_ = false;
  std::shared_ptr<platform::Timer> _recordTimer;
};
