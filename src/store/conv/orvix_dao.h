// The main database object: one instance that offers the directory, the
// conversation, the transaction and the query operations, opens the
// per-user IM database (initDatabase) and lends its connection to every
// other store. Orvix::getDatabase() answers the same instance.
#pragma once

#include <memory>

#include "store/conv/conv_dao.h"

class OrvixDAO : public ConvDAO {
 public:
  OrvixDAO() = default;
  ~OrvixDAO() override = default;

  // The single instance, created on the first call.
  static std::shared_ptr<OrvixDAO> getDatabase();
  // Drops the instance; the next getDatabase creates a new one. Holders of
  // the old one keep it alive until they let go.
  static void releaseDatabase();
};
