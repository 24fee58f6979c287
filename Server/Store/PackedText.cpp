#include "Server/Store/PackedText.h"

#include <fmt/format.h>
#include <sqlite3.h>
#include <zstd.h>

#include <memory>
#include <string>

#include "Server/Store/DocumentLimits.h"
#include "Server/Store/IDocumentStore.h"

namespace Whitmoor::Server::Store::PackedText {

namespace {

// Speed over size: packing runs for every version written, often on the writer thread.
constexpr int Level = 1;

struct ContextFree {
    void operator()(ZSTD_CCtx* context) const { ZSTD_freeCCtx(context); }
    void operator()(ZSTD_DCtx* context) const { ZSTD_freeDCtx(context); }
};

ZSTD_CCtx& CompressContext() {
    thread_local std::unique_ptr<ZSTD_CCtx, ContextFree> context(ZSTD_createCCtx());
    return *context;
}

ZSTD_DCtx& DecompressContext() {
    thread_local std::unique_ptr<ZSTD_DCtx, ContextFree> context(ZSTD_createDCtx());
    return *context;
}

[[noreturn]] void Damaged(std::string_view why) {
    throw StoreError(StoreErrorCode::Internal, fmt::format("a stored document is damaged: {}", why));
}

void DocumentText(sqlite3_context* context, int /*count*/, sqlite3_value** values) {
    if (sqlite3_value_type(values[0]) != SQLITE_BLOB) {
        sqlite3_result_value(context, values[0]);
        return;
    }
    try {
        const auto* bytes = static_cast<const char*>(sqlite3_value_blob(values[0]));
        const auto size = static_cast<std::size_t>(sqlite3_value_bytes(values[0]));
        const std::string text = Unpack(std::string_view(bytes, size));
        sqlite3_result_text64(context, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    } catch (const StoreError& error) {
        sqlite3_result_error(context, error.what(), -1);
    }
}

}  // namespace

std::string Pack(std::string_view text) {
    if (text.size() < MinPackedBytes) {
        return {};
    }
    std::string packed(ZSTD_compressBound(text.size()), '\0');
    const std::size_t size =
        ZSTD_compressCCtx(&CompressContext(), packed.data(), packed.size(), text.data(), text.size(), Level);
    if (ZSTD_isError(size) != 0 || size >= text.size()) {
        return {};
    }
    packed.resize(size);
    return packed;
}

std::string Unpack(std::string_view packed) {
    const auto size = ZSTD_getFrameContentSize(packed.data(), packed.size());
    if (size == ZSTD_CONTENTSIZE_ERROR || size == ZSTD_CONTENTSIZE_UNKNOWN) {
        Damaged("not a packed text");
    }
    // Every packed text was a stored document once.
    if (size > DocumentLimits::MaxDocumentBytes) {
        Damaged("a packed text over the size limit");
    }
    std::string text(static_cast<std::size_t>(size), '\0');
    const std::size_t unpacked =
        ZSTD_decompressDCtx(&DecompressContext(), text.data(), text.size(), packed.data(), packed.size());
    if (ZSTD_isError(unpacked) != 0 || unpacked != text.size()) {
        Damaged(ZSTD_isError(unpacked) != 0 ? ZSTD_getErrorName(unpacked) : "a packed text cut short");
    }
    return text;
}

void RegisterSqlFunction(sqlite3* db) {
    const int code = sqlite3_create_function_v2(db, "document_text", 1,
                                                SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                                nullptr, &DocumentText, nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) {
        throw StoreError(StoreErrorCode::Internal, "cannot register the SQLite function document_text");
    }
}

}  // namespace Whitmoor::Server::Store::PackedText
