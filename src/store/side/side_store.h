// What every side store shares: the conversation operations (the installed
// ones, else its own SqlConvOps), single statements, and inserts that take
// their new id inside the same statement.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "store/orvix.h"
#include "store/side/conv_ops.h"

namespace store {

class SideStore : public Orvix {
 public:
  SideStore();
  ~SideStore() override = default;

 protected:
  // The signed-in user's IM file folder (its id through the path
  // sanitiser).
  static std::filesystem::path userFilesFolder();
  // The installed conversation operations, else this store's own.
  std::shared_ptr<ConvOps> convOps();
  // One statement; YES when it ran to its end.
  bool run(const SqlStatement& sql) { return operateSqlDatabaseToResult(sql, _handle, nullptr); }
  // The integer in the first column of the first row, fallback when none.
  int32_t queryInt(const SqlStatement& sql, int32_t fallback = 0);
  // Inserts one row whose id column takes one more than the largest id of
  // the table (1 for an empty table), computed by the insert itself, so no
  // other writer can take the same id. Answers the id, or -1 when the row
  // was not stored.
  int64_t insertWithNextId(const std::string& table, const std::string& id_column,
                           const std::vector<std::string>& columns, const std::vector<nlohmann::json>& values);

 private:
  std::shared_ptr<SqlConvOps> own_ops_;
};

}  // namespace store
