// Every limit of the conversation store.
#pragma once

namespace store {

constexpr int kConversationListRows = 100;  // the conversation list
constexpr int kForwardListRows = 60;        // forwarding targets
constexpr int kConversationPageRows = 20;   // one page of all conversations
constexpr int kRecentContactRows = 10;      // recent single chats and groups
constexpr int kRecordPageRows = 20;         // one page of a chat
constexpr int kGroupLogoMembers = 4;        // faces in a merged group logo
constexpr int kSearchPageLeadRows = 10;     // records shown before a search hit

// A split single chat merges once its first message from the peer is older.
constexpr int kMassMergeAgeSeconds = 259200;

}  // namespace store
