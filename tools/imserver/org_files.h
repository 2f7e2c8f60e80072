// The files the file service hands out: the directory text files (one row
// per line, fields separated by "|"), the organisation database and the
// user database copy, and password-protected zip archives of them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "imserver/directory.h"

namespace imserver {

// Department lines: id|parent|name|English name|update type|sort|telephone.
std::string deptFileText(const std::vector<DeptEntry>& rows);
// Link lines: department|employee|account|name|English name|sex|sort|update type.
std::string linkFileText(const std::vector<EmpEntry>& rows);

// Writes the organisation database with the client's schema and the
// directory's company, departments, employees and links, through the page
// codec under the deployment's database key.
bool writeOrgDatabase(const Directory& dir, const std::filesystem::path& path, std::string* error);
// Writes the user database with one "user_info" row for the user carrying
// the directory's department and employee-department stamps.
bool writeUserDatabase(const Directory& dir, uint32_t userId, const std::string& account,
                       const std::filesystem::path& path, std::string* error);

// The bytes of a new archive of the named files, or nothing.
std::optional<std::string> zipArchiveBytes(const std::filesystem::path& archive, const std::string& password,
                                           const std::vector<std::pair<std::string, std::filesystem::path>>& files);

}  // namespace imserver
