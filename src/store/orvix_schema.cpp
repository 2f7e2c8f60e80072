// The schema of the per-user IM database: every table, index and later-added
// column. Statements run one by one; a failure (an existing column) is
// ignored.
#include "store/orvix.h"

// An index must come after the table it covers, because runSchema ignores failures: an index on a
// table that does not exist yet would simply be left out. A table that already exists keeps its
// columns, so a column added to the text here reaches new files only; an existing file needs an
// "alter table" as in addTormiColumns.
void Orvix::creatOrgAndConvTable() {
  // The key of emp_dept is the pair, so employee 7 can sit in departments 3 and 5 with a title and
  // a sort position for each. The unique index on conv_records refuses a second record with the
  // same emp_id and origin_msg_id: (7, 'a1') fails the second time, while (8, 'a1') is accepted.
  // SQLite treats nulls as different in a unique index, so records without an origin_msg_id never
  // clash. If a file already holds such duplicates, the index cannot be built and the refusal does
  // not apply there.
  runSchema({
      "create table if not exists department(dept_id INTEGER primary key, dept_name TEXT, "
      "dept_parent INTEGER, dept_comp_id INTEGER, dept_sort INTEGER, dept_tel TEXT, dept_pinyin TEXT, "
      "sub_dept TEXT, emp_count INTEGER default 0, online_emp_count INTEGER default 0, "
      "dept_parent_dept TEXT, dept_name_contain_parent TEXT, dept_permission INTEGER default 0, "
      "dept_pinyin_all text, dept_pinyin_simple text, dept_name_eng text, "
      "dept_name_contain_parent_eng text)",
      "create index if not exists department_index_dept_parent on department(dept_parent)",
      "create table if not exists employee(emp_id INTEGER primary key, emp_name TEXT, emp_sex INTEGER, "
      "emp_mail TEXT, emp_mobile TEXT, emp_tel TEXT, emp_hometel TEXT, emp_emergencytel TEXT, "
      "emp_title TEXT, emp_pinyin TEXT, emp_comp_id INTEGER, emp_status INTEGER, emp_logo TEXT, "
      "emp_info_flag TEXT, emp_code TEXT, emp_signature TEXT, emp_login_type INTEGER, "
      "emp_dept_id INTEGER, emp_pinyin_all text, emp_pinyin_simple text, emp_birthday integer default 0, "
      "emp_fax text, emp_address text, emp_postcode text, emp_name_eng text)",
      "create index if not exists employee_index_emp_dept_id on employee(emp_dept_id)",
      "create table if not exists emp_dept(emp_id INTEGER, dept_id INTEGER, emp_title TEXT, "
      "rank_id integer, prof_id integer, area_id integer, permission integer default 0, "
      "is_special integer default 0, emp_sort INTEGER default 0, primary key(emp_id, dept_id))",
      "create index if not exists emp_dept_index_dept_id on emp_dept(dept_id)",
      "create index if not exists emp_dept_index_emp_id on emp_dept(emp_id)",
      "create table if not exists company(comp_id INTEGER, comp_name TEXT)",
      "create table if not exists conversation(conv_id TEXT primary key, conv_type INTEGER, "
      "conv_title TEXT, conv_remark TEXT, recv_flag INTEGER, create_emp_id INTEGER, create_time TEXT, "
      "last_msg_id INTEGER, display_flag INTEGER DEFAULT 0, lastmsg_body TEXT, last_msg_body TEXT, "
      "last_msg_time TEXT, last_emp_id INTEGER, last_msg_type INTEGER, msg_group_time TEXT, "
      "receipt_msg_flag integer, is_set_top integer default 0, set_top_time integer default 0, "
      "group_type integer default 0)",
      "create table if not exists conv_emp(conv_id TEXT, emp_id INTEGER, is_valid integer default 0, "
      "rcv_msg_flag integer default 0, is_admin integer default 0, primary key(conv_id, emp_id))",
      "create table if not exists conv_records(id INTEGER primary key, conv_id TEXT, emp_id INTEGER, "
      "msg_type INTEGER, msg_body TEXT, file_name TEXT, file_size TEXT, msg_time TEXT, read_flag INTEGER, "
      "msg_flag INTEGER, send_flag INTEGER, origin_msg_id TEXT, read_notice_flag INTEGER, "
      "is_set_redstate INTEGER, receipt_msg_flag integer)",
      "create index if not exists conv_records_index on conv_records(conv_id)",
      "create unique index if not exists conv_records_index_2 on conv_records(emp_id, origin_msg_id)",
      "create table if not exists system_broadcast(sender_id TEXT, recver_id TEXT, msg_id TEXT, "
      "sendtime TEXT, msglen TEXT, asz_titile TEXT, broadcast_type INTEGER default 0, asz_message TEXT, "
      "read_flag INTEGER default 1)",
      "create table if not exists vir_group(virgroup_id TEXT PRIMARY KEY, virgroup_name TEXT, "
      "virgroup_updatetime TEXT, virgroup_usernum TEXT)",
      "create table if not exists vir_group_emps(virgroup_id TEXT, virgroup_emp_id TEXT, conv_title TEXT, "
      "primary key(virgroup_id, virgroup_emp_id))",
      "create table if not exists datehelper_new(helper_id TEXT PRIMARY KEY, group_id TEXT, "
      "helper_title TEXT, helper_detail TEXT, helper_create_emp_id INTEGER, create_time TEXT, "
      "start_time TEXT, end_time TEXT, start_date TEXT, warnning_type INTEGER, warnning_str TEXT, "
      "is_read INTEGER)",
      "create table if not exists helper_emp(helper_id TEXT, emp_id INTEGER, primary key(helper_id, emp_id))",
  });
  // Whoever creates the conversation tables gets the app tables too. A second, direct call does no
  // harm, since each statement there is "if not exists".
  creatAPPPlatformTables();
}

// Despite their names, temp_department and temp_employee are ordinary tables: their rows stay in
// the file after the connection closes, until a statement deletes them. Copy rows into them with
// named columns. temp_department orders its columns differently from department and gives
// emp_count no default, so a count left out is null here and 0 there. temp_employee holds the
// first eighteen columns of employee, ending at emp_dept_id.
void Orvix::createAdvanceQueryTable() {
  runSchema({
      "create table if not exists rank(rank_id integer primary key, rank_name text)",
      "create table if not exists profession(prof_id integer primary key, prof_name text)",
      "create table if not exists area(area_id integer primary key, area_name text, parent_area integer)",
      "create table if not exists temp_department(dept_id INTEGER PRIMARY KEY, dept_name TEXT, "
      "dept_parent INTEGER, sub_dept TEXT, dept_sort INTEGER, emp_count INTEGER, online_emp_count INTEGER, "
      "dept_parent_dept TEXT)",
      "create table if not exists temp_employee(emp_id INTEGER primary key, emp_name TEXT, "
      "emp_sex INTEGER, emp_mail TEXT, emp_mobile TEXT, emp_tel TEXT, emp_hometel TEXT, "
      "emp_emergencytel TEXT, emp_title TEXT, emp_pinyin TEXT, emp_comp_id INTEGER, emp_status INTEGER, "
      "emp_logo TEXT, emp_info_flag TEXT, emp_code TEXT, emp_signature TEXT, emp_login_type INTEGER, "
      "emp_dept_id INTEGER)",
  });
}

// Needs the conversation and conv_records tables, so it must run after creatOrgAndConvTable;
// before it, each statement would fail unnoticed. In a two-column index the first column is
// matched and the second then narrows or orders the result, so conv_records_index_3 yields one
// conversation's records already in msg_time order. Swapping the columns would lose that. The
// times are TEXT and compare character by character: '999' sorts after '1000', so they order
// correctly only when written with equal length.
void Orvix::createIndexs() {
  runSchema({
      "create index if not exists conversation_index_1 on conversation(last_msg_time, display_flag)",
      "create index if not exists conv_records_index_3 on conv_records(conv_id, msg_time)",
      // The unread records of one conversation, found without reading the
      // others (opening a long chat marks its unread records read).
      "create index if not exists conv_records_index_4 on conv_records(conv_id, read_flag)",
      // The top-marked conversations, found without reading the others (the
      // unread total counts them on every change).
      "create index if not exists conversation_index_2 on conversation(is_set_top, last_msg_time)",
  });
}

// SQLite has no "add column if not exists", so these fail harmlessly where creatOrgAndConvTable
// has just made the table with both columns. On a table without them, existing rows take the
// defaults: read_flag 1 and broadcast_type 0. The two statements stay separate so that one column
// being present does not stop the other from being added. Run this after the table exists.
void Orvix::addTormiColumns() {
  runSchema({
      "alter table system_broadcast add read_flag integer default 1",
      "alter table system_broadcast add broadcast_type integer default 0",
  });
}

// mass_conv_records matches conv_records column for column except the last, which is send_msg_id
// in place of receipt_msg_flag, so a change to one usually has to be weighed for the other. The
// ids of the two tables are independent: id 5 may exist in both. Members are keyed by type as well
// as id, so member 12 of type 0 and member 12 of type 1 are two rows of one conversation.
void Orvix::createMassTable() {
  runSchema({
      "create table if not exists mass_conversation(conv_id TEXT primary key, conv_title TEXT, "
      "create_emp_id INTEGER, create_time TEXT, last_msg_id INTEGER, lastmsg_body TEXT, "
      "last_msg_body TEXT, last_msg_time TEXT, last_emp_id INTEGER, last_msg_type INTEGER, "
      "emp_count integer)",
      "create table if not exists mass_conv_member(conv_id TEXT, member_type integer, member_id INTEGER, "
      "primary key(conv_id, member_type, member_id))",
      "create table if not exists mass_conv_records(id INTEGER primary key, conv_id TEXT, emp_id INTEGER, "
      "msg_type INTEGER, msg_body TEXT, file_name TEXT, file_size TEXT, msg_time TEXT, read_flag INTEGER, "
      "msg_flag INTEGER, send_flag INTEGER, origin_msg_id TEXT, read_notice_flag INTEGER, "
      "is_set_redstate INTEGER, send_msg_id integer)",
      "create index if not exists mass_conv_records_index on mass_conv_records(conv_id)",
      "create unique index if not exists mass_conv_records_index_2 on mass_conv_records(emp_id, origin_msg_id)",
  });
}

// msg_read_state has one row for each message and employee: message 40 tracked for three employees
// takes three rows. No foreign key is declared, so deleting a message or a conversation leaves its
// rows here until a statement of their own removes them.
void Orvix::createReceiptTable() {
  runSchema({
      "create table if not exists msg_read_state(msg_id integer, emp_id integer, read_flag integer, "
      "read_time integer, primary key(msg_id, emp_id))",
      "create index if not exists msg_read_state_index on msg_read_state(msg_id)",
      "create table if not exists conv_status(conv_id text primary key, conv_status integer)",
  });
}

// A detail row points to its message through service_msg_id; its msg_id is its own key. Message 10
// with three details has three rows with service_msg_id 10 and three different msg_id values, so
// joining the two tables on msg_id would pair unrelated rows.
void Orvix::createPSTable() {
  runSchema({
      "create table if not exists public_service(service_id integer primary key, service_code text, "
      "service_name text, service_pinyin text, service_url text, service_icon text, service_desc text, "
      "follow_flag integer, rcv_msg_flag integer, last_input_msg text, service_type integer, "
      "service_status integer)",
      "create table if not exists public_service_message(msg_id integer primary key, service_id integer, "
      "msg_time integer, msg_body text, msg_url text, msg_link text, msg_type integer, msg_flag integer, "
      "read_flag integer, file_size integer, send_flag integer, red_dot_flag integer)",
      "create table if not exists public_service_message_detail(msg_id integer primary key, "
      "service_msg_id integer, msg_body text, msg_url text, msg_link text)",
      "create index if not exists ps_message_index on public_service_message(service_id)",
      "create index if not exists ps_message_detail_index on public_service_message_detail(service_msg_id)",
  });
}

// Both ids are text chosen by the caller, as SQLite numbers only INTEGER primary keys by itself. A
// plain insert with an id already present fails, so repeating a transfer under the same id needs
// an update or a replace.
void Orvix::creatFileAssistantTables() {
  runSchema({
      "create table if not exists file_upload(upload_id TEXT PRIMARY KEY, userid TEXT, filemd5 TEXT, "
      "filename TEXT, filesize INTEGER, type INTEGER, token TEXT, upload_start_index INTEGER, "
      "upload_state INTEGER)",
      "create table if not exists file_download(download_id TEXT PRIMARY KEY, download_state INTEGER)",
  });
}

// SQLite ignores case in column names, so a new column must differ from the present ones by more
// than case; appShowFlag and showflag are two separate columns. An insert that leaves out msgId or
// recordid gets a number from SQLite.
void Orvix::creatAPPPlatformTables() {
  runSchema({
      "create table if not exists apps_list(appid TEXT primary key, apptype INTEGER, appname TEXT, "
      "appicon TEXT, appvers TEXT, uptime TEXT, serverurl TEXT, permission INTEGER, cacheurl TEXT, "
      "isnew INTEGER, appShowFlag INTEGER, showflag INTEGER, downloadFlag INTEGER, appdesc TEXT, "
      "apppics TEXT)",
      "create table if not exists apps_msg_table(msgId INTEGER PRIMARY KEY, read_flag INTEGER, appid TEXT, "
      "notinum INTEGER, pri INTEGER, title TEXT, summary TEXT, pushurl TEXT, notitime integer, src TEXT)",
      "create table if not exists apps_state_record(recordid INTEGER PRIMARY KEY, appid TEXT, "
      "optype INTEGER, optime TEXT)",
  });
}

// The time is kept per type and id together, so the same status_id under two types has two
// independent times.
void Orvix::createStatusTable() {
  runSchema({
      "create table if not exists get_status_time(status_type integer, status_id text, status_time int, "
      "primary key(status_type, status_id))",
  });
}

// A row's presence is what marks a common department, as common_dept has no other column.
// common_emp adds is_default, which is 0 unless the insert sets it.
void Orvix::createUserDataTables() {
  runSchema({
      "create table if not exists common_emp(emp_id integer primary key, is_default integer default 0)",
      "create table if not exists common_dept(dept_id integer primary key)",
  });
}

// One row per robot_id; only the id is required, and the other columns are null when an insert
// omits them.
void Orvix::createRobotTable() {
  runSchema({
      "create table if not exists robot(robot_id integer primary key, robot_type integer, "
      "robot_attr integer, robot_greetings text)",
  });
}

// black_list holds one row per user_id and user_type, so changing hide_type or isblack means
// updating or replacing that row. white_list declares no key: inserting the same three values
// twice keeps two rows.
void Orvix::createPermissionTables() {
  runSchema({
      "create table if not exists black_list(user_id integer, user_type integer, hide_type integer, "
      "isblack integer, primary key(user_id, user_type))",
      "create table if not exists white_list(special_id integer, special_type integer, white_id integer)",
  });
}
