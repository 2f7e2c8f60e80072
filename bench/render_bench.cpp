// Display properties and row heights of 10,000 mixed message records,
// against the same texts through the plain text measurer, in one run.
// Prints the ratio (rendering / plain measuring); the target is at most 2.5.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Conv/render/talk_session_util.h"
#include "platform/ui/text_measurer.h"
#include "store/records/conv_record.h"

namespace {

constexpr size_t kRecords = 10000;

// Everything in memory but the file checks, which look in an empty folder.
class BenchServices : public conv::RenderServices {
 public:
  BenchServices() {
    folder_ = std::filesystem::temp_directory_path() / "render_bench_receive";
    std::filesystem::create_directories(folder_);
  }
  std::string receiveFolder() const override { return folder_.string(); }
  std::string receiveTempFolder() const override { return folder_.string(); }
  double chatFontSize() const override { return 16; }
  std::string displayTime(const std::string& t) const override { return t; }
  std::optional<int32_t> storedDownloadState(const std::string&) const override { return 0; }
  void storeDownloadState(const std::string& id, int32_t state) override { states_[id] = state; }
  platform::ui::ImagePtr bundleImage(const std::string&) const override { return picture_; }
  platform::ui::ImagePtr fileTypeIcon(const std::string&) const override { return picture_; }

 private:
  std::filesystem::path folder_;
  std::map<std::string, int32_t> states_;
  platform::ui::ImagePtr picture_ =
      platform::ui::Image::filled(platform::ui::Color::gray(), platform::ui::Size{80, 60});
};

const std::vector<std::shared_ptr<ConvRecord>>& records() {
  static const std::vector<std::shared_ptr<ConvRecord>> list = [] {
    const std::vector<std::string> texts = {
        "好的，明天上午十点在三楼会议室见",
        "Please check the report before Friday, thanks!",
        "收到[/wx][/ok]",
        "[/han]哈哈哈[/tx]，这个太好笑了[/ok][/ok]",
        "资料在 http://intranet.example.com/docs/q3 里",
        "有事打我电话 13800138000",
        "The quick brown fox jumps over the lazy dog. 一只敏捷的狐狸跳过了懒狗。",
        "嗯",
        "第一行\n第二行\n第三行",
    };
    std::mt19937 rng(20261216);
    std::vector<std::shared_ptr<ConvRecord>> out;
    for (size_t i = 0; i < kRecords; ++i) {
      auto r = std::make_shared<ConvRecord>();
      r->msgId = static_cast<int32_t>(i);
      r->msg_flag = static_cast<int32_t>(rng() % 2);
      r->msg_time = "1700000000";
      r->isTimeDisplay = rng() % 4 == 0;
      r->recordType = 0;
      r->receiptMsgFlag = rng() % 10 == 0 ? 1 : 0;
      r->receiptTips = "3人未读";
      const unsigned kind = rng() % 20;
      // Mostly text, as in a real conversation.
      if (kind < 14) {
        r->msg_type = 0;
        r->msg_body = texts[rng() % texts.size()];
      } else if (kind < 16) {
        r->msg_type = 2;
        r->msg_body = "V" + std::to_string(i);
        r->file_name = r->msg_body.get() + ".amr";
        r->file_size = std::to_string(rng() % 60);
      } else if (kind < 17) {
        r->msg_type = 1;
        r->msg_body = "P" + std::to_string(i);
      } else if (kind < 18) {
        r->msg_type = 4;
        r->msg_body = "F" + std::to_string(i) + "_1";
        r->file_name = "plan.docx";
        r->file_size = "123456";
      } else if (kind < 19) {
        r->msg_type = 7;
        r->msg_body = "L" + std::to_string(i);
        r->file_name = texts[rng() % texts.size()];
      } else {
        r->msg_type = 8;
        r->msg_body = "张三邀请李四加入了群聊";
      }
      out.push_back(std::move(r));
    }
    return out;
  }();
  return list;
}

// The text a plain list would measure for each record.
const std::vector<std::string>& plainTexts() {
  static const std::vector<std::string> list = [] {
    std::vector<std::string> out;
    for (const auto& r : records()) {
      out.push_back(r->msg_type.get() == 7 ? r->file_name.get() : r->msg_body.get());
    }
    return out;
  }();
  return list;
}

// kind -1: every record; else only the records of that msg_type.
// A pass is open around the records, as around a page the chat screen loads.
void renderKind(int kind) {
  conv::talkSessionUtil::FileCheckPass pass;
  for (const auto& r : records()) {
    if (kind >= 0 && r->msg_type.get() != kind) continue;
    conv::talkSessionUtil::setPropertyOfConvRecord(*r);
    benchmark::DoNotOptimize(conv::talkSessionUtil::getMsgBodyHeight(*r));
  }
}

void measureKind(int kind) {
  const auto& measurer = platform::ui::TextMeasurer::current();
  const auto font = platform::ui::Font::systemFont(16);
  const auto& texts = plainTexts();
  for (size_t i = 0; i < texts.size(); ++i) {
    if (kind >= 0 && records()[i]->msg_type.get() != kind) continue;
    benchmark::DoNotOptimize(measurer.boundingSize(texts[i], font, platform::ui::Size{200, 0}));
  }
}

void renderAll() { renderKind(-1); }
void measureAll() { measureKind(-1); }

void BM_RenderRecords(benchmark::State& state) {
  for (auto _ : state) renderAll();
}
BENCHMARK(BM_RenderRecords)->Unit(benchmark::kMillisecond);

void BM_PlainMeasure(benchmark::State& state) {
  for (auto _ : state) measureAll();
}
BENCHMARK(BM_PlainMeasure)->Unit(benchmark::kMillisecond);

// The best of 15 rounds of each, taken in turns, so that a load that comes
// and goes on the machine weighs on both sides alike.
template <typename Render, typename Plain>
std::pair<double, double> bestRounds(Render render, Plain plain) {
  auto timed = [](auto& fn) {
    const auto start = std::chrono::steady_clock::now();
    fn();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return took.count();
  };
  double bestRender = 1e9;
  double bestPlain = 1e9;
  for (int round = 0; round < 15; ++round) {
    bestRender = std::min(bestRender, timed(render));
    bestPlain = std::min(bestPlain, timed(plain));
  }
  return {bestRender, bestPlain};
}

}  // namespace

int main(int argc, char** argv) {
  conv::setRenderServices(std::make_shared<BenchServices>());
  records();
  plainTexts();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  const auto [render, plain] = bestRounds(renderAll, measureAll);
  std::printf("\n%zu records\n", records().size());
  std::printf("properties and height   %10.2f ms\n", render * 1000);
  std::printf("plain text measuring    %10.2f ms\n", plain * 1000);
  std::printf("ratio rendering / plain measuring: %.2f (target at most 2.50)\n", render / plain);
  // Where the time goes: each kind against plain measuring of its texts.
  for (const auto& entry : std::vector<std::pair<int, const char*>>{
           {0, "text"}, {1, "picture"}, {2, "voice"}, {4, "file"}, {7, "long"}, {8, "notice"}}) {
    // A plain variable: clang 14 cannot capture a structured binding.
    const int kind = entry.first;
    const char* label = entry.second;
    const auto [r, p] = bestRounds([kind] { renderKind(kind); }, [kind] { measureKind(kind); });
    std::printf("  %-8s %8.2f ms against %6.2f ms\n", label, r * 1000, p * 1000);
  }
  conv::setRenderServices(nullptr);
  return 0;
}
