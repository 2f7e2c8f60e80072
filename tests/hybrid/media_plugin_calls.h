// A page that makes plug-in calls and keeps every answer in `answers`: an
// array buffer as {"bytes": its length, "png": whether it starts as a PNG}.
#pragma once

#include <memory>
#include <string>

#include "hybrid_fixture.h"

namespace hybridtest {

inline std::string answeringPage(const std::string& calls) {
  return "<html><head><title>media</title></head><body><script>var answers = [];\n"
         "function keep(status) { return function (m) {\n"
         "  if (m instanceof ArrayBuffer) { var v = new Uint8Array(m);\n"
         "    m = {bytes: m.byteLength, png: v[1] == 80 && v[2] == 78 && v[3] == 71}; }\n"
         "  answers.push([status, m]); }; }\n"
         "function call(name, action, args) { hybrid.exec(name, action, args, keep(1), keep(9)); }\n" +
         calls + "\n</script></body></html>";
}

class MediaCalls : public HybridFixture {
 protected:
  std::shared_ptr<HybridRootViewController> openCalls(const std::string& calls) {
    static int n = 0;
    const std::string path = "/t/media" + std::to_string(++n) + ".html";
    server_.setFile(path, answeringPage(calls));
    auto p = open(page(path));
    platform::RunLoop::main().runUntilIdle();
    return p;
  }
  nlohmann::json answers(HybridRootViewController& p) {
    platform::RunLoop::main().runUntilIdle();
    return nlohmann::json::parse(eval(p, "JSON.stringify(answers)"), nullptr, false);
  }
  void js(HybridRootViewController& p, const std::string& script) {
    eval(p, script);
    platform::RunLoop::main().runUntilIdle();
  }
};

}  // namespace hybridtest
