// When merged group logos are drawn: a group converted while its logo file
// is missing, a group whose members changed, and every group of an
// employee whose avatar changed. The drawing itself is the conversation
// record's (mergedImageOfConv); the file name comes from the path
// sanitiser, whatever the server-given group id holds.
#include <memory>

#include "store/conv/conv_dao.h"
#include "store/conv/orvix_dao.h"
#include "store/records/conversation.h"
#include "store/records/emp.h"
#include "util/background_tasks.h"

using nlohmann::json;

void ConvDAO::startMergedLogoDrawing(const Conversation& conv) {
  if (conv.conv_type.get() != 1) return;
  auto copy = std::make_shared<Conversation>();
  copy->conv_id = conv.conv_id.get();
  copy->conv_title = conv.conv_title.get();
  copy->conv_type = 1;
  // The drawing thread gets members of its own: the list row keeps the
  // conversation's, whose head pictures the main thread assigns meanwhile.
  auto members = std::make_shared<store::MemberList>();
  if (conv.groupLogoEmpArray) {
    for (const auto& emp : *conv.groupLogoEmpArray) members->push_back(emp ? std::make_shared<Emp>(*emp) : nullptr);
  } else {
    *members = getGroupLogoEmpArrayBy(conv.conv_id.get());
  }
  copy->groupLogoEmpArray = std::move(members);
  util::BackgroundTasks::shared().run("create merge logo", [copy] { Conversation::mergedImageOfConv(*copy); });
}

void ConvDAO::asynCreateMergedLogoWithConvIdAndConvTitle(const std::string& conv_id, const std::string& conv_title) {
  auto db = OrvixDAO::getDatabase();
  util::BackgroundTasks::shared().run("create merged logo asyn", [db, conv_id, conv_title] {
    Conversation conv;
    conv.conv_id = conv_id;
    conv.conv_title = conv_title;
    conv.conv_type = 1;
    conv.groupLogoEmpArray = std::make_shared<store::MemberList>(db->getGroupLogoEmpArrayBy(conv_id));
    Conversation::mergedImageOfConv(conv);
  });
}

void ConvDAO::processWhenLogoChangeWithEmpId(const std::string& emp_id) {
  json rows = querySql({"select a.conv_id, b.conv_title from conv_emp a, conversation b where a.emp_id = ? and "
                        "a.is_valid = 0 and a.conv_id = b.conv_id and b.conv_type = ?",
                        {emp_id, 1}});
  for (const json& row : rows) {
    auto text = [&](const char* key) {
      auto it = row.find(key);
      return it != row.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    asynCreateMergedLogoWithConvIdAndConvTitle(text("conv_id"), text("conv_title"));
  }
}
