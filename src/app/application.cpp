#include "app/application.h"

#include <pthread.h>
#include <signal.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <iostream>
#include <mutex>
#include <thread>

#include "app/console.h"
#include "app/console_chats.h"
#include "app/console_contacts.h"
#include "app/console_app_events.h"
#include "app/console_links.h"
#include "app/console_settings.h"
#include "app/im_once.h"
#include "app/im_online.h"
#include "app/portal_start.h"
#include "app/start_screen.h"
#include "app/start_services.h"
#include "platform/bundle.h"
#include "platform/debug_log.h"
#include "platform/deployment_settings.h"
#include "platform/paths.h"
#include "platform/private_files.h"
#include "platform/run_loop.h"
#include "render/screen_picture.h"
#include "util/LanUtil.h"
#include "util/ui/UIAdapterUtil.h"

namespace app {

namespace {

// Ctrl-C and SIGTERM are taken by one thread that stops the main loop and
// whatever else waits (the console's input); no signal handler runs, so
// nothing here needs to be async-signal-safe. Later Ctrl-Cs are taken and
// dropped until the application has ended.
class SignalWatcher {
 public:
  SignalWatcher() {
    sigemptyset(&set_);
    sigaddset(&set_, SIGINT);
    sigaddset(&set_, SIGTERM);
    sigaddset(&set_, SIGUSR1);  // our own wake-up at shutdown
    pthread_sigmask(SIG_BLOCK, &set_, nullptr);
    thread_ = std::thread([this] {
      bool stopping = false;
      for (;;) {
        int sig = 0;
        if (sigwait(&set_, &sig) != 0 || sig == SIGUSR1) break;
        if (stopping) continue;
        stopping = true;
        std::fprintf(stderr, "tormi: stopping\n");
        platform::RunLoop::main().stop();
        std::lock_guard<std::mutex> lock(mutex_);
        stopped_ = true;
        if (on_stop_) on_stop_();
      }
    });
  }
  // Also run at the first Ctrl-C (on the watcher's thread); nullptr clears.
  // A Ctrl-C that came before (during the start-up) runs it at once, so it
  // is never lost.
  void setOnStop(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(mutex_);
    on_stop_ = std::move(fn);
    if (stopped_ && on_stop_) on_stop_();
  }
  ~SignalWatcher() {
    pthread_kill(thread_.native_handle(), SIGUSR1);
    thread_.join();
    pthread_sigmask(SIG_UNBLOCK, &set_, nullptr);
  }

 private:
  sigset_t set_;
  std::mutex mutex_;
  bool stopped_ = false;  // the first Ctrl-C came
  std::function<void()> on_stop_;
  std::thread thread_;
};

}  // namespace

int runApplication(const Options& options) {
  // Signals are taken from here on, so a Ctrl-C during start-up also ends
  // the application cleanly.
  SignalWatcher signals;
  // Trace lines go back on, to standard error, when the run ends.
  struct TraceDestination {
    ~TraceDestination() {
      platform::DebugLog::toStandardError();
      platform::DebugLog::setEnabled(true);
    }
  } trace_destination;
  if (options.verbose) platform::DebugLog::toStandardOutput();
  if (!options.resources.empty()) platform::Bundle::main().setResourcePath(options.resources);
  if (!options.settings.empty()) {
    std::string error;
    auto settings = platform::DeploymentSettings::load(options.settings, &error);
    if (!settings) {
      std::fprintf(stderr, "tormi: %s\n", error.c_str());
      return 2;
    }
    platform::DeploymentSettings::setCurrent(std::move(*settings));
  } else {
    auto file = platform::Bundle::main().pathForResource("deployment", "json");
    if (!file.empty()) {
      std::string error;
      auto settings = platform::DeploymentSettings::load(file, &error);
      if (!settings) {
        std::fprintf(stderr, "tormi: %s\n", error.c_str());
        return 2;
      }
      platform::DeploymentSettings::setCurrent(std::move(*settings));
    }
  }
  if (!options.home.empty()) platform::Paths::setHomeFolder(options.home);
  std::error_code ec;
  auto documents = platform::Paths::documentsFolder();
  if (!std::filesystem::is_directory(documents, ec)) {
    std::fprintf(stderr, "tormi: cannot create the home folder %s\n",
                 platform::Paths::homeFolder().c_str());
    return 2;
  }
  // A home folder made by an earlier version may still be open to others.
  platform::tightenPrivateTree(platform::Paths::homeFolder());
  // The servers the command line names stand in the settings, so that the
  // session and the report below use them.
  if (!options.once || options.console) applyPortalSettings(options);
  std::printf("tormi: home %s\n", platform::Paths::homeFolder().c_str());
  // A --once session reports the servers it really uses; the settings'
  // default IM server would only stand beside them.
  if (!(options.once && !options.account.empty())) {
    std::printf("tormi: %s\n", platform::DeploymentSettings::current().describe().c_str());
  }
  // A deployment where nobody reads the trace lines turns them off: no line
  // is formatted or written, and a frame sent costs one test for it.
  const bool traceLines = platform::DeploymentSettings::current().traceLines;
  platform::DebugLog::setEnabled(traceLines);
  if (!traceLines) {
    std::printf("tormi: trace lines are off\n");
  } else if (!options.verbose) {
    // The terminal holds the screens or the report: trace lines go to a
    // file of the home (--verbose shows them instead).
    const auto trace = platform::Paths::logsFolder() / "trace.log";
    if (platform::DebugLog::toFile(trace)) std::printf("tormi: trace lines go to %s\n", trace.c_str());
  }
  std::fflush(stdout);

  installStartServices();
  auto& loop = platform::RunLoop::main();
  if (options.console) {
    // Text is measured with the font the screen pictures draw with, so a
    // picture shows each text on the lines the screen laid it out on.
    render::installPangoTextMeasurer();
    render::installViewImageRenderer();
    // The IM's language and bar looks, as its launch sets them up.
    LanUtil::initUserLanguage();
    UIAdapterUtil::customNavigationBar();
    if (!options.portal.empty()) installPortal(options);
    if (!hasConsoleRootFactory()) setConsoleRootFactory(makeStartScreen);
    installContactsCommand();
    installLinkCommand();
    installAppEventCommands();
    installChatsCommand();
    installSettingsCommands();
    FdLineReader input(STDIN_FILENO);
    signals.setOnStop([&input] { input.stop(); });
    // A terminal shows what the person types; a pipe or a file does not.
    int status = runConsole(input, std::cout, !isatty(STDIN_FILENO));
    signals.setOnStop(nullptr);
    closePortal(std::cout);
    return status;
  }
  if (options.once) {
    loop.runUntilIdle();
    // With an account the run is one IM session; without, start-up only.
    if (!options.account.empty()) {
      std::atomic<bool> stop{false};
      signals.setOnStop([&stop] { stop = true; });
      const int status = runImOnce(options, std::cout, &stop);
      signals.setOnStop(nullptr);
      return status;
    }
    return 0;
  }
  // The main job: online until Ctrl-C.
  std::atomic<bool> stop{false};
  signals.setOnStop([&stop] { stop = true; });
  const int status = runImOnline(options, std::cout, stop);
  signals.setOnStop(nullptr);
  return status;
}

}  // namespace app
