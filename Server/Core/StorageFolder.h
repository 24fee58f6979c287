#pragma once
// Public files under the storage folder, served as /v1/storage/BUCKET/PATH. No path a client
// sends can name a file outside the folder: segments are checked after percent-decoding, and the
// resolved real path (symbolic links followed) must still lie inside. Thread-safe (read-only).
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace Whitmoor::Server::Core {

struct StoredFile {
    std::string ContentType;
    std::string Bytes;
};

class StorageFolder {
public:
    StorageFolder(std::filesystem::path root, std::string bucket);

    // rawPath is the part after "/v1/storage/BUCKET/", still percent-encoded. Throws
    // ApiError(NotFound) for a missing file or another bucket, ApiError(InvalidArgument) for a
    // path that is not a plain relative path of [A-Za-z0-9._-] segments.
    StoredFile Read(std::string_view bucket, std::string_view rawPath) const;
    // Copies a local file into the folder under relativePath (same checks), making folders.
    void Put(const std::string& relativePath, const std::filesystem::path& source) const;

    static std::string ContentTypeFor(const std::filesystem::path& path);
    const std::string& Bucket() const { return _bucket; }
    const std::filesystem::path& Root() const { return _root; }

    static constexpr std::size_t MaxFileBytes = 32 * 1024 * 1024;

private:
    std::filesystem::path Resolve(std::string_view decodedPath) const;
    std::filesystem::path _root;
    std::string _bucket;
};

}  // namespace Whitmoor::Server::Core
