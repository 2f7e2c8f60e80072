// Plays voice clips (WAV files) through the audio-queue player; the chat
// screens keep one for their lifetime and listen for "playbackQueueStopped"
// to learn that a clip ended.
#pragma once

#include <memory>
#include <string>

#include "platform/audio_player.h"
#include "platform/ui/image_view.h"

class AudioPlayForIOS6 {
 public:
  AudioPlayForIOS6() = default;
  AudioPlayForIOS6(const AudioPlayForIOS6&) = delete;
  AudioPlayForIOS6& operator=(const AudioPlayForIOS6&) = delete;

  // Created by the first playback, then reused for every clip.
  const std::shared_ptr<platform::AudioQueuePlayer>& player() const { return player_; }
  // Animates while a clip plays (optional).
  const std::shared_ptr<platform::ui::ImageView>& autogif() const { return autogif_; }
  void setAutogif(std::shared_ptr<platform::ui::ImageView> view) { autogif_ = std::move(view); }

  // Stops whatever plays and plays the file from its beginning; whether it
  // started. A file that cannot be played leaves nothing playing.
  bool playAudio(const std::string& path);
  // Answers whether a clip was playing (and stops it).
  bool stopPlayAudio();

 private:
  void animate(bool on);

  std::shared_ptr<platform::AudioQueuePlayer> player_;
  std::shared_ptr<platform::ui::ImageView> autogif_;
};
