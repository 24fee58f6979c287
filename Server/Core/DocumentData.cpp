/*
 * Validates the JSON that clients send as documents or field-path updates, and merges updates into
 * a document. ValidateData and ValidateUpdates share the recursive ValidateValue, which enforces
 * the key rules at every depth. ValidateUpdates and ApplyUpdates both split paths with
 * SplitFieldPath. Failures are thrown as ApiError. ApplyUpdates does not check overlapping paths
 * or the size of its result, so those need ValidateUpdates and CheckSize.
 */
#include "Server/Core/DocumentData.h"

#include <fmt/format.h>

#include <set>

#include "Server/Core/ApiError.h"
#include "Server/Core/Limits.h"
#include "Server/Core/ResourcePath.h"

namespace Whitmoor::Server::Core {

namespace {

void ValidateKey(std::string_view key) {
    if (!key.empty() && key.front() == '$') {
        throw ApiError(ErrorStatus::InvalidArgument,
                       fmt::format("Invalid key \"{}\": keys starting with $ are reserved", key));
    }
}

}  // namespace

// The match is exact: {"$serverTimestamp":false}, or a marker with a second member, does not count
// and is then refused by ValidateKey for its $ key.
bool DocumentData::IsServerTimestampMarker(const Json& value) {
    return value.is_object() && value.size() == 1 && value.contains("$serverTimestamp") &&
           value["$serverTimestamp"].is_boolean() && value["$serverTimestamp"].get<bool>();
}

void DocumentData::ValidateValue(const Json& value) {
    // This test has to precede the key check, which would reject the marker's own key.
    if (IsServerTimestampMarker(value)) {
        return;
    }
    if (value.is_object()) {
        for (const auto& [key, child] : value.items()) {
            ValidateKey(key);
            ValidateValue(child);
        }
    } else if (value.is_array()) {
        for (const auto& child : value) {
            ValidateValue(child);
        }
    }
}

void DocumentData::CheckSize(const Json& data) {
    if (data.dump().size() > Limits::MaxDocumentBytes) {
        throw ApiError(ErrorStatus::PayloadTooLarge, "Document exceeds 1 MiB");
    }
}

void DocumentData::ValidateData(const Json& data) {
    if (!data.is_object()) {
        throw ApiError(ErrorStatus::InvalidArgument, "\"data\" must be an object");
    }
    // ValidateValue accepts a marker, so one standing for the whole document must be refused here.
    if (IsServerTimestampMarker(data)) {
        throw ApiError(ErrorStatus::InvalidArgument, "\"data\" must be an object, not a server timestamp");
    }
    ValidateValue(data);
    CheckSize(data);
}

// "a.b" yields "a", then continues after the dot and yields "b". The loop takes at least one
// segment, so the result is never empty and ApplyUpdates can use back().
std::vector<std::string> DocumentData::SplitFieldPath(std::string_view fieldPath) {
    std::vector<std::string> segments;
    std::size_t start = 0;
    while (true) {
        std::size_t dot = fieldPath.find('.', start);
        std::string_view segment =
            fieldPath.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (!ResourcePath::IsValidSegment(segment)) {
            throw ApiError(
                ErrorStatus::InvalidArgument,
                fmt::format(
                    "Invalid field path \"{}\": each name is 1 to 128 characters of A-Z, a-z, 0-9, _ or -",
                    fieldPath));
        }
        segments.emplace_back(segment);
        if (dot == std::string_view::npos) {
            break;
        }
        start = dot + 1;
    }
    return segments;
}

void DocumentData::ValidateUpdates(const Json& updates) {
    if (!updates.is_object() || updates.empty()) {
        throw ApiError(ErrorStatus::InvalidArgument, "\"updates\" must be a non-empty object");
    }
    if (updates.size() > Limits::MaxUpdateKeys) {
        throw ApiError(ErrorStatus::InvalidArgument, "Too many field paths in one update");
    }
    std::set<std::string> paths;
    for (const auto& [key, value] : updates.items()) {
        // Called only for its exception on a bad path; the segments are not needed here.
        SplitFieldPath(key);
        ValidateValue(value);
        paths.insert(key);
    }
    // "a" and "a.b" in one update would make the result depend on the order of application.
    for (const auto& path : paths) {
        // Each dot ends one shorter path: for "a.b.c" the set is searched for "a" and then "a.b".
        for (std::size_t dot = path.find('.'); dot != std::string::npos; dot = path.find('.', dot + 1)) {
            std::string prefix = path.substr(0, dot);
            if (paths.count(prefix) != 0) {
                throw ApiError(ErrorStatus::InvalidArgument,
                               fmt::format("Field path \"{}\" overlaps \"{}\"", prefix, path));
            }
        }
    }
}

// Works on its own copy of data, so an exception midway leaves no half-merged document with the
// caller. {"a":{"b":1}} with "a.c" set to 2 becomes {"a":{"b":1,"c":2}}.
Json DocumentData::ApplyUpdates(Json data, const Json& updates) {
    if (!data.is_object()) {
        data = Json::object();
    }
    for (const auto& [key, value] : updates.items()) {
        auto segments = SplitFieldPath(key);
        Json* node = &data;
        for (std::size_t i = 0; i + 1 < segments.size(); ++i) {
            // Must be read before operator[], which inserts a null for an absent key. A null that
            // was already there is not missing, so a path through it is refused.
            bool missing = !node->contains(segments[i]);
            Json& child = (*node)[segments[i]];
            if (missing) {
                child = Json::object();
            } else if (!child.is_object()) {
                throw ApiError(
                    ErrorStatus::InvalidArgument,
                    fmt::format("Field path \"{}\" passes through a value that is not a map", key));
            }
            // The step down comes after the insertion, because adding a key to an ordered_json
            // object can move its other members and leave older references dangling.
            node = &child;
        }
        (*node)[segments.back()] = value;
    }
    return data;
}

}  // namespace Whitmoor::Server::Core
