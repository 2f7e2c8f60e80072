/*
 * Records a voice clip through the platform recorder and reports its progress through three
 * replaceable blocks. A start checks the audio session and folder, creates a fresh platform
 * recorder with this object as delegate, and runs a repeating level timer beside it. Stops are
 * queued on the main run loop, and the end of the clip comes back through the delegate methods,
 * which cancel the timer, clear the shared record status and only then call a block. The object
 * must be owned by a shared_ptr, because stops and ticks take references to themselves.
 */
#include "FileAssistant/cl_audio_recorder.h"

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <system_error>

#include "FileAssistant/file_names.h"
#include "FileAssistant/record_status.h"
#include "FileAssistant/voice_tunables.h"
#include "platform/audio_session.h"
#include "platform/console_log.h"
#include "platform/paths.h"
#include "platform/run_loop.h"

namespace {

constexpr const char* kRecordersFolderName = "Recorders";
constexpr const char* kDefaultRecordingName = "recordAudio.wav";

// Decibels with 0 at full scale to a linear amplitude (full scale 1.0).
float linearLevel(float decibels) { return static_cast<float>(std::pow(10.0, 0.05 * decibels)); }

}  // namespace

// The constructor is private, so make_shared cannot reach it and the object is built with new.
// Handing it out in a shared_ptr is what makes shared_from_this in stopLater and weak_from_this in
// the timer work.
std::shared_ptr<CL_AudioRecorder> CL_AudioRecorder::init() {
  return std::shared_ptr<CL_AudioRecorder>(new CL_AudioRecorder());
}

std::shared_ptr<CL_AudioRecorder>
CL_AudioRecorder::initWithFinishRecordingBlockEncodeErrorRecordingBlockReceivedRecordingBlock(
    FinishRecordingBlock finish, EncodeErrorRecordingBlock encode_error,
    ReceivedRecordingBlock received) {
  auto recorder = init();
  recorder->finishRecordingBlock = std::move(finish);
  recorder->encodeErrorRecordingBlock = std::move(encode_error);
  recorder->receivedRecordingBlock = std::move(received);
  return recorder;
}

// The delegate is detached before the stop so that no event reaches a half-destroyed object. The
// finish event, which normally clears the record status, is then lost, so the status is cleared
// here by hand.
CL_AudioRecorder::~CL_AudioRecorder() {
  invalidateRecordTimer();
  if (!audioRecorder_) return;
  audioRecorder_->setDelegate(nullptr);
  if (audioRecorder_->isRecording()) {
    // Finish the file so that a conversion following it can end.
    audioRecorder_->stop();
    set_record_status(false);
  }
}

std::filesystem::path CL_AudioRecorder::recordersFolder() {
  return platform::Paths::cachesFolder() / kRecordersFolderName;
}

// nextTimeStem gets a test that tells it whether a stem is already taken on disk. The error_code
// overload of exists keeps a file system error from throwing; such an error counts as not taken.
std::filesystem::path CL_AudioRecorder::newRecordingPath() {
  const std::filesystem::path folder = recordersFolder();
  const std::string stem = fileassistant::nextTimeStem([&](const std::string& s) {
    std::error_code ec;
    return std::filesystem::exists(folder / (s + ".wav"), ec);
  });
  return folder / (fileassistant::sanitizeFileName(stem) + ".wav");
}

// Just the last path component is sanitized; a given folder is used as it stands. An empty path
// gives Recorders/recordAudio.wav, "a.wav" gives a.wav in Recorders, and "/x/a.wav" keeps the
// folder /x.
std::filesystem::path CL_AudioRecorder::targetPath() const {
  if (recorderingPath.empty()) return recordersFolder() / kDefaultRecordingName;
  const std::filesystem::path given(recorderingPath);
  const std::string name = fileassistant::sanitizeFileName(given.filename().string());
  if (!given.has_parent_path()) return recordersFolder() / name;
  return given.parent_path() / name;
}

nlohmann::json CL_AudioRecorder::recordingSettings() {
  return {
      {"AVSampleRateKey", static_cast<float>(fileassistant::kVoiceSampleRateHz)},
      {"AVFormatIDKey", "lpcm"},
      {"AVLinearPCMBitDepthKey", fileassistant::kVoiceBitsPerSample},
      {"AVNumberOfChannelsKey", fileassistant::kVoiceChannels},
  };
}

// Fills 16 bytes from four 32-bit draws, then overwrites the version and variant bits: a sixth
// byte of 0xA7 becomes 0x47, an eighth of 0xFF becomes 0xBF, counting from zero. The text is 32
// hex digits and 4 hyphens, so the buffer needs 37 characters with the terminator.
std::string CL_AudioRecorder::stringWithUUID() {
  std::random_device device;
  std::array<unsigned char, 16> b{};
  for (size_t i = 0; i < b.size(); i += 4) {
    const uint32_t r = device();
    for (size_t j = 0; j < 4; ++j) b[i + j] = static_cast<unsigned char>(r >> (8 * j));
  }
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
  char text[37];
  std::snprintf(text, sizeof text,
                "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", b[0], b[1],
                b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14],
                b[15]);
  return text;
}

bool CL_AudioRecorder::startRecord() { return startRecordForDuration(0); }

// Returns false at the first check that fails, logging the reason. A clip that is running is left
// untouched, since that check comes before anything is changed.
bool CL_AudioRecorder::startRecordForDuration(double duration) {
  using platform::Console;
  if (audioRecorder_ && audioRecorder_->isRecording()) {
    Console::log("AVAudioRecorder  already in recording.");
    return false;
  }
  platform::AudioSession& session = platform::AudioSession::sharedInstance();
  if (!session.categoryAllowsRecording()) {
    Console::log("AudioSession  not allowed to record.");
    return false;
  }
  if (!session.inputIsAvailable()) {
    Console::log("Audio input hardware not available.");
    return false;
  }
  std::error_code ec;
  const std::filesystem::path folder = recordersFolder();
  if (!std::filesystem::is_directory(folder, ec)) {
    std::filesystem::create_directories(folder, ec);
    if (ec) {
      Console::log("AVAudioRecorder createDirectoryAtPath failure.");
      return false;
    }
  }
  const std::filesystem::path target = targetPath();
  // The previous recorder may still deliver an event. Without this, a late finish from the old
  // clip would cancel the new clip's timer and clear its record status.
  if (audioRecorder_) audioRecorder_->setDelegate(nullptr);
  std::string error;
  audioRecorder_ = platform::AudioRecorder::create(target, recordingSettings(), &error);
  if (!audioRecorder_) {
    Console::log("AVAudioRecorder alloc failure.");
    return false;
  }
  audioRecorder_->setDelegate(this);
  audioRecorder_->setMeteringEnabled(true);
  if (!audioRecorder_->prepareToRecord()) {
    Console::log("AVAudioRecorder prepareToRecord failure.");
    return false;
  }
  // Reset for each new clip; otherwise stopAndDeleteRecord would take the new file for one already
  // deleted and leave it on disk.
  deletedRecording_ = false;
  // The timer starts ahead of the recorder. A tick that finds no recording running does nothing,
  // and a failed start cancels the timer below.
  startReceivedRecordingCallBackTimer();
  // A duration below the minimum, such as the 0 from startRecord, means no time limit.
  const bool started = duration < fileassistant::kMinRecordDurationSeconds
                           ? audioRecorder_->record()
                           : audioRecorder_->recordForDuration(duration);
  if (!started) invalidateRecordTimer();
  return started;
}

void CL_AudioRecorder::stopLater(std::function<void(CL_AudioRecorder&)> work) {
  // The pending work holds the recorder until it has run.
  auto self = shared_from_this();
  platform::RunLoop::main().performAfterDelay(
      std::chrono::milliseconds(fileassistant::kStopDelayMillis),
      [self, work = std::move(work)] { work(*self); });
}

void CL_AudioRecorder::stopRecord() {
  stopLater([](CL_AudioRecorder& r) {
    r.invalidateRecordTimer();
    // Checked when the delayed work runs, not when stopRecord was called, because a timed clip can
    // end by itself in between. The audio session is deactivated only if this call stopped a clip.
    if (r.audioRecorder_ && r.audioRecorder_->isRecording()) {
      r.audioRecorder_->stop();
      platform::AudioSession::sharedInstance().setActive(false);
    } else {
      platform::Console::log("AVAudioRecorder  in  not in recording.");
    }
  });
}

void CL_AudioRecorder::stopAndDeleteRecord() {
  stopLater([](CL_AudioRecorder& r) {
    r.invalidateRecordTimer();
    if (!r.audioRecorder_) return;
    if (r.audioRecorder_->isRecording()) r.audioRecorder_->stop();
    // Once a delete has succeeded, further calls skip it until the next start. A failed delete
    // leaves the flag false, so a later call tries again.
    if (!r.deletedRecording_) r.deletedRecording_ = r.audioRecorder_->deleteRecording();
  });
}

void CL_AudioRecorder::stopAndDeleteAllRecords() { stopAndDeleteRecord(); }

void CL_AudioRecorder::cleanAllBlocks() {
  finishRecordingBlock = nullptr;
  encodeErrorRecordingBlock = nullptr;
  receivedRecordingBlock = nullptr;
}

void CL_AudioRecorder::invalidateRecordTimer() {
  if (_recordTimer) _recordTimer->invalidate();
  _recordTimer.reset();
}

void CL_AudioRecorder::startReceivedRecordingCallBackTimer() {
  invalidateRecordTimer();
  // The timer's closure holds a weak reference: a strong one would form a cycle through
  // _recordTimer and keep the recorder alive as long as the timer repeats.
  std::weak_ptr<CL_AudioRecorder> weak = weak_from_this();
  _recordTimer = platform::RunLoop::main().scheduleTimer(
      std::chrono::milliseconds(fileassistant::kLevelTickMillis), true, [weak] {
        if (auto self = weak.lock()) self->audioRecorderReceivedRecordingCallBack();
      });
}

void CL_AudioRecorder::audioRecorderReceivedRecordingCallBack() {
  if (!receivedRecordingBlock || !audioRecorder_ || !audioRecorder_->isRecording()) return;
  // The meters must be refreshed before the power values are read, or the report would carry old
  // levels. The decibels become linear amplitudes: 0 dB gives 1.0 and -20 dB gives 0.1.
  audioRecorder_->updateMeters();
  const float peak = linearLevel(audioRecorder_->peakPowerForChannel(0));
  const float average = linearLevel(audioRecorder_->averagePowerForChannel(0));
  const auto time = static_cast<float>(audioRecorder_->currentTime());
  // Keep the block alive while it runs, even if it clears itself.
  const ReceivedRecordingBlock block = receivedRecordingBlock;
  block(this, peak, average, time);
}

void CL_AudioRecorder::audioRecorderDidFinishRecordingSuccessfully(platform::AudioRecorder*,
                                                                   bool flag) {
  invalidateRecordTimer();
  // The file is complete now: a conversion that follows it may finish.
  set_record_status(false);
  if (finishRecordingBlock) {
    // The local copy lets the block call cleanAllBlocks or replace itself without destroying the
    // closure that is running.
    const FinishRecordingBlock block = finishRecordingBlock;
    block(this, flag);
  }
}

void CL_AudioRecorder::audioRecorderEncodeErrorDidOccurError(platform::AudioRecorder*,
                                                             const std::string& error) {
  invalidateRecordTimer();
  // A failed clip clears the status too, as a conversion following the file would otherwise go on
  // waiting for more.
  set_record_status(false);
  if (encodeErrorRecordingBlock) {
    const EncodeErrorRecordingBlock block = encodeErrorRecordingBlock;
    block(this, error);
  }
}
