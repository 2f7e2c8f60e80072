// A place for at most four local databases per web application, kept apart
// by the application's code: only the reservation of a database's path is
// built; the other actions accept their call and do nothing.
#pragma once

#include "hybrid/bridge/hybrid_plugin.h"

class DatabasePlugin : public hybrid::HybridPlugin {
 public:
  static constexpr int kMaxDatabasesPerApp = 4;
  bool execute(const hybrid::InvokedUrlCommand& command) override;
  void createDatabase(const hybrid::InvokedUrlCommand& command);
  void createTable(const hybrid::InvokedUrlCommand& command);
};
