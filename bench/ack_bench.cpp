// The application's main job against the test IM server: the time from a
// live message's arrival at the client to the server's receipt of its
// receive acknowledgement (command 64), p50 and p95, in the first session
// and again after the server has broken the link and the client has come
// back by itself, several times in one process (resets and closes in
// turn). Goal: the later sessions' p95 at most 1.2 times the first's, and
// at most 50 ms.
//
//   ack_bench [--messages=N] [--burst=N] [--reconnects=N] [--console] [--silent]
//
// The messages come `burst` at a time, as a busy conversation sends them.
// --console runs the application's console instead, logged in on its
// portal form as a person does (the portal server's executable answers
// that login), with the chats tab in front. --silent breaks each link by
// letting it go silent instead (the client's check-time probe gives it up,
// 30 to 75 s later).
//
// The client is the real executable, started as scripts/run.sh starts it.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_options.h"
#include "imserver/message_codec.h"
#include "imserver/server_pair.h"

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr uint32_t kMe = 1001;      // the demo user
constexpr uint32_t kSender = 1002;  // one of the demo people

std::string readFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

size_t countOf(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Waits until the client's output holds `what` `n` times.
bool waitForOutput(const fs::path& out, const std::string& what, size_t n, std::chrono::seconds limit) {
  const auto until = Clock::now() + limit;
  while (Clock::now() < until) {
    if (countOf(readFile(out), what) >= n) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// Starts the program with its standard input from `in` and its output and
// errors into `out`; 0 when it did not start.
pid_t spawn(std::vector<std::string> args, const fs::path& in, const fs::path& out) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return error == 0 ? pid : 0;
}

struct Figures {
  double p50 = 0;
  double p95 = 0;
};

Figures percentiles(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<size_t>(q * (ms.size() - 1) + 0.5))]; };
  return {at(0.50), at(0.95)};
}

imserver::MsgNotice liveMessage(uint64_t id) {
  imserver::MsgNotice n;
  n.senderId = kSender;
  n.receiverId = kMe;
  n.msgId = id;
  n.time = static_cast<uint32_t>(std::time(nullptr));
  n.content = imserver::textContent("live " + std::to_string(id));
  return n;
}

// Pushes `count` messages, `burst` at a time back to back, the next burst
// once the last one is acknowledged, and times each message's
// acknowledgement from its own push.
Figures measure(imserver::ImServer& im, int count, int burst, uint64_t& nextId) {
  std::vector<double> ms;
  while (static_cast<int>(ms.size()) < count) {
    const int n = std::min(burst, count - static_cast<int>(ms.size()));
    const size_t before = im.requests().count(64);
    std::map<uint64_t, Clock::time_point> pushed;
    for (int i = 0; i < n; ++i) {
      const uint64_t id = nextId++;
      pushed[id] = Clock::now();
      if (im.pushMessageTo(kMe, liveMessage(id)) == 0) {
        std::fprintf(stderr, "ack_bench: the push found no session\n");
        std::exit(1);
      }
    }
    if (!im.requests().waitFor(64, std::chrono::seconds(30), before + n)) {
      std::fprintf(stderr, "ack_bench: not every acknowledgement within 30 s\n");
      std::exit(1);
    }
    for (const auto& ack : im.requests().withCommand(64)) {
      auto it = pushed.find(ack.fields.value("msgId", uint64_t{0}));
      if (it == pushed.end()) continue;
      ms.push_back(std::chrono::duration<double, std::milli>(ack.at - it->second).count());
      pushed.erase(it);
    }
    // A short gap, as between the messages of a conversation.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return percentiles(std::move(ms));
}

}  // namespace

int main(int argc, char** argv) {
  int messages = 100;
  int reconnects = 10;
  int burst = 5;
  bool console = false;
  bool silent = false;
  bench::readIntOptions(argc, argv, {{"--messages=", &messages, 2}, {"--reconnects=", &reconnects, 1}, {"--burst=", &burst, 1}});
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--console") == 0) console = true;
    if (std::strcmp(argv[i], "--silent") == 0) silent = true;
  }
  const fs::path dir = fs::temp_directory_path() / ("ack_bench." + std::to_string(getpid()));
  fs::create_directories(dir);
  { std::ofstream(dir / "pw") << "demo"; }
  fs::permissions(dir / "pw", fs::perms::owner_read | fs::perms::owner_write);

  imserver::ServerPair servers;
  if (!servers.start()) return std::fprintf(stderr, "ack_bench: the server did not start\n"), 1;
  servers.im().setCheckPasswords(true);
  servers.im().writePublicKeyFile(dir / "server.key");

  pid_t portal = 0;
  std::string portalUrl;
  if (console) {
    const fs::path portalOut = dir / "portal.out";
    portal = spawn({PORTAL_SERVER_EXECUTABLE, "--port", "0", "--user", "demo", "--password-file",
                    (dir / "pw").string()},
                   "/dev/null", portalOut);
    const std::string prefix = "portal-server listening on ";
    if (!waitForOutput(portalOut, prefix, 1, std::chrono::seconds(20))) {
      std::fprintf(stderr, "ack_bench: the portal server did not start\n");
      return 1;
    }
    const std::string text = readFile(portalOut);
    const size_t at = text.find(prefix) + prefix.size();
    portalUrl = text.substr(at, text.find('\n', at) - at);
    // The login form, then the chats tab for as long as the run lasts.
    std::ofstream script(dir / "console.txt");
    script << "tap 3\ntype demo\ntap 4\ntype demo\ntap 登录\nwait 3\ntab 1\n";
    for (int minute = 0; minute < 60; ++minute) script << "wait 60\n";
  }
  const fs::path out = dir / "tormi.out";
  std::vector<std::string> args = {TORMI_EXECUTABLE, "--home", (dir / "home").string(), "--access",
                                   "127.0.0.1:" + std::to_string(servers.access().port()), "--account", "demo",
                                   "--password-file", (dir / "pw").string(), "--server-key",
                                   (dir / "server.key").string(), "--file-port",
                                   std::to_string(servers.files().port())};
  if (console) args.insert(args.end(), {"--console", "--portal", portalUrl});
  const pid_t pid = spawn(args, console ? dir / "console.txt" : fs::path("/dev/null"), out);
  if (pid == 0) return 1;

  int status = 0;
  uint64_t nextId = 9300000000001ULL;
  // Logged in once the offline messages' acknowledgements have stopped.
  auto ready = [&] {
    if (!console) return waitForOutput(out, "offline messages stored", 1, std::chrono::seconds(60));
    const auto until = Clock::now() + std::chrono::seconds(60);
    size_t acks = SIZE_MAX;
    while (Clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::seconds(2));
      const size_t now = servers.im().requests().count(64);
      if (servers.im().loggedInUser() && now == acks) return true;
      acks = servers.im().loggedInUser() ? now : SIZE_MAX;
    }
    return false;
  };
  // The console reports no link events: the server's own count of logins
  // tells a reconnection.
  auto reconnected = [&](int r) {
    if (!console) return waitForOutput(out, "the link is back", static_cast<size_t>(r), std::chrono::seconds(120));
    const auto until = Clock::now() + std::chrono::seconds(120);
    while (Clock::now() < until) {
      if (servers.im().requests().count(21) >= static_cast<size_t>(r) + 1 && servers.im().loggedInUser()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  };
  if (!ready()) {
    std::fprintf(stderr, "ack_bench: the client did not log in:\n%s\n", readFile(out).c_str());
    status = 1;
  } else {
    const Figures first = measure(servers.im(), messages, burst, nextId);
    for (int r = 1; r <= reconnects && status == 0; ++r) {
      if (silent) servers.im().silenceNewest();
      else if (r % 2 == 1) servers.im().resetNewest();
      else servers.im().disconnect();
      if (!reconnected(r)) {
        std::fprintf(stderr, "ack_bench: no reconnection %d:\n%s\n", r, readFile(out).c_str());
        status = 1;
        break;
      }
      // The new session's offline phase (nothing waits) ends first.
      std::this_thread::sleep_for(std::chrono::milliseconds(console ? 2000 : 500));
    }
    if (status == 0) {
      const Figures later = measure(servers.im(), messages, burst, nextId);
      std::printf("acknowledgement of a live message, first session: p50 %.2f ms, p95 %.2f ms (%d messages, %d at a time)\n",
                  first.p50, first.p95, messages, burst);
      std::printf("acknowledgement of a live message, after %d reconnects: p50 %.2f ms, p95 %.2f ms\n", reconnects,
                  later.p50, later.p95);
      std::printf("acknowledgement p95, later / first: %.2f (goal: at most 1.2, and at most 50 ms)\n",
                  later.p95 / std::max(first.p95, 0.001));
    }
  }
  kill(pid, SIGINT);
  int child = 0;
  waitpid(pid, &child, 0);
  if (portal) {
    kill(portal, SIGTERM);
    waitpid(portal, nullptr, 0);
  }
  if (status == 0 && !(WIFEXITED(child) && WEXITSTATUS(child) == 0)) {
    std::fprintf(stderr, "ack_bench: the client ended with %d:\n%s\n", child, readFile(out).c_str());
    status = 1;
  }
  std::error_code ec;
  if (status == 0) fs::remove_all(dir, ec);
  else std::fprintf(stderr, "ack_bench: the client's home and trace are kept in %s\n", dir.c_str());
  return status;
}
