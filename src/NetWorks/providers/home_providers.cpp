/*
 * Each provider here keeps its request parameters through a setter, sends a named server call from
 * refresh, and turns the answer into stored data in serverApi_FinishedSuccessed. The setter has to
 * run before refresh, because refresh reads the kept values back by key. Four providers map server
 * keys onto entity columns and pass the rows to storeRows; their constructors register the
 * entities those rows need. The user-info provider builds no rows: it writes the profile into the
 * current account and reports success itself.
 */
#include "NetWorks/providers/home_providers.h"

#include "NetWorks/providers/portal_hooks.h"

using T = networks::Attribute::Type;

namespace {

std::once_flag g_home_entities;
// Every constructor that calls this shares one once_flag, so the first provider built registers
// all four entities and later calls add nothing. A column's type here must agree with the writer
// used below: putText for Text, putNumber for Double.
void registerHomeEntities() {
  networks::registerEntitiesOnce(
      g_home_entities,
      {{"HomeImageEntity", {{"imageurl", T::Text}, {"createtime", T::Text}, {"type", T::Text}}},
       {"AdvertisementEntity",
        {{"aid", T::Text}, {"type", T::Double}, {"title", T::Text}, {"content", T::Text}, {"photourl", T::Text},
         {"url", T::Text}, {"isskip", T::Double}, {"isupdate", T::Double}, {"isforceUpdate", T::Double},
         {"linktype", T::Double}, {"starttime", T::Double}, {"endtime", T::Double}, {"state", T::Double},
         {"photoname", T::Text}}},
       {"NewsEntity",
        {{"newsid", T::Text}, {"title", T::Text}, {"url", T::Text}, {"picurl", T::Text}, {"briefintro", T::Text},
         {"source", T::Text}, {"datetime", T::Double}}},
       {"NewsPaperEntity",
        {{"title", T::Text}, {"release_time", T::Text}, {"ifread", T::Double}, {"url", T::Text},
         {"status", T::Double}}}});
}

}  // namespace

HomeImageDataProvider::HomeImageDataProvider() { registerHomeEntities(); }

void HomeImageDataProvider::setParamWithType(const std::string& type) { keep({{"type", type}}); }

std::shared_ptr<networks::FetchedResultsController> HomeImageDataProvider::customFetchedResultsController() {
  // Only rows of the kept type are fetched, so pictures stored for another type stay out of the
  // list. The answer handler stamps that same value on its row.
  return fetchRows({{"type", "=", keptValue("type")}}, "updatetime", true);
}

void HomeImageDataProvider::refresh() {
  DataProvider::refresh();
  send("ServerHomeImageApi", "setParamWithType:", {kept("type")});
}

void HomeImageDataProvider::serverApi_FinishedSuccessed(ServerApi*, const ServerResult& result) {
  const nlohmann::json& a = networks::detail::answerOf(result);
  nlohmann::json row = nlohmann::json::object();
  networks::putText(row, "imageurl", a, "backgroundurl");
  networks::putText(row, "createtime", a, "createtime");
  // The type comes from the kept request parameter, not from the answer. Without it the row would
  // not match the filter in customFetchedResultsController.
  row["type"] = keptValue("type");
  storeRows({row});
}

AdvertiseListProvider::AdvertiseListProvider() { registerHomeEntities(); }

void AdvertiseListProvider::setAdvertiseListWithTypeResolution(int32_t type, const std::string&) {
  keep({{"type", type}});
}

void AdvertiseListProvider::refresh() {
  DataProvider::refresh();
  // The selector has one colon per argument, so the resolution still needs its place in the list
  // and goes out as nullopt. Dropping it would leave two labels with one value.
  send("ServerAdvertiseListApi", "setAdvertiseListWithType:resolution:", {kept("type"), std::nullopt});
}

void AdvertiseListProvider::serverApi_FinishedSuccessed(ServerApi*, const ServerResult& result) {
  const nlohmann::json& a = networks::detail::answerOf(result);
  nlohmann::json row = nlohmann::json::object();
  networks::putText(row, "aid", a, "id");
  // The stored type is the answer's devtype, not the type kept for the request. Several other keys
  // are renamed too, for example ifforce becomes isforceUpdate.
  networks::putNumber(row, "type", a, "devtype");
  networks::putText(row, "title", a, "adverttitle");
  networks::putText(row, "content", a, "advertinfo");
  networks::putText(row, "photourl", a, "advertimageurl");
  networks::putText(row, "url", a, "url");
  networks::putNumber(row, "isskip", a, "ifskip");
  networks::putNumber(row, "isupdate", a, "ifupdate");
  networks::putNumber(row, "isforceUpdate", a, "ifforce");
  networks::putNumber(row, "linktype", a, "urltype");
  networks::putNumber(row, "starttime", a, "starttime");
  networks::putNumber(row, "endtime", a, "endtime");
  networks::putNumber(row, "state", a, "state");
  storeRows({row});
}

NewsListDataProvider::NewsListDataProvider() { registerHomeEntities(); }

void NewsListDataProvider::setParamListWithEmployeeId(const std::optional<std::string>& employeeId) {
  // An absent id is kept as JSON null under the same key, so it stays distinct from an empty text.
  keep({{"employeeid", employeeId ? nlohmann::json(*employeeId) : nlohmann::json()}});
}

void NewsListDataProvider::refresh() {
  DataProvider::refresh();
  send("ServerNewsListApi", "setParamListWithEmployeeId:", {kept("employeeid")});
}

void NewsListDataProvider::serverApi_FinishedSuccessed(ServerApi*, const ServerResult& result) {
  std::vector<nlohmann::json> rows;
  for (const nlohmann::json& e : networks::arrayOf(networks::detail::answerOf(result), "data")) {
    nlohmann::json row = nlohmann::json::object();
    networks::putText(row, "newsid", e, "id");
    // These five keys have the same name in the answer and in the entity, so one loop copies them;
    // id differs and is mapped to newsid separately.
    for (const char* key : {"title", "url", "picurl", "briefintro", "source"}) networks::putText(row, key, e, key);
    networks::putNumber(row, "datetime", e, "datetime");
    rows.push_back(std::move(row));
  }
  // The whole list is stored in one call after the loop. An empty data array still reaches
  // storeRows, with no rows.
  storeRows(rows);
}

NewsPaperDataProvider::NewsPaperDataProvider() { registerHomeEntities(); }

// The request takes no parameters, so an empty object is kept.
void NewsPaperDataProvider::setParam() { keep(nlohmann::json::object()); }

void NewsPaperDataProvider::refresh() {
  DataProvider::refresh();
  send("ServerNewsPaperApi", "setParam", {});
}

void NewsPaperDataProvider::serverApi_FinishedSuccessed(ServerApi*, const ServerResult& result) {
  const nlohmann::json& a = networks::detail::answerOf(result);
  nlohmann::json row = nlohmann::json::object();
  networks::putText(row, "title", a, "title");
  // The issue's datetime is stored as text under release_time, unlike the news list, where
  // datetime is a number.
  networks::putText(row, "release_time", a, "datetime");
  networks::putNumber(row, "ifread", a, "ifread");
  networks::putText(row, "url", a, "url");
  networks::putNumber(row, "status", a, "status");
  storeRows({row});
}

// The answer is judged by the account's profile, since this provider's handler saves there and
// stores no rows.
bool OfficeMeUserInfoDataProvider::haveDatas() const {
  return networks::AccountProfileReceiver::current().hasProfile();
}

void OfficeMeUserInfoDataProvider::setParamListWithUserid(const std::string& userId) { keep({{"userid", userId}}); }

void OfficeMeUserInfoDataProvider::refresh() {
  DataProvider::refresh();
  send("ServerOfficeMeUserInfoApi", "setParamListWithUserid:", {kept("userid")});
}

void OfficeMeUserInfoDataProvider::serverApi_FinishedSuccessed(ServerApi*, const ServerResult& result) {
  const nlohmann::json data = networks::dictionaryOf(networks::detail::answerOf(result), "data");
  // An answer without a profile object changes nothing that is stored: the
  // personal pages keep showing the last profile.
  if (!data.empty()) {
    nlohmann::json fields = nlohmann::json::object();
    const std::string employeeId = networks::textOf(data, "userid").value_or("");
    fields["employeeId"] = employeeId;
    // The picture address is the server's prefix, the user id and ".jpg" joined as they are:
    // prefix "img/" and id "42" give "img/42.jpg". No separator is added, so the prefix must bring
    // its own.
    fields["imageurl"] = networks::textOf(data, "imageurl").value_or("") + employeeId + ".jpg";
    // A missing key reads as the empty text and a JSON null as no value,
    // which clears the field.
    for (const char* key : {"name", "apartment", "nameid", "position", "email", "mobile", "tel", "fax", "address"}) {
      const std::optional<std::string> t = networks::textOf(data, key);
      fields[key] = t ? nlohmann::json(*t) : nlohmann::json();
    }
    networks::AccountProfileReceiver::current().saveProfile(fields);
  }
  // Success is reported even when the answer had no profile, so the delegate hears of the end of
  // the request in both cases.
  safeDelegate_QuerySuccessed(this);
}
