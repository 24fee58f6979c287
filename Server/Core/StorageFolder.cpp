/*
 * Serves public files out of one folder and copies new ones in. Read decodes the request path
 * once, has Resolve check it segment by segment, then asks the file system for the real location
 * and compares that with the real root before opening the file. Put goes through the same segment
 * check but takes its path as plain text. A malformed path ends in InvalidArgument, while every
 * failed lookup in Read gives NotFound.
 */
#include "Server/Core/StorageFolder.h"

#include <cctype>
#include <fstream>
#include <sstream>

#include "Server/Core/ApiError.h"

namespace Whitmoor::Server::Core {

namespace fs = std::filesystem;

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Decodes in a single pass: "%252e" becomes "%2e", and the leftover '%' is then refused by
// IsPlainSegment. "%2F" turns into a real '/', which Resolve splits on, so the segment checks must
// run on the decoded text.
std::string PercentDecode(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        // Both hex digits must be there: in "a%4", i is 1 and the size 3, so 3 >= 3 throws before
        // text[3] is read.
        if (i + 2 >= text.size()) {
            throw ApiError(ErrorStatus::InvalidArgument, "Invalid storage path: bad percent-encoding");
        }
        int high = HexValue(text[i + 1]);
        int low = HexValue(text[i + 2]);
        if (high < 0 || low < 0) {
            throw ApiError(ErrorStatus::InvalidArgument, "Invalid storage path: bad percent-encoding");
        }
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    return out;
}

bool IsPlainSegment(std::string_view segment) {
    if (segment.empty() || segment.size() > 255 || segment.front() == '.') {
        return false;  // also rules out "." and ".." and hidden files
    }
    for (char c : segment) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                  c == '-' || c == '.';
        if (!ok) {
            return false;
        }
    }
    return true;
}

// Compares whole path components, so a root of /data/storage does not match /data/storage2/x as a
// text prefix would. Both paths must be canonical already, because ".." gets no special treatment
// here.
bool IsInside(const fs::path& root, const fs::path& candidate) {
    auto r = root.begin();
    auto c = candidate.begin();
    for (; r != root.end(); ++r, ++c) {
        if (c == candidate.end() || *r != *c) {
            return false;
        }
    }
    // The root itself is not inside: at least one component must be left over.
    return c != candidate.end();
}

}  // namespace

StorageFolder::StorageFolder(fs::path root, std::string bucket)
    : _root(std::move(root)), _bucket(std::move(bucket)) {}

fs::path StorageFolder::Resolve(std::string_view decoded) const {
    fs::path relative;
    std::size_t start = 0;
    while (true) {
        std::size_t slash = decoded.find('/', start);
        std::string_view segment =
            decoded.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        // Empty segments fail too, which refuses an empty path and a leading, trailing or doubled
        // '/'.
        if (!IsPlainSegment(segment)) {
            throw ApiError(
                ErrorStatus::InvalidArgument,
                "Invalid storage path: segments are A-Z, a-z, 0-9, _, - and . and may not start with .");
        }
        relative /= std::string(segment);
        if (slash == std::string_view::npos) {
            break;
        }
        start = slash + 1;
    }
    return relative;
}

StoredFile StorageFolder::Read(std::string_view bucket, std::string_view rawPath) const {
    if (bucket != _bucket) {
        throw ApiError(ErrorStatus::NotFound, "No such bucket");
    }
    fs::path relative = Resolve(PercentDecode(rawPath));
    std::error_code ec;
    // The root is resolved as well; otherwise a storage folder reached through a link would never
    // match the real paths below it.
    fs::path realRoot = fs::canonical(_root, ec);
    if (ec) {
        throw ApiError(ErrorStatus::NotFound, "No such object");
    }
    fs::path real = fs::canonical(realRoot / relative, ec);
    if (ec || !IsInside(realRoot, real) || !fs::is_regular_file(real, ec)) {
        throw ApiError(ErrorStatus::NotFound, "No such object");
    }
    auto size = fs::file_size(real, ec);
    // The whole file is held in memory below, so its size is bounded first; exactly MaxFileBytes
    // still passes.
    if (ec || size > MaxFileBytes) {
        throw ApiError(ErrorStatus::NotFound, "No such object");
    }
    // The resolved path holds no links, so what is opened is what was checked.
    std::ifstream in(real, std::ios::binary);
    if (!in) {
        throw ApiError(ErrorStatus::NotFound, "No such object");
    }
    std::ostringstream bytes;
    // An empty file inserts no characters and sets the stream's failbit, but str() still returns
    // the empty string.
    bytes << in.rdbuf();
    return StoredFile{ContentTypeFor(real), std::move(bytes).str()};
}

void StorageFolder::Put(const std::string& relativePath, const fs::path& source) const {
    fs::path target = _root / Resolve(relativePath);
    fs::create_directories(target.parent_path());
    fs::copy_file(source, target, fs::copy_options::overwrite_existing);
}

// The extension is lower-cased first, so "A.PNG" is image/png. Read passes the resolved path, so
// for a link the target's extension decides.
std::string StorageFolder::ContentTypeFor(const fs::path& path) {
    std::string ext = path.extension().string();
    for (auto& c : ext) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (ext == ".png")
        return "image/png";
    if (ext == ".jpg" || ext == ".jpeg")
        return "image/jpeg";
    if (ext == ".svg")
        return "image/svg+xml";
    if (ext == ".json")
        return "application/json";
    if (ext == ".txt")
        return "text/plain; charset=utf-8";
    return "application/octet-stream";
}

}  // namespace Whitmoor::Server::Core
