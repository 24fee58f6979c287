/*
 * Holds the preferences as one JSON object in memory and mirrors it to a file. The constructor
 * loads the file once; after that the getters read memory alone, and a setter changes memory first
 * and then has Save write the whole object. Save fills a temporary file and renames it over the
 * real one, recording the outcome in _lastWriteOk. Load keeps _values an object whatever the file
 * holds, which the keyed lookups and assignments rely on.
 */
#include "Platform/Engine/Preferences/PreferenceStore.h"

#include <SDL2/SDL.h>
#include <spdlog/spdlog.h>

#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

namespace Whitmoor::Platform::Engine {

// _file is built from _folder, not from the moved-from parameter, so _folder has to stay declared
// before _file in the class.
PreferenceStore::PreferenceStore(std::filesystem::path folder)
    : _folder(std::move(folder)), _file(_folder / FileName) {
    Load();
}

std::optional<std::filesystem::path> PreferenceStore::DefaultFolder() {
    char* path = SDL_GetPrefPath("Whitmoor", "Whitmoor");
    if (path == nullptr) {
        return std::nullopt;
    }
    std::filesystem::path folder(path);
    // SDL allocated the string and the path object has its own copy, so it is released here with
    // SDL's own free.
    SDL_free(path);
    return folder;
}

void PreferenceStore::Load() {
    std::error_code error;
    // No file is the normal first run: _values stays the empty object and nothing is logged. The
    // error_code overload keeps a failed lookup from throwing.
    if (!std::filesystem::exists(_file, error)) {
        return;
    }
    std::ifstream in(_file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // The false turns off parse exceptions, so bad text comes back as a discarded value. An empty
    // file, or valid JSON such as a top-level array, also takes the damaged path below.
    auto parsed = nlohmann::ordered_json::parse(text.str(), nullptr, false);
    if (!parsed.is_discarded() && parsed.is_object()) {
        _values = std::move(parsed);
        return;
    }
    // Keep the damaged file for a look later rather than overwrite it with the next write.
    const auto stamp =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    auto aside = _file;
    aside += ".damaged-" + std::to_string(stamp);
    std::filesystem::rename(_file, aside, error);
    spdlog::warn("The preference file was damaged; set aside as {} and starting empty",
                 aside.filename().string());
    _values = nlohmann::ordered_json::object();
}

void PreferenceStore::Save() {
    std::error_code error;
    std::filesystem::create_directories(_folder, error);
    auto temporary = _file;
    // The process id keeps two running copies from writing the same temporary file. It sits in the
    // same folder as the target, so the rename stays within one file system.
    temporary += ".tmp-" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << _values.dump(2);
        out.flush();
        // Read after the flush, so a failed open, write or flush all give false. The enclosing
        // block then closes the stream before the file is renamed.
        _lastWriteOk = static_cast<bool>(out);
    }
    if (_lastWriteOk) {
        // The store holds the sign-in token: readable by the user alone.
        std::filesystem::permissions(temporary,
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::replace, error);
        // Flush to the disk before the rename, so the new name never points at missing data.
        if (FILE* handle = std::fopen(temporary.c_str(), "rb"); handle != nullptr) {
            ::fsync(fileno(handle));
            std::fclose(handle);
        }
        std::filesystem::rename(temporary, _file, error);
        _lastWriteOk = !error;
    }
    // Reached after a failed write or a failed rename; the previous preference file is still in
    // place, and the leftover temporary is removed.
    if (!_lastWriteOk) {
        std::filesystem::remove(temporary, error);
        spdlog::error("Cannot write the preference file {}", _file.filename().string());
    }
}

std::int64_t PreferenceStore::GetInt(std::string_view key, std::int64_t defaultValue) const {
    const auto found = _values.find(key);
    // The type is tested before get, which would otherwise convert a float silently or throw on a
    // text.
    if (found == _values.end() || !found->is_number_integer()) {
        return defaultValue;
    }
    return found->get<std::int64_t>();
}

double PreferenceStore::GetFloat(std::string_view key, double defaultValue) const {
    const auto found = _values.find(key);
    // A whole number stored by SetInt does not count as a float here. SetFloat with 3 still reads
    // back after a reload, because the JSON writer puts it out as 3.0.
    if (found == _values.end() || !found->is_number_float()) {
        return defaultValue;
    }
    return found->get<double>();
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
    const auto found = _values.find(key);
    if (found == _values.end() || !found->is_string()) {
        return std::string(defaultValue);
    }
    return found->get<std::string>();
}

bool PreferenceStore::HasKey(std::string_view key) const {
    return _values.contains(key);
}

void PreferenceStore::SetInt(std::string_view key, std::int64_t value) {
    _values[std::string(key)] = value;
    Save();
}

void PreferenceStore::SetFloat(std::string_view key, double value) {
    _values[std::string(key)] = value;
    Save();
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
    _values[std::string(key)] = std::string(value);
    Save();
}

void PreferenceStore::DeleteKey(std::string_view key) {
    // erase returns how many entries went, so deleting an absent key causes no write.
    if (_values.erase(std::string(key)) > 0) {
        Save();
    }
}

void PreferenceStore::DeleteAll() {
    _values = nlohmann::ordered_json::object();
    Save();
}

}  // namespace Whitmoor::Platform::Engine
