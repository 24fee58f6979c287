#pragma once
// The JSON type of every backend body and document: ordered, because documents keep the key
// order they were written with and clients depend on the order of maps.

#include <nlohmann/json.hpp>

namespace Whitmoor::Platform::Backend {

using Json = nlohmann::ordered_json;

}  // namespace Whitmoor::Platform::Backend
