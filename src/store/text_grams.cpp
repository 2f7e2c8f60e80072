#include "store/text_grams.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>

namespace store {

namespace {

// The term between two tracks: 0xFF is never a byte of an encoded
// character, so no query key holds it.
constexpr char kTrackSeparator[] = "\xFF";

// One character as SQLite's UTF-8 reader takes it: a lead byte and every
// continuation byte after it; malformed forms, surrogates and U+FFFE/FFFF
// read as U+FFFD.
uint32_t readChar(const char* s, size_t size, size_t& at) {
  uint32_t c = static_cast<unsigned char>(s[at++]);
  if (c < 0xC0) return c;
  c = c < 0xE0 ? c - 0xC0 : c < 0xF0 ? c - 0xE0 : c < 0xF8 ? c - 0xF0 : c < 0xFC ? c - 0xF8 : c < 0xFE ? c - 0xFC : 0;
  while (at < size && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80) {
    c = (c << 6) + (0x3F & static_cast<unsigned char>(s[at++]));
  }
  if (c < 0x80 || (c & 0xFFFFF800) == 0xD800 || (c & 0xFFFFFFFE) == 0xFFFE) c = 0xFFFD;
  return c;
}

void writeChar(uint32_t c, std::string& out) {
  auto put = [&out](uint32_t byte) { out.push_back(static_cast<char>(byte & 0xFF)); };
  if (c < 0x80) {
    put(c);
  } else if (c < 0x800) {
    put(0xC0 + ((c >> 6) & 0x1F));
    put(0x80 + (c & 0x3F));
  } else if (c < 0x10000) {
    put(0xE0 + ((c >> 12) & 0x0F));
    put(0x80 + ((c >> 6) & 0x3F));
    put(0x80 + (c & 0x3F));
  } else {
    put(0xF0 + ((c >> 18) & 0x07));
    put(0x80 + ((c >> 12) & 0x3F));
    put(0x80 + ((c >> 6) & 0x3F));
    put(0x80 + (c & 0x3F));
  }
}

// A text in its indexed form with where each character starts, in the
// indexed form and in the text as given.
struct Decoded {
  std::string key;
  std::vector<size_t> starts;  // n + 1 entries, the last one the end
  std::vector<int> source;     // n + 1 entries
};

Decoded decode(const char* text, size_t size) {
  Decoded d;
  d.key.reserve(size);
  for (size_t at = 0; at < size;) {
    d.starts.push_back(d.key.size());
    d.source.push_back(static_cast<int>(at));
    writeChar(readChar(text, size, at), d.key);
  }
  d.starts.push_back(d.key.size());
  d.source.push_back(static_cast<int>(size));
  return d;
}

// How long the terms at a place may be: up to three characters, and in
// the wide form up to seven where that many ASCII characters follow one
// another. Both sides of the index read the same rule from the same
// characters, so a query piece of four to seven ASCII characters stands in
// every text that holds it.
struct GramsForm {
  size_t ascii_longest;
};
constexpr GramsForm kNarrowForm{3};
constexpr GramsForm kWideForm{7};

bool isAscii(const Decoded& d, size_t i) { return d.starts[i + 1] - d.starts[i] == 1; }

size_t longestAt(const Decoded& d, size_t i, const GramsForm& form) {
  const size_t n = d.starts.size() - 1;
  size_t longest = std::min<size_t>(3, n - i);
  if (longest == 3 && form.ascii_longest > 3) {
    size_t run = 0;
    while (run < form.ascii_longest && i + run < n && isAscii(d, i + run)) ++run;
    if (run > 3) longest = run;
  }
  return longest;
}

// Calls term(text, size, same_position, from, to) for every term of the
// text, track by track; from and to are character indexes.
template <typename Term>
int forEachTextGram(const Decoded& d, const GramsForm& form, Term&& term) {
  const size_t n = d.starts.size() - 1;
  for (size_t track = 0; track < 3 && track < n; ++track) {
    if (track > 0) {
      if (int rc = term(kTrackSeparator, 1, false, track, track); rc != SQLITE_OK) return rc;
    }
    for (size_t i = track; i < n; i += 3) {
      const size_t longest = longestAt(d, i, form);
      for (size_t length = longest; length >= 1; --length) {
        const size_t from = d.starts[i], to = d.starts[i + length];
        if (int rc = term(d.key.data() + from, to - from, length != longest, i, i + length); rc != SQLITE_OK) {
          return rc;
        }
      }
    }
  }
  return SQLITE_OK;
}

// The pieces of a query, as character ranges: three characters at a time,
// and the rest as one piece once it is as short as the longest term at
// its place (so the wide form's last piece is rarely a single common
// character).
std::vector<std::pair<size_t, size_t>> pieceRangesOf(const Decoded& d, const GramsForm& form) {
  const size_t n = d.starts.size() - 1;
  std::vector<std::pair<size_t, size_t>> out;
  for (size_t i = 0; i < n;) {
    const size_t to = n - i <= longestAt(d, i, form) ? n : i + 3;
    out.emplace_back(i, to);
    i = to;
  }
  return out;
}

std::vector<std::string> piecesOf(const Decoded& d, const GramsForm& form) {
  std::vector<std::string> out;
  for (const auto& [from, to] : pieceRangesOf(d, form)) {
    out.push_back(d.key.substr(d.starts[from], d.starts[to] - d.starts[from]));
  }
  return out;
}

// The tokenizer keeps no state: one static object stands for each form.
// No argument is the narrow form, which indexes built before the wide
// form was known were written with.
int createGrams(void*, const char** args, int count, Fts5Tokenizer** out) {
  const GramsForm* form = nullptr;
  if (count == 0) form = &kNarrowForm;
  if (count == 1 && std::string_view(args[0]) == kTextGramsWideForm) form = &kWideForm;
  if (!form) return SQLITE_ERROR;
  *out = reinterpret_cast<Fts5Tokenizer*>(const_cast<GramsForm*>(form));
  return SQLITE_OK;
}

void deleteGrams(Fts5Tokenizer*) {}

int tokenizeGrams(Fts5Tokenizer* instance, void* context, int flags, const char* text, int size,
                  int (*token)(void*, int, const char*, int, int, int)) {
  if (!text || size <= 0) return SQLITE_OK;
  const GramsForm& form = *reinterpret_cast<const GramsForm*>(instance);
  const Decoded d = decode(text, static_cast<size_t>(size));
  if ((flags & FTS5_TOKENIZE_QUERY) != 0) {
    // A query: the phrase of its pieces (see above).
    for (const auto& [from, to] : pieceRangesOf(d, form)) {
      const size_t begin = d.starts[from], end = d.starts[to];
      if (int rc = token(context, 0, d.key.data() + begin, static_cast<int>(end - begin), d.source[from],
                         d.source[to]);
          rc != SQLITE_OK) {
        return rc;
      }
    }
    return SQLITE_OK;
  }
  return forEachTextGram(d, form, [&](const char* term, size_t length, bool same, size_t from, size_t to) {
    return token(context, same ? FTS5_TOKEN_COLOCATED : 0, term, static_cast<int>(length), d.source[from],
                 d.source[to]);
  });
}

}  // namespace

fts5_api* fts5Of(sqlite3* db) {
  fts5_api* api = nullptr;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, "select fts5(?1)", -1, &stmt, nullptr) == SQLITE_OK) {
    sqlite3_bind_pointer(stmt, 1, &api, "fts5_api_ptr", nullptr);
    sqlite3_step(stmt);
  }
  sqlite3_finalize(stmt);
  return api;
}

bool registerTextGrams(sqlite3* db) {
  if (!db) return false;
  fts5_api* api = fts5Of(db);
  if (!api || api->iVersion < 2) return false;
  void* user = nullptr;
  fts5_tokenizer found{};
  if (api->xFindTokenizer(api, kTextGramsTokenizer, &user, &found) == SQLITE_OK) return true;
  fts5_tokenizer grams{createGrams, deleteGrams, tokenizeGrams};
  return api->xCreateTokenizer(api, kTextGramsTokenizer, nullptr, &grams, nullptr) == SQLITE_OK;
}

std::string searchKeyOf(const std::string& text) {
  std::string lowered = text.substr(0, text.find('\0'));
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return decode(lowered.data(), lowered.size()).key;
}

std::vector<std::string> queryGramsOf(const std::string& key, bool wide) {
  return piecesOf(decode(key.data(), key.size()), wide ? kWideForm : kNarrowForm);
}

std::vector<std::vector<std::string>> textGramsOf(const std::string& key, bool wide) {
  std::vector<std::vector<std::string>> positions;
  const GramsForm& form = wide ? kWideForm : kNarrowForm;
  const Decoded d = decode(key.data(), key.size());
  forEachTextGram(d, form, [&](const char* term, size_t length, bool same, size_t, size_t) {
    if (!same) positions.emplace_back();
    positions.back().emplace_back(term, length);
    return SQLITE_OK;
  });
  return positions;
}

}  // namespace store
