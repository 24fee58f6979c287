/*
 * Turns a JSON term table into texts looked up by key and language. The shared instance is built
 * once: it searches the candidate folders, parses the first file found, then matches the
 * environment's locale against the language codes. Texts are stored under a language's name, not
 * its code, so the current language is held as a name too. A failed load is logged and leaves an
 * empty table, on which lookups still work.
 */
#include "Platform/Localization/TermTable.h"

#include <spdlog/spdlog.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace Whitmoor::Platform::Localization {

namespace {

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        // The cast matters: tolower is undefined for a negative char, which a non-ASCII byte can
        // be.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

}  // namespace

TermTable TermTable::Parse(std::string_view text) {
    // With exceptions off, malformed JSON gives a discarded value and ends in the same error as a
    // wrong shape. The document is const, where [] needs an existing key, so each contains check
    // must come before its lookup.
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object() || !json.contains("languages") ||
        !json["languages"].is_array() || !json.contains("terms") || !json["terms"].is_object()) {
        throw std::runtime_error("The term table is not a table of languages and terms");
    }
    TermTable table;
    for (const auto& language : json["languages"]) {
        if (!language.is_object() || !language.contains("name") || !language["name"].is_string() ||
            !language.contains("code") || !language["code"].is_string()) {
            throw std::runtime_error("A language of the term table has no name or code");
        }
        table._languages.push_back(
            {language["name"].get<std::string>(), language["code"].get<std::string>()});
    }
    if (table._languages.empty()) {
        throw std::runtime_error("The term table offers no language");
    }
    for (const auto& [key, texts] : json["terms"].items()) {
        if (!texts.is_object()) {
            throw std::runtime_error("The term " + key + " has no texts");
        }
        // The entry is made before any text is read, so a term with no usable texts still counts
        // for HasTerm and Keys, while Find gives nothing. Values that aren't strings are skipped.
        auto& entry = table._terms[key];
        for (const auto& [language, value] : texts.items()) {
            if (value.is_string()) {
                entry.insert_or_assign(language, value.get<std::string>());
            }
        }
    }
    // The emptiness check above makes front() valid.
    table._current = table._languages.front().name;
    return table;
}

TermTable TermTable::Load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw std::runtime_error("Cannot read the term table " + file.string());
    }
    std::stringstream text;
    text << in.rdbuf();
    return Parse(text.str());
}

std::optional<std::filesystem::path> TermTable::FindPackagedFile() {
    std::vector<std::filesystem::path> roots;
    if (const char* dirs = std::getenv("WHITMOOR_ASSETS_DIR"); dirs != nullptr && *dirs != '\0') {
        std::stringstream list(dirs);
        std::string dir;
        // Empty parts are skipped, so "a::b" gives a and b; an empty root would mean the working
        // directory.
        while (std::getline(list, dir, ':')) {
            if (!dir.empty()) {
                roots.emplace_back(dir);
            }
        }
    }
    // The error code overloads don't throw: an unreadable link only drops this root, and a missing
    // candidate below moves the search on.
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        roots.push_back(self.parent_path() / "Assets");
    }
    roots.emplace_back(WHITMOOR_SOURCE_ASSETS_DIR);
    for (const auto& root : roots) {
        const auto candidate = root / FileName;
        if (std::filesystem::is_regular_file(candidate, error)) {
            return candidate;
        }
    }
    return std::nullopt;
}

TermTable& TermTable::Instance() {
    static TermTable table = [] {
        if (const auto file = FindPackagedFile()) {
            // Catching here lets the static finish with an empty table; an escaping exception
            // would make the next call load again.
            try {
                TermTable loaded = Load(*file);
                loaded.SetCurrentLanguage(loaded.LanguageForLocale(DeviceLocale()));
                return loaded;
            } catch (const std::exception& failure) {
                spdlog::error("{}", failure.what());
            }
        } else {
            spdlog::error("The term table {} is missing; texts show their keys", FileName);
        }
        return TermTable();
    }();
    return table;
}

std::string TermTable::DeviceLocale() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        // A variable set to an empty string counts as unset.
        if (const char* value = std::getenv(variable); value != nullptr && *value != '\0') {
            return value;
        }
    }
    return {};
}

std::optional<std::size_t> TermTable::IndexOf(std::string_view languageName) const {
    for (std::size_t i = 0; i < _languages.size(); ++i) {
        if (_languages[i].name == languageName) {
            return i;
        }
    }
    return std::nullopt;
}

bool TermTable::SetCurrentLanguage(std::string_view languageName) {
    if (!IndexOf(languageName)) {
        return false;
    }
    _current = std::string(languageName);
    return true;
}

std::string TermTable::LanguageForLocale(std::string_view locale) const {
    const std::string wanted = Lower(locale);
    for (const auto& language : _languages) {
        const std::string code = Lower(language.code);
        // The code must end where the locale ends or at a separator, so "ja" matches "ja_JP.UTF-8"
        // at the underscore, but "en" doesn't match "eng". The first match in table order wins.
        if (wanted.rfind(code, 0) == 0 && (wanted.size() == code.size() || wanted[code.size()] == '_' ||
                                           wanted[code.size()] == '-' || wanted[code.size()] == '.')) {
            return language.name;
        }
    }
    return _languages.empty() ? std::string() : _languages.front().name;
}

std::optional<std::string> TermTable::Find(std::string_view key, std::string_view languageName) const {
    const auto term = _terms.find(key);
    if (term == _terms.end()) {
        return std::nullopt;
    }
    const auto text = term->second.find(languageName);
    if (text == term->second.end() || text->second.empty()) {
        return std::nullopt;
    }
    return text->second;
}

std::string TermTable::Get(std::string_view key) const {
    if (auto text = Find(key, _current)) {
        return *text;
    }
    // Misses are remembered by key alone, so a key logged in one language isn't logged again after
    // a switch.
    if (!_reportedMissing.contains(key)) {
        spdlog::warn("No {} text for the term {}", _current, key);
        _reportedMissing.emplace(key);
    }
    return std::string(key);
}

// Keys come out sorted, as the map orders them, not in file order.
std::vector<std::string> TermTable::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(_terms.size());
    for (const auto& [key, texts] : _terms) {
        keys.push_back(key);
    }
    return keys;
}

}  // namespace Whitmoor::Platform::Localization
