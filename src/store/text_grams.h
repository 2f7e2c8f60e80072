// The character grams behind the message index: a full-text tokenizer
// ("text_grams") that finds any piece of a text as one term or one short
// phrase, registered on every connection the store opens.
//
// A text of n characters is written as three tracks, one for the
// characters at offsets 0, 3, 6 ..., one for 1, 4, 7 ... and one for
// 2, 5, 8 ...; a separator term no query can hold stands between the
// tracks. At each place of a track stand the character there, the two
// characters from there and the three characters from there (fewer at the
// end of the text), as terms of the same position.
//
// A query of up to three characters is then one term. A longer one is the
// phrase of its three-character pieces and its last one or two
// characters: "meeting" is "mee" "tin" "g", found exactly where the text
// holds it, whichever track it starts in.
//
// In the wide form (the tokenizer's argument "ascii7") a place also holds
// the four to seven characters from there where they are all ASCII, and
// a query's rest is one piece as soon as it is no longer than that: a
// word of up to seven letters ("test", "meeting") is one term, a longer
// one a phrase of pieces of three characters and more ("documents" is
// "doc" "uments"). A single letter is in most texts that hold any words;
// a search whose last piece is one letter reads through all of them, and
// a phrase costs the search about twice one term.
//
// Both sides read characters the way SQLite's LIKE reads UTF-8, so a
// malformed byte is the same character in a text and in a query.
#pragma once

#include <sqlite3.h>

#include <string>
#include <vector>

namespace store {

inline constexpr const char* kTextGramsTokenizer = "text_grams";
inline constexpr const char* kTextGramsWideForm = "ascii7";

// The connection's full-text module (nullptr without one).
fts5_api* fts5Of(sqlite3* db);

// Makes the tokenizer known to the connection (once; later calls find it).
// Answers false when the connection has no full-text module.
bool registerTextGrams(sqlite3* db);

// The text as the index writes it: cut at the first NUL (where LIKE stops
// reading), ASCII letters lowered, each character decoded and encoded again
// the way SQLite reads UTF-8.
std::string searchKeyOf(const std::string& text);

// The terms a query text is looked up by, in phrase order.
std::vector<std::string> queryGramsOf(const std::string& key, bool wide = true);

// The terms of a text, track by track; a position of several terms is
// one entry. Exposed for the tests.
std::vector<std::vector<std::string>> textGramsOf(const std::string& key, bool wide = true);

}  // namespace store
