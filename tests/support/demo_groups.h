// The ordinary groups of the test IM server's demo organisation
// (tools/imserver/demo/organisation.json). Their ids have the form a client
// gives a new group: the creation time in seconds, the creator's id in eight
// digits and a counter digit.
#pragma once

namespace testsupport {

// 研发讨论组, made by 1002: members 1001 (the user), 1002, 1006, 1007.
inline constexpr const char* kDemoDevGroup = "1700000000000010020";
// 公司通知群, made by 1013: members 1001, 1002, 1003, 1004, 1008, 1010, 1013.
inline constexpr const char* kDemoAllGroup = "1700000000000010130";

}  // namespace testsupport
