#include "FileAssistant/audio_play_for_ios6.h"

void AudioPlayForIOS6::animate(bool on) {
  if (!autogif_) return;
  if (on) {
    autogif_->startAnimating();
  } else {
    autogif_->stopAnimating();
  }
}

bool AudioPlayForIOS6::playAudio(const std::string& path) {
  if (!player_) player_ = platform::AudioQueuePlayer::create();
  // Disposing stops the clip that plays; its animation stops with it, so a
  // file that then fails to open leaves nothing animating.
  if (player_->isRunning()) animate(false);
  player_->disposeQueue();
  if (!player_->createQueueForFile(path)) return false;
  if (player_->isRunning() && player_->stop() == 0) animate(false);
  if (player_->start() != 0) return false;
  animate(true);
  return true;
}

bool AudioPlayForIOS6::stopPlayAudio() {
  if (!player_ || !player_->isRunning()) return false;
  if (player_->stop() == 0) animate(false);
  return true;
}
