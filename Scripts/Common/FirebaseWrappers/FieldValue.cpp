/*
 * Builds the server-time marker and gathers named values into one JSON object, where a dotted key
 * such as "players.a.isJoined" stays a single key.
 */
#include "Scripts/Common/FirebaseWrappers/FieldValue.h"

namespace Whitmoor::Scripts::Common::FirebaseWrappers {

FieldValue FieldValue::ServerTimestamp() {
    FieldValue value;
    value._json = Json{{"$serverTimestamp", true}};
    return value;
}

Json ToJsonObject(const std::map<std::string, FieldValue>& values) {
    Json object = Json::object();
    for (const auto& [key, value] : values) {
        object[key] = value.ToJson();
    }
    return object;
}

}  // namespace Whitmoor::Scripts::Common::FirebaseWrappers
