#pragma once
// Checks on document data and field-path updates from clients, and the merge of updates into a
// document (the same merge the stores make, so access rules and size limits see the result).
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace Whitmoor::Server::Core {

using Json = nlohmann::ordered_json;

class DocumentData {
public:
    // Whole-document data: an object, at most 1 MiB, no key starting with "$" except the exact
    // server-timestamp marker {"$serverTimestamp":true}. Throws ApiError(InvalidArgument or
    // PayloadTooLarge).
    static void ValidateData(const Json& data);
    // A value inside data or an update (any JSON; the same key rules as ValidateData).
    static void ValidateValue(const Json& value);
    // {"a.b.c": value, ...}: a non-empty object of valid field paths, none a prefix of another.
    static void ValidateUpdates(const Json& updates);
    // "a.b.c" -> {"a","b","c"}; each segment 1 to 128 characters of [A-Za-z0-9_-]. Throws
    // ApiError(InvalidArgument).
    static std::vector<std::string> SplitFieldPath(std::string_view fieldPath);
    // data with each update applied; missing intermediate maps are created. Throws
    // ApiError(InvalidArgument) when a path passes through a value that is not a map.
    static Json ApplyUpdates(Json data, const Json& updates);
    static bool IsServerTimestampMarker(const Json& value);
    // Throws ApiError(PayloadTooLarge) when the serialized data exceeds 1 MiB.
    static void CheckSize(const Json& data);
};

}  // namespace Whitmoor::Server::Core
