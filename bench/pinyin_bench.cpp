// Pinyin of 100,000 generated Chinese names, against a plain GB 18030
// conversion of the same names (the first step of the pinyin conversion).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "util/ChineseToPinyin.h"
#include "util/gb18030.h"

namespace {

// Times three conversions over one shared list of names, twice: first as registered Google
// Benchmark cases, then in main with a plain steady-clock loop. The printed rates and ratios come
// from main's own rounds, not from the benchmark results. The list is built on first use and then
// reused, so the conversions see the same input.
constexpr size_t kNames = 100000;

// Built once and kept until the program ends, so callers may hold the reference. The benchmarks
// call this before their loops, which keeps the building out of their times.
const std::vector<std::string>& names() {
  static const std::vector<std::string> list = [] {
    const std::vector<std::string> surnames = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴",
                                               "周", "徐", "孙", "马", "朱", "胡", "郭", "何", "高",
                                               "林", "罗", "郑", "梁", "谢", "宋", "唐", "欧阳", "司马"};
    const std::vector<std::string> given = {
        "伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋", "勇", "艳", "杰", "娟", "涛",
        "明", "超", "秀", "霞", "平", "刚", "桂", "英", "华", "玉", "兰", "文", "辉", "建", "国",
        "红", "鑫", "宇", "浩", "晨", "欣", "怡", "嘉", "琪", "萱", "睿", "泽", "翔", "鹏", "婷",
        "亍", "齄", "長", "Tom", "A"};
    // A fixed seed with plain remainders gives the same names on each run; the standard sets
    // mt19937's sequence, but not that of its distributions. Changing either table changes the
    // names, so results before and after no longer compare.
    std::mt19937 rng(20260101);
    std::vector<std::string> out;
    out.reserve(kNames);
    for (size_t i = 0; i < kNames; ++i) {
      std::string name = surnames[rng() % surnames.size()];
      // One or two given parts: a draw of 6 gives 1 + 0, a draw of 7 gives 1 + 1.
      const int parts = 1 + static_cast<int>(rng() % 2);
      for (int p = 0; p < parts; ++p) name += given[rng() % given.size()];
      out.push_back(std::move(name));
    }
    return out;
  }();
  return list;
}

void BM_PinyinOfNames(benchmark::State& state) {
  const auto& list = names();
  for (auto _ : state) {
    for (const auto& n : list) benchmark::DoNotOptimize(util::pinyinForms(n));
  }
  // The count covers all iterations and kIsRate divides it by the measured time: 10 iterations
  // taking 2 s give 500,000 names per second.
  state.counters["names_per_second"] =
      benchmark::Counter(static_cast<double>(list.size() * state.iterations()),
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PinyinOfNames)->Unit(benchmark::kMillisecond);

void BM_PinyinDictionaryOfNames(benchmark::State& state) {
  const auto& list = names();
  for (auto _ : state) {
    for (const auto& n : list) benchmark::DoNotOptimize(ChineseToPinyin::getPinyinFromString(n));
  }
  state.counters["names_per_second"] =
      benchmark::Counter(static_cast<double>(list.size() * state.iterations()),
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PinyinDictionaryOfNames)->Unit(benchmark::kMillisecond);

void BM_Gb18030OfNames(benchmark::State& state) {
  const auto& list = names();
  for (auto _ : state) {
    for (const auto& n : list) benchmark::DoNotOptimize(util::toGb18030(n));
  }
  state.counters["names_per_second"] =
      benchmark::Counter(static_cast<double>(list.size() * state.iterations()),
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Gb18030OfNames)->Unit(benchmark::kMillisecond);

// Best of a few rounds over all names, in seconds.
template <typename Fn>
double bestRound(Fn fn) {
  double best = 1e9;
  for (int round = 0; round < 5; ++round) {
    const auto start = std::chrono::steady_clock::now();
    // If a benchmark filter left the list unbuilt, the first round also pays for building it;
    // taking the minimum drops that round.
    for (const auto& n : names()) fn(n);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize has already removed the flags it knows, so a leftover argument ends the run before
  // anything is timed.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  const double pinyin = bestRound([](const std::string& n) { benchmark::DoNotOptimize(util::pinyinForms(n)); });
  const double dict = bestRound(
      [](const std::string& n) { benchmark::DoNotOptimize(ChineseToPinyin::getPinyinFromString(n)); });
  const double gb = bestRound([](const std::string& n) { benchmark::DoNotOptimize(util::toGb18030(n)); });
  const double count = static_cast<double>(names().size());
  std::printf("\n%zu names\n", names().size());
  std::printf("pinyin (three forms)        %12.0f names/s\n", count / pinyin);
  std::printf("getPinyinFromString (json)  %12.0f names/s\n", count / dict);
  std::printf("plain GB 18030 conversion   %12.0f names/s\n", count / gb);
  // These divide times, not rates, so above 1 means slower than GB 18030: 0.10 s against 0.04 s
  // prints 2.50.
  std::printf("ratio pinyin / GB 18030 time: %.2f (json form %.2f)\n", pinyin / gb, dict / gb);
  return 0;
}
