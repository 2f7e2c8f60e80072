// Result codes of the engine. 0 is success; codes 0xE003xxxx and 0x8xxxxxxx
// read as negative 32-bit numbers (failures), 0x6003xxxx are positive notes.
#pragma once

#include <cstdint>

namespace engine {

using Result = int32_t;

constexpr Result code(uint32_t value) { return static_cast<Result>(value); }

inline constexpr Result kOk = 0;
inline constexpr Result kErrInvalidArgument = code(0x80070057u);
inline constexpr Result kErrAccessUnknown = code(0x80004005u);
inline constexpr Result kListEnd = code(0x60030004u);
inline constexpr Result kNoMessage = code(0x60030005u);
inline constexpr Result kErrAlreadyConnected = code(0xE0030002u);  // also "overloaded"
inline constexpr Result kErrForbidden = code(0xE003000Cu);
inline constexpr Result kErrNotConnected = code(0xE0030038u);
inline constexpr Result kErrKicked = code(0xE003003Au);
inline constexpr Result kErrRecordLength = code(0xE0030040u);     // a length or count does not fit its contents
inline constexpr Result kErrRecvTimeout = code(0xE0030063u);
inline constexpr Result kErrNoSocket = code(0xE0030064u);
inline constexpr Result kErrFrameTooLong = code(0xE0030065u);
inline constexpr Result kErrNewServerKey = code(0xE0030066u);
inline constexpr Result kErrKeyFileWrite = code(0xE0030067u);
inline constexpr Result kErrRecvFailed = code(0xE0030068u);
inline constexpr Result kErrPeerClosed = code(0xE0030069u);
inline constexpr Result kErrSendFailed = code(0xE003006Bu);
inline constexpr Result kErrAccessResolve = code(0xE003006Eu);
inline constexpr Result kErrAccessConnectTimeout = code(0xE003006Fu);
inline constexpr Result kErrConnectFailed = code(0xE0030070u);
inline constexpr Result kErrServerResolve = code(0xE0030072u);
inline constexpr Result kErrServerConnectTimeout = code(0xE0030073u);
inline constexpr Result kErrFrameShort = code(0xE0030074u);       // shorter than it says (or than its header)
inline constexpr Result kErrNoRsaKey = code(0xE0030075u);         // no usable RSA key: login refused
inline constexpr Result kErrNoContext = code(0xE00300AAu);
inline constexpr Result kErrNotLoggedIn = code(0xE00300ABu);
inline constexpr Result kErrTooLong = code(0xE00300B5u);

}  // namespace engine
