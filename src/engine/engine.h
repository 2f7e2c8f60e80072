// The IM protocol engine's client API in one include: lifecycle and
// polling (conn_cb.h), the access-server lookup (access.h), and the request
// builders and list parsers of each command family (commands/). Every
// function returns 0 or a result code of result_codes.h; received packets
// arrive through CLIENT_GetMessage as 2,504-byte items whose bodies are the
// host-order records declared beside their builders.
#pragma once

#include "engine/access.h"
#include "engine/cipher.h"
#include "engine/commands/directory.h"
#include "engine/commands/directory_lists.h"
#include "engine/commands/group.h"
#include "engine/commands/message.h"
#include "engine/commands/presence.h"
#include "engine/commands/roaming.h"
#include "engine/commands/session.h"
#include "engine/conn_cb.h"
#include "engine/dispatcher.h"
#include "engine/engine_config.h"
#include "engine/frame.h"
#include "engine/mqueue.h"
#include "engine/packet.h"
#include "engine/result_codes.h"
#include "engine/sys_log.h"
