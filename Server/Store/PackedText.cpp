/*
 * Compresses document texts with zstd and restores them, both for C++ callers and inside SQL
 * through document_text. Pack and Unpack borrow a zstd context from a process-wide pool for the
 * length of one call, so threads share the pool but not a context in use. An empty result from
 * Pack tells the caller to store the plain text, which is why DocumentText has to accept both
 * forms.
 */
#include "Server/Store/PackedText.h"

#include <fmt/format.h>
#include <sqlite3.h>
#include <zstd.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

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

// A few contexts shared by every thread rather than one per thread: a context costs some
// hundreds of kilobytes, and hundreds of worker threads pack and unpack. Contexts made past the
// few kept (many at once) are freed when they are given back.
template <typename Context, Context* (*Create)()>
class ContextPool {
public:
    using Owned = std::unique_ptr<Context, ContextFree>;

    // Holds a context for one scope and gives it back on every way out, a thrown StoreError
    // included. It can be neither copied nor moved; Take returns it by C++17's guaranteed elision.
    class Lease {
    public:
        Lease(ContextPool& pool, Owned context) : _pool(pool), _context(std::move(context)) {}
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ~Lease() { _pool.GiveBack(std::move(_context)); }
        Context* get() const { return _context.get(); }

    private:
        ContextPool& _pool;
        Owned _context;
    };

    // The lock covers only the look at _idle. Creating a context happens outside it, so a slow
    // allocation does not hold up other threads.
    Lease Take() {
        {
            std::lock_guard lock(_mutex);
            if (!_idle.empty()) {
                Owned context = std::move(_idle.back());
                _idle.pop_back();
                return Lease(*this, std::move(context));
            }
        }
        Owned context(Create());
        if (!context) {
            throw StoreError(StoreErrorCode::Internal, "out of memory for a zstd context");
        }
        return Lease(*this, std::move(context));
    }

private:
    static constexpr std::size_t MaxIdle = 8;

    // With 12 leases out at once and none idle, the first 8 given back are kept and the other 4
    // are freed as the parameter goes away.
    void GiveBack(Owned context) {
        std::lock_guard lock(_mutex);
        if (_idle.size() < MaxIdle) {
            _idle.push_back(std::move(context));
        }
    }

    std::mutex _mutex;
    std::vector<Owned> _idle;
};

ContextPool<ZSTD_CCtx, ZSTD_createCCtx>& CompressContexts() {
    static ContextPool<ZSTD_CCtx, ZSTD_createCCtx> pool;
    return pool;
}

ContextPool<ZSTD_DCtx, ZSTD_createDCtx>& DecompressContexts() {
    static ContextPool<ZSTD_DCtx, ZSTD_createDCtx> pool;
    return pool;
}

[[noreturn]] void Damaged(std::string_view why) {
    throw StoreError(StoreErrorCode::Internal, fmt::format("a stored document is damaged: {}", why));
}

void DocumentText(sqlite3_context* context, int /*count*/, sqlite3_value** values) {
    // A value that is not a BLOB, such as plain TEXT or NULL, goes through unchanged.
    if (sqlite3_value_type(values[0]) != SQLITE_BLOB) {
        sqlite3_result_value(context, values[0]);
        return;
    }
    // SQLite's C code calls this function, so a damaged BLOB is reported as an SQL error rather
    // than as a StoreError thrown through C frames.
    try {
        const auto* bytes = static_cast<const char*>(sqlite3_value_blob(values[0]));
        const auto size = static_cast<std::size_t>(sqlite3_value_bytes(values[0]));
        const std::string text = Unpack(std::string_view(bytes, size));
        // SQLITE_TRANSIENT makes SQLite take its own copy; text is destroyed at the end of this
        // block.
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
    // The buffer has zstd's worst-case size, so text that does not compress cannot fail for lack
    // of room.
    std::string packed(ZSTD_compressBound(text.size()), '\0');
    const auto context = CompressContexts().Take();
    const std::size_t size =
        ZSTD_compressCCtx(context.get(), packed.data(), packed.size(), text.data(), text.size(), Level);
    // A zstd error also ends in an empty result: the document is then stored as plain text instead
    // of failing the write.
    if (ZSTD_isError(size) != 0 || size >= text.size()) {
        return {};
    }
    packed.resize(size);
    return packed;
}

std::string Unpack(std::string_view packed) {
    const auto size = ZSTD_getFrameContentSize(packed.data(), packed.size());
    // The size comes from the frame header and decides the allocation below, so both special
    // values and sizes over the limit must be turned away first.
    if (size == ZSTD_CONTENTSIZE_ERROR || size == ZSTD_CONTENTSIZE_UNKNOWN) {
        Damaged("not a packed text");
    }
    // Every packed text was a stored document once.
    if (size > DocumentLimits::MaxDocumentBytes) {
        Damaged("a packed text over the size limit");
    }
    std::string text(static_cast<std::size_t>(size), '\0');
    const auto context = DecompressContexts().Take();
    const std::size_t unpacked =
        ZSTD_decompressDCtx(context.get(), text.data(), text.size(), packed.data(), packed.size());
    if (ZSTD_isError(unpacked) != 0 || unpacked != text.size()) {
        Damaged(ZSTD_isError(unpacked) != 0 ? ZSTD_getErrorName(unpacked) : "a packed text cut short");
    }
    return text;
}

void RegisterSqlFunction(sqlite3* db) {
    // The registration belongs to this one connection; each connection whose SQL uses
    // document_text needs its own.
    const int code = sqlite3_create_function_v2(db, "document_text", 1,
                                                SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                                nullptr, &DocumentText, nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) {
        throw StoreError(StoreErrorCode::Internal, "cannot register the SQLite function document_text");
    }
}

}  // namespace Whitmoor::Server::Store::PackedText
