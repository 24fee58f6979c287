#pragma once
// The device's key-value preference store: integers, floats and texts by key, kept in one JSON
// file that every change rewrites at once by atomic replace (write a temporary file, then rename),
// so a crash leaves the old or the new file, never half of one; the file is readable by the user
// alone. A file that does not parse is set aside (renamed with a ".damaged" suffix) and the store
// starts empty. Main thread only.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace Whitmoor::Platform::Engine {

class PreferenceStore {
public:
    static constexpr const char* FileName = "preferences.json";

    // Reads `folder`/preferences.json; the folder is made on the first write.
    explicit PreferenceStore(std::filesystem::path folder);

    // The user's preference folder for this app (SDL_GetPrefPath), or nothing when the platform has none.
    static std::optional<std::filesystem::path> DefaultFolder();

    // A value stored under another type reads as absent: the default.
    std::int64_t GetInt(std::string_view key, std::int64_t defaultValue = 0) const;
    double GetFloat(std::string_view key, double defaultValue = 0.0) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
    bool HasKey(std::string_view key) const;

    // Each write goes to the file before it returns; a failed write is logged and the value kept
    // in memory, so the game carries on.
    void SetInt(std::string_view key, std::int64_t value);
    void SetFloat(std::string_view key, double value);
    void SetString(std::string_view key, std::string_view value);
    void DeleteKey(std::string_view key);
    void DeleteAll();

    const std::filesystem::path& FilePath() const { return _file; }
    // Whether the last write reached the disk.
    bool LastWriteSucceeded() const { return _lastWriteOk; }

private:
    void Load();
    void Save();

    std::filesystem::path _folder;
    std::filesystem::path _file;
    nlohmann::ordered_json _values = nlohmann::ordered_json::object();
    bool _lastWriteOk = true;
};

}  // namespace Whitmoor::Platform::Engine
