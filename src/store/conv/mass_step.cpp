// The mass-message store's instance, its prepared-statement pattern and
// the small readers the other mass files share.
#include <mutex>

#include "store/conv/mass_dao.h"
#include "store/conv/statement_step.h"
#include "store/conv/orvix_dao.h"
#include "store/records/record_fields.h"

using nlohmann::json;

std::shared_ptr<MassDAO> MassDAO::getDatabase() {
  static std::shared_ptr<MassDAO> shared = [] {
    auto dao = std::make_shared<MassDAO>();
    Orvix::registerConnectionBorrower("MassDAO", dao);
    return dao;
  }();
  // A database opened before the first call is borrowed now.
  if (!shared->getDbHandle()) {
    if (sqlite3* open = OrvixDAO::getDatabase()->getDbHandle()) shared->setDbHandle(open);
  }
  return shared;
}

MassDAO::StepResult MassDAO::step(const char* operation, const SqlStatement& sql) {
  return store::stepStatement(_handle, add_mutex, operation, sql);
}

int32_t MassDAO::countOf(const SqlStatement& sql) {
  json rows = querySql(sql);
  if (rows.empty() || !rows[0].is_object() || rows[0].empty()) return 0;
  return store::rowInt(rows[0], rows[0].begin().key().c_str());
}

store::MassRecordList MassDAO::recordsOf(const SqlStatement& sql) {
  store::MassRecordList list;
  for (const json& row : querySql(sql)) {
    auto record = std::make_shared<ConvRecord>();
    putDataToConvRecord(row, *record);
    list.push_back(record);
  }
  return list;
}
