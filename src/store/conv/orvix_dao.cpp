/*
 * Keeps the one shared main database object behind a mutex, creating it on demand and swapping it
 * out on release.
 */
#include "store/conv/orvix_dao.h"

#include <mutex>

namespace {

std::mutex& instanceMutex() {
  static std::mutex m;
  return m;
}

std::shared_ptr<OrvixDAO>& instance() {
  static std::shared_ptr<OrvixDAO> db;
  return db;
}

}  // namespace

std::shared_ptr<OrvixDAO> OrvixDAO::getDatabase() {
  std::lock_guard<std::mutex> lock(instanceMutex());
  if (!instance()) instance() = std::make_shared<OrvixDAO>();
  return instance();
}

void OrvixDAO::releaseDatabase() {
  // Declared outside the locked block, so a last reference is destroyed after the mutex is free.
  std::shared_ptr<OrvixDAO> old;
  {
    std::lock_guard<std::mutex> lock(instanceMutex());
    old.swap(instance());
  }
}
