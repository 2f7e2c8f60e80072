// Joins the conversation store to the side stores: the main database
// object becomes the side stores' conversation operations and directory,
// and the public-service and app-platform stores answer the conversation
// store's questions about their rows. The session layer calls it once at
// launch, after creating the main database object.
#pragma once

namespace store {

void installConversationStore();

}  // namespace store
