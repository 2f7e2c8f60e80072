// The application's own process against the test servers with their demo
// organisation, as scripts/run.sh starts it: its peak resident memory (the
// kernel's high-water mark of the child, as wait4 reports it) through
// `--once` (goal: at most 25 MB), and through the console's login and each
// of the five tabs of the tab shell (goal: at most 40 MB).
//
//   app_memory_bench [--wait=SECONDS]
//
// --wait is how long the console waits on each tab (default 1 s).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Starts the program with its standard input from `in` (or /dev/null) and
// its output and errors into `out`; 0 when it did not start.
pid_t start(const std::vector<std::string>& args, const fs::path& in, const fs::path& out) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in.empty() ? "/dev/null" : in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return error == 0 ? pid : 0;
}

// The first group of the pattern in the file, waiting up to 10 s for it.
std::optional<std::string> awaitLine(const fs::path& file, const std::regex& pattern, pid_t pid) {
  for (int i = 0; i < 100; ++i) {
    std::smatch m;
    const std::string text = readFile(file);
    if (std::regex_search(text, m, pattern)) return m[1].str();
    if (waitpid(pid, nullptr, WNOHANG) == pid) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return std::nullopt;
}

struct Finished {
  int status = -1;
  long peakKilobytes = 0;
};

// Waits for the child (killing it after 60 s) and takes its peak resident.
// The kernel's figure for a child started this way is at least what this
// program held when it started it (a few megabytes: it links only the C
// and C++ libraries), far below the application's.
Finished finish(pid_t pid) {
  Finished f;
  int status = 0;
  rusage usage{};
  for (int i = 0; i < 600; ++i) {
    const pid_t done = wait4(pid, &status, WNOHANG, &usage);
    if (done == pid) {
      f.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      f.peakKilobytes = usage.ru_maxrss;
      return f;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  kill(pid, SIGKILL);
  wait4(pid, &status, 0, &usage);
  return f;
}

void stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

double megabytes(long kilobytes) { return double(kilobytes) / 1024.0; }

}  // namespace

int main(int argc, char** argv) {
  double wait = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--wait=", 7) == 0) wait = std::atof(argv[i] + 7);
  }
  const fs::path work = fs::temp_directory_path() / ("app_memory_bench_" + std::to_string(::getpid()));
  fs::create_directories(work);
  {
    std::ofstream password(work / "password");
    password << "demo";
  }
  fs::permissions(work / "password", fs::perms::owner_read | fs::perms::owner_write);

  int code = 1;
  pid_t server = start({IMSERVER_EXECUTABLE, "--access-port", "0", "--im-port", "0", "--key-file",
                        (work / "server.key").string(), "--check-passwords", "--quiet"},
                       {}, work / "server.out");
  pid_t portal = start({PORTAL_SERVER_EXECUTABLE, "--port", "0", "--user", "demo", "--password-file",
                        (work / "password").string()},
                       {}, work / "portal.out");
  const auto access = awaitLine(work / "server.out", std::regex("imserver: access port (\\d+),"), server);
  const auto filePort = awaitLine(work / "server.out", std::regex("imserver: file port (\\d+)"), server);
  const auto portalUrl =
      awaitLine(work / "portal.out", std::regex("portal-server listening on (http://127\\.0\\.0\\.1:\\d+)"), portal);
  if (!access || !portalUrl) {
    std::fprintf(stderr, "app_memory_bench: the test servers did not start\n%s%s", readFile(work / "server.out").c_str(),
                 readFile(work / "portal.out").c_str());
  } else {
    auto tormi = [&](const std::string& home, std::vector<std::string> extra) {
      std::vector<std::string> args{TORMI_EXECUTABLE, "--home", (work / home).string(), "--access",
                                    "127.0.0.1:" + *access, "--account", "demo", "--password-file",
                                    (work / "password").string(), "--server-key", (work / "server.key").string(),
                                    "--portal", *portalUrl};
      if (filePort) args.insert(args.end(), {"--file-port", *filePort});
      args.insert(args.end(), extra.begin(), extra.end());
      return args;
    };
    const pid_t once = start(tormi("once", {"--once"}), {}, work / "once.out");
    const Finished onceRun = once ? finish(once) : Finished{};

    std::ostringstream script;
    script << "tap 3\ntype demo\ntap 4\ntype demo\ntap 登录\nwait 3\n";
    for (int tab = 1; tab <= 5; ++tab) script << "tab " << tab << "\nwait " << wait << "\n";
    script << "quit\n";
    {
      std::ofstream file(work / "console.txt");
      file << script.str();
    }
    const pid_t console = start(tormi("console", {"--console"}), work / "console.txt", work / "console.out");
    const Finished consoleRun = console ? finish(console) : Finished{};

    const bool loggedIn = readFile(work / "console.out").find("*{tab 5}") != std::string::npos;
    std::printf("application --once with the demo organisation: peak resident %.1f MB (goal at most 25 MB)%s\n",
                megabytes(onceRun.peakKilobytes), onceRun.status == 0 ? "" : " FAILED");
    std::printf("console after the login through its five tabs: peak resident %.1f MB (goal at most 40 MB)%s\n",
                megabytes(consoleRun.peakKilobytes), consoleRun.status == 0 && loggedIn ? "" : " FAILED");
    if (onceRun.status != 0) std::fprintf(stderr, "--once:\n%s", readFile(work / "once.out").c_str());
    if (consoleRun.status != 0 || !loggedIn) std::fprintf(stderr, "console:\n%s", readFile(work / "console.out").c_str());
    code = onceRun.status == 0 && consoleRun.status == 0 && loggedIn ? 0 : 1;
  }
  stop(server);
  stop(portal);
  std::error_code ec;
  fs::remove_all(work, ec);
  return code;
}
