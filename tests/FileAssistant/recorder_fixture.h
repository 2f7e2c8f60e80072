// A home folder, a manual clock, an audio session that allows recording and
// a captured console, for the tests of recording and playback.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FileAssistant/record_status.h"
#include "platform/audio_session.h"
#include "platform/audio_source.h"
#include "platform/clock.h"
#include "platform/console_log.h"
#include "platform/paths.h"
#include "platform/run_loop.h"
#include "support/test_support.h"

namespace voicetest {

// Gives an audio test a known start: a temporary home folder, an active play-and-record session,
// no microphone source, a cleared record status and a console sink that stores the lines it
// receives. A test moves the main loop on with runFor and looks for an exact line with logged.
// TearDown first runs the loop for another second, then resets the shared state.
class AudioFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Paths::setHomeFolder(home_.path());
    platform::AudioSession::sharedInstance().reset();
    platform::AudioSession::sharedInstance().setCategory(
        platform::AudioSession::kCategoryPlayAndRecord);
    platform::AudioSession::sharedInstance().setActive(true);
    platform::Microphone::setSource(nullptr);
    platform::Console::setSink([this](const std::string& line) { console_.push_back(line); });
    set_record_status(false);
  }
  void TearDown() override {
    platform::RunLoop::main().runFor(std::chrono::seconds(1));
    // The sink captures this, so it has to be removed before console_ is destroyed.
    platform::Console::setSink({});
    platform::Microphone::setSource(nullptr);
    platform::AudioSession::sharedInstance().reset();
    set_record_status(false);
  }

  void runFor(int millis) { platform::RunLoop::main().runFor(std::chrono::milliseconds(millis)); }
  bool logged(const std::string& line) const {
    return std::find(console_.begin(), console_.end(), line) != console_.end();
  }

  platform::ScopedManualClock clock_;
  testsupport::TempDir home_;
  std::vector<std::string> console_;
};

}  // namespace voicetest
