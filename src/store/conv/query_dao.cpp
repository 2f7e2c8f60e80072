// The search store: see query_dao.h.
#include "store/conv/query_dao.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <unordered_map>

#include "platform/checked_numbers.h"
#include "store/conv/conv_like.h"
#include "store/conv/conv_tunables.h"
#include "store/conv/orvix_dao.h"
#include "store/conv/search_index.h"
#include "store/directory/org_values.h"
#include "store/id_list.h"
#include "store/store_log.h"
#include "util/StringUtil.h"

using nlohmann::json;
using store::rowInt;
using store::rowText;

namespace {

// Fills "%@" with the text and "%d" with the number, in the order they
// stand; the arguments are never read as formats.
std::string fillFormat(const std::string& format, const std::string* text, const int32_t* number) {
  std::string out;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size() && (format[i + 1] == '@' || format[i + 1] == 'd')) {
      if (format[i + 1] == '@' && text) out += *text;
      if (format[i + 1] == 'd' && number) out += std::to_string(*number);
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}

std::shared_ptr<OrvixDAO> mainDb() { return OrvixDAO::getDatabase(); }

}  // namespace

std::shared_ptr<QueryDAO> QueryDAO::getDatabase() {
  static std::shared_ptr<QueryDAO> shared = [] {
    auto dao = std::make_shared<QueryDAO>();
    Orvix::registerConnectionBorrower("QueryDAO", dao);
    return dao;
  }();
  // A database opened before the first use is lent at once.
  sqlite3* open = mainDb()->getDbHandle();
  if (shared->getDbHandle() != open) shared->setDbHandle(open);
  return shared;
}

void QueryDAO::putDicToConversation(const json& row, Conversation& conv,
                                    const std::map<int64_t, std::shared_ptr<Emp>>* partners) {
  const std::string conv_id = rowText(row, "conv_id");
  conv.conv_id = conv_id;
  conv.conv_type = rowInt(row, "conv_type");
  conv.conv_title = rowText(row, "conv_title");
  conv.conv_remark = rowText(row, "conv_remark");
  conv.create_time = rowText(row, "create_time");
  conv.recv_flag = rowInt(row, "recv_flag");
  conv.last_msg_id = rowInt(row, "last_msg_id");
  auto db = mainDb();
  db->processAboutGroupMergedLogoWithConversationAndDicData(conv, row);
  if (conv.conv_type.get() != 0) return;
  std::shared_ptr<Emp> emp;
  if (partners) {
    auto found = partners->find(store::idValue(conv_id));
    if (found != partners->end()) emp = found->second;
  } else {
    emp = db->getEmployeeById(std::to_string(store::idValue(conv_id)));
  }
  if (emp) {
    conv.emp = emp;
    conv.conv_title = !emp->storedName().empty() ? emp->storedName() : emp->empCode;
  } else {
    auto only_id = std::make_shared<Emp>();
    only_id->setEmpId(store::idValue(conv_id));
    conv.emp = only_id;
  }
}

store::ConvList QueryDAO::getConversationBySearchConvRecord(const std::string& text) {
  // One group per conversation: the count of hits and the newest hit's id.
  // The list shows a hit's body only where it is the conversation's one
  // hit (otherwise the count), so only those records are read; a hit list
  // can hold every conversation, and each record read is a seek of its
  // own. The index counts the hits itself; without it the plain test
  // groups them. Only the columns the list fills in.
  const std::string columns =
      "select c.conv_id, c.conv_type, c.conv_title, c.conv_remark, c.create_time, c.recv_flag, c.last_msg_id, "
      "'Y' as display_merge_logo";
  const std::string order = " order by c.last_msg_time desc";
  json rows;
  if (auto counted = store::textMessageHitsByConversation(_handle, text)) {
    // The index's tally stays on this side: the conversations are read by
    // a flat list of their ids, and the counts and the one-hit bodies are
    // joined here. A list of [id, count, newest] arrays for the statement
    // to take apart cost the JSON functions a parse of each element per
    // field, more than reading the rows themselves.
    std::unordered_map<std::string, const store::ConversationHits*> by_id;
    json ids = json::array(), single = json::array();
    for (const store::ConversationHits& hits : *counted) {
      by_id.emplace(hits.conv_id, &hits);
      ids.push_back(hits.conv_id);
      if (hits.count == 1) single.push_back(hits.newest);
    }
    // A conversation id is the server's text: an ill-formed one is written
    // replaced (and then finds nothing) rather than thrown.
    rows = querySql({columns + " from conversation c where c.conv_id in (select value from json_each(?))" + order,
                     {platform::dumpReplacing(ids)}});
    std::unordered_map<int64_t, std::string> bodies;
    if (!single.empty()) {
      for (const json& hit : querySql({"select id, msg_body from conv_records where id in "
                                       "(select value from json_each(?))",
                                       {single.dump()}})) {
        bodies.emplace(rowInt(hit, "id"), rowText(hit, "msg_body"));
      }
    }
    for (json& row : rows) {
      auto found = by_id.find(rowText(row, "conv_id"));
      if (found == by_id.end()) continue;
      const store::ConversationHits& hits = *found->second;
      row["_count"] = static_cast<int32_t>(hits.count);
      row["msgId"] = static_cast<int32_t>(hits.newest);
      auto body = bodies.find(static_cast<int32_t>(hits.newest));
      if (hits.count == 1 && body != bodies.end()) row["hit_body"] = body->second;
    }
  } else {
    rows = querySql({columns + ", g._count, g.msgId, case when g._count = 1 then (select r.msg_body from "
                                   "conv_records r where r.id = g.msgId) end as hit_body from (select conv_id, "
                                   "count(*) as _count, max(id) as msgId from conv_records where msg_type = 0 and "
                                   "msg_body like ?" + store::kLikeEscape +
                         " group by conv_id) g, conversation c where g.conv_id = c.conv_id" + order,
                     {store::containsPattern(text)}});
  }
  store::ConvList list;
  const std::string format = StringUtil::getLocalizableString("search_result_record_count");
  std::vector<int64_t> partner_ids;
  for (const json& row : rows) {
    if (rowInt(row, "conv_type") == 0) partner_ids.push_back(store::idValue(rowText(row, "conv_id")));
  }
  const auto partners = mainDb()->getEmployeesByIds(partner_ids);
  for (const json& row : rows) {
    auto conv = std::make_shared<Conversation>();
    putDicToConversation(row, *conv, &partners);
    auto last = std::make_shared<ConvRecord>();
    last->msg_type = 0;
    const int32_t count = rowInt(row, "_count");
    last->tryCount = count;
    if (count == 1) {
      last->msgId = rowInt(row, "msgId");
      last->msg_body = rowText(row, "hit_body");
    } else {
      last->msg_body = fillFormat(format, nullptr, &count);
    }
    conv->last_record = last;
    list.push_back(conv);
  }
  return list;
}

std::optional<store::ConvList> QueryDAO::getSearchResultsByConversationAndSearchStr(const Conversation& conv,
                                                                                   const std::string& text) {
  store::TextMatch match = store::textMessageMatch(_handle, "r", text, conv.conv_id.get());
  // With the index the plus keeps the planner from walking the
  // conversation's records instead of reading the index's hits by id.
  SqlStatement sql{"select r.id, r.msg_time, r.msg_body from conv_records r where " +
                       std::string(match.direct ? "+" : "") + "r.conv_id = ? and " + match.text +
                       " order by r.msg_time desc, r.id desc",
                   {conv.conv_id.get()}};
  sql.values.insert(sql.values.end(), match.values.begin(), match.values.end());
  json rows = querySql(sql);
  if (rows.empty()) return std::nullopt;
  store::ConvList list;
  for (const json& row : rows) {
    auto hit = Conversation::initWithConversation(conv);
    auto last = std::make_shared<ConvRecord>();
    last->msgId = rowInt(row, "id");
    last->msg_time = rowText(row, "msg_time");
    last->msg_type = 0;
    last->msg_body = rowText(row, "msg_body");
    last->msgTimeDisplay = StringUtil::getDisplayTime_day(last->msg_time.get());
    hit->last_record = last;
    list.push_back(hit);
  }
  return list;
}

store::HistoryPage QueryDAO::getConvRecordListByConversation(const Conversation& conv) {
  const std::string conv_id = conv.conv_id.get();
  auto hit_record = conv.last_record.get();
  const int32_t hit = hit_record ? hit_record->msgId.get() : 0;
  // Where the hit stands: the record itself, or, once it was deleted, the
  // first record of the page's rows after it (else the last before it), so
  // the page still opens where the hit stood rather than empty.
  json at;
  if (hit > 0) {
    const char* pick =
        "select a.msg_time, a.id from conv_records a, employee b where a.emp_id = b.emp_id and a.conv_id = ? ";
    at = querySql({std::string(pick) + "and a.id >= ? order by a.id asc limit 1", {conv_id, hit}});
    if (at.size() != 1) at = querySql({std::string(pick) + "and a.id < ? order by a.id desc limit 1", {conv_id, hit}});
  }
  const bool placed = at.size() == 1;
  const json anchor_time = placed && at[0].contains("msg_time") ? json(rowText(at[0], "msg_time")) : json();
  const int32_t anchor_id = placed ? rowInt(at[0], "id") : 0;
  // The counts run over the rows the page reads (records with a sender in
  // the directory, in the page's order), so "offset" is the hit's index.
  auto count = [&](const char* position) {
    if (!placed) return int64_t{0};
    json rows = querySql({std::string("select count(*) as n from conv_records a, employee b, conversation c, "
                                      "(select ? as t, ? as id) h "
                                      "where a.emp_id = b.emp_id and a.conv_id = c.conv_id and a.conv_id = ? and ") +
                              position,
                          {anchor_time, anchor_id, conv_id}});
    return rows.size() == 1 ? static_cast<int64_t>(rowInt(rows[0], "n")) : 0;
  };
  const int64_t before = count("(a.msg_time < h.t or (a.msg_time = h.t and a.id < h.id))");
  const int64_t from = count("(a.msg_time > h.t or (a.msg_time = h.t and a.id >= h.id))");
  const int64_t lead = store::kSearchPageLeadRows;
  const int64_t shown = std::min(before, lead);
  const int64_t offset = before <= lead ? 0 : before - lead;
  store::HistoryPage page;
  page.result_array = mainDb()->getConvRecordByAndLimitAndOffset(
      conv_id, static_cast<int32_t>(std::min<int64_t>(shown + from, INT32_MAX)), static_cast<int32_t>(offset));
  page.offset = std::to_string(shown);
  page.total_count = std::to_string(before + from);
  return page;
}

store::HistoryPage QueryDAO::getConvRecordWindowByConversation(const Conversation& conv, int32_t after) {
  const std::string conv_id = conv.conv_id.get();
  auto hit_record = conv.last_record.get();
  const int32_t hit = hit_record ? hit_record->msgId.get() : 0;
  auto db = mainDb();
  // Where the hit stands in the conversation's order: its own time, or,
  // once it is gone, the time of the first record after its id.
  json at = querySql({"select msg_time, id from conv_records where conv_id = ? and id >= ? order by id asc limit 1",
                      {conv_id, hit}});
  store::HistoryPage page;
  if (at.size() != 1) {
    page.offset = "0";
    page.total_count = "0";
    return page;
  }
  const std::pair<std::string, int32_t> key{rowText(at[0], "msg_time"), rowInt(at[0], "id")};
  page.result_array = db->getConvRecordsBeforeAndLimit(conv_id, key, store::kSearchPageLeadRows);
  const size_t lead = page.result_array.size();
  for (auto& r : db->getConvRecordsFromAndLimit(conv_id, key, std::max(after, 1))) page.result_array.push_back(r);
  page.offset = std::to_string(lead);
  page.total_count = std::to_string(page.result_array.size());
  return page;
}

std::optional<store::ConvList> QueryDAO::getConversationBy(const std::string& text) {
  if (text.empty()) return std::nullopt;
  const auto started = std::chrono::steady_clock::now();
  const std::string pattern = store::containsPattern(text);
  std::vector<std::string> ids;
  std::set<std::string> member_matched;
  auto add = [&ids](const json& rows, std::set<std::string>* mark) {
    for (const json& row : rows) {
      std::string id = rowText(row, "conv_id");
      if (id.empty()) continue;
      if (mark) mark->insert(id);
      ids.push_back(id);
    }
  };
  add(querySql({std::string("select distinct conv_id from conversation where conv_title like ?") + store::kLikeEscape,
                {pattern}}),
      nullptr);
  auto db = mainDb();
  if (auto emps = db->searchUserBy(text); emps && !emps->empty()) {
    std::vector<int64_t> emp_ids;
    emp_ids.reserve(emps->size());
    for (const auto& emp : *emps) emp_ids.push_back(emp->emp_id());
    SqlStatement sql{"select distinct conv_id from conv_emp where emp_id"};
    store::appendIdList(sql, emp_ids);
    add(querySql(sql), &member_matched);
  }
  if (ids.empty()) return std::nullopt;

  SqlStatement sql{"select *, 'Y' as display_merge_logo from conversation where conv_id"};
  store::appendIdList(sql, ids);
  sql.text += " order by last_msg_time desc";

  const bool letters = StringUtil::getStringType(text) == 0;
  const std::string include_format = StringUtil::getLocalizableString("include_some_one");
  store::ConvList others, singles, groups;
  for (const json& row : querySql(sql)) {
    auto conv = std::make_shared<Conversation>();
    putDicToConversation(row, *conv);
    const std::string conv_id = conv->conv_id.get();
    const int32_t type = conv->conv_type.get();
    std::optional<std::string> member;
    if (type == 1 && member_matched.count(conv_id)) {
      json hit = querySql({std::string("select c.emp_name from conversation a, conv_emp b, employee c where "
                                       "a.conv_id = b.conv_id and b.emp_id = c.emp_id and a.conv_id = ? and ") +
                               (letters ? "c.emp_code" : "c.emp_name") + " like ?" + store::kLikeEscape + " limit 1",
                           {conv_id, pattern}});
      if (!hit.empty()) member = rowText(hit[0], "emp_name");
    }
    if (member) {
      auto last = std::make_shared<ConvRecord>();
      last->msg_body = fillFormat(include_format, &*member, nullptr);
      conv->last_record = last;
      conv->specialStr = *member;
    } else {
      conv->last_record = nullptr;
      conv->specialStr = type == 0 ? std::string() : text;
    }
    if (type == 1) {
      conv->conv_title = conv->conv_title.get() + "(" + std::to_string(db->getAllConvEmpNumByConvId(conv_id)) + ")";
      groups.push_back(conv);
    } else if (type == 0) {
      singles.push_back(conv);
    } else {
      others.push_back(conv);
    }
  }
  store::ConvList list = std::move(others);
  list.insert(list.end(), singles.begin(), singles.end());
  list.insert(list.end(), groups.begin(), groups.end());
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started);
  store::storeLog("匹配会话需要时间" + std::to_string(seconds.count()));
  if (list.empty()) return std::nullopt;
  return list;
}

json QueryDAO::searchConvRecordsInConvWithSearchStrWithConvType(const std::string& conv_id, const std::string& text,
                                                                int32_t conv_type) {
  const int text_type = StringUtil::getStringType(text);
  std::vector<int64_t> members;
  if (conv_type == 1 && text_type != 3) {
    json rows = querySql({std::string("select b.emp_id from conv_emp a, employee b where a.conv_id = ? and "
                                      "a.emp_id = b.emp_id and ") +
                              (text_type == 0 ? "b.emp_code" : "b.emp_name") + " like ?" + store::kLikeEscape,
                          {conv_id, store::containsPattern(text)}});
    for (const json& row : rows) members.push_back(rowInt(row, "emp_id"));
  }
  store::TextMatch match = store::textMessageMatch(_handle, "a", text, conv_id);
  // With the index, the hits are read by id and the members' records by
  // sender (the plus keeps the planner from walking the conversation
  // instead).
  const bool direct = match.direct;
  SqlStatement sql{"select a.file_name, a.msg_type, a.id as last_msg_id, a.msg_time, a.msg_body, a.emp_id, "
                   "b.emp_name, b.emp_sex, b.emp_status, b.emp_login_type from conv_records a, employee b "
                   "where a.emp_id = b.emp_id and " + std::string(direct ? "+" : "") + "a.conv_id = ? and ((" +
                       match.text + ")",
                   {conv_id}};
  sql.values.insert(sql.values.end(), match.values.begin(), match.values.end());
  if (!members.empty()) {
    sql.text += " or a.emp_id";
    store::appendIdList(sql, members);
  }
  sql.text += ") order by a.msg_time desc, a.id desc";
  json rows = querySql(sql);
  for (json& row : rows) {
    switch (rowInt(row, "msg_type")) {
      case 1:
        row["msg_body"] = StringUtil::getLocalizableString("msg_type_pic");
        break;
      case 2:
        row["msg_body"] = StringUtil::getLocalizableString("msg_type_record");
        break;
      case 4:
        row["msg_body"] = StringUtil::getLocalizableString("msg_type_file") + rowText(row, "file_name");
        break;
      case 7:
        row["msg_body"] = rowText(row, "file_name");
        break;
      default:
        break;
    }
  }
  return rows.is_array() ? rows : json::array();
}
