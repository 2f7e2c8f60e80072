// Access-server lookup: before every connection the client asks the access
// server (plain TCP: "req", a packet header, the request body) which IM
// server to use, then connects to the server the answer names.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/access_records.h"
#include "engine/result_codes.h"

struct _ConnCB;

// Asks the access server for an IM server and connects to it; both threads
// run on 0. The answer is kept in the context (CLIENT_GetAccessAck) whether
// the server was assigned or not. kErrAlreadyConnected when connected.
int CLIENT_ConnectByAccess(_ConnCB* context, const char* access_host, uint16_t access_port, const char* account,
                           uint8_t failed_server_flag, const char* client_version, uint8_t client_type,
                           int connect_timeout_s, int answer_timeout_s, const char* failed_address,
                           uint16_t failed_port);
// The access exchange alone: the answer is parsed into `answer` (and stored
// in the context); returns CLIENT_AccessErrorCode of its result, or a code.
int CLIENT_QueryAccessServer(_ConnCB* context, const char* host, uint16_t port, const engine::AccessRequest* request,
                             tagLOGINACCESSACK* answer, int connect_timeout_s, int answer_timeout_s);
// Writes the body length (16-bit, host order) then the body; returns the
// body length (26 + account length + address length).
int CLIENT_PackAccessReq(const engine::AccessRequest* request, uint8_t* output);
// Zero-fills `answer` and parses the answer body into it; returns the bytes
// read, or kErrFrameShort when a text runs past the body or its field.
int CLIENT_UnpackAccessAck(tagLOGINACCESSACK* answer, const uint8_t* body, size_t body_length);
// Reads one answer packet (its first two bytes give its length). Returns
// the length, kErrPeerClosed, kErrRecvFailed, or kErrRecvTimeout after ten
// times `timeout_s` tries.
int CLIENT_RecvAccessAck(int socket, uint8_t* buffer, size_t buffer_size, int timeout_s);
// Maps the access result byte to an engine code.
int CLIENT_AccessErrorCode(int result);
