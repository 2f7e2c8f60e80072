// The two threads of a connection: the receive thread reads frames and hands
// each packet to the dispatcher; the keep-alive thread sends the heartbeat.
// Both run while the context's running flag is set and are joined by
// CLIENT_UnInit (or the next connect) before the context goes away.
#pragma once

struct _ConnCB;

void CLIENT_RecvThread(_ConnCB* context);
void CLIENT_AliveThread(_ConnCB* context);
