#pragma once
// Document texts of a kilobyte and more are kept zstd-compressed in the SQLite file, as BLOBs: a
// match is about 6 KiB of JSON that packs to under 1 KiB, so a version writes a page or so
// rather than a chain of overflow pages, twice (current row and history). Shorter texts stay
// TEXT, as do all rows of files written before.
#include <cstddef>
#include <string>
#include <string_view>

struct sqlite3;

namespace Whitmoor::Server::Store::PackedText {

inline constexpr std::size_t MinPackedBytes = 1024;

// The packed form of text, or empty when text is kept as it is (short, or packs no smaller).
std::string Pack(std::string_view text);

// The text a packed BLOB holds. Throws StoreError(Internal) for a BLOB that is not one.
std::string Unpack(std::string_view packed);

// Registers document_text(data) on db: the JSON text of a data column, packed or not, for the
// JSON functions of queries.
void RegisterSqlFunction(sqlite3* db);

}  // namespace Whitmoor::Server::Store::PackedText
