#pragma once
// One value of a field-path update or a function parameter: a plain value (text, integer,
// boolean), a record or list of records (converted by their keys), or the server-timestamp
// marker, which the backend replaces with its own clock at write time.

#include <map>
#include <string>
#include <type_traits>

#include "Scripts/Common/FirebaseWrappers/DocumentConverter.h"

namespace Whitmoor::Scripts::Common::FirebaseWrappers {

class FieldValue {
public:
    FieldValue() = default;
    FieldValue(const char* text) : _json(text) {}  // NOLINT: implicit, so updates read like maps
    template <class T>
    requires(IsDocumentValue<T>()) FieldValue(const T& value) : _json(ToDocumentValue(value)) {}  // NOLINT

    static FieldValue ServerTimestamp();

    const Json& ToJson() const { return _json; }
    friend bool operator==(const FieldValue&, const FieldValue&) = default;

private:
    Json _json;
};

// Keys are dotted field paths into the document: "players." + id + ".isJoined".
using FieldUpdates = std::map<std::string, FieldValue>;
// A function's parameters by name.
using FunctionParameters = std::map<std::string, FieldValue>;

// The JSON object of an update or of function parameters.
Json ToJsonObject(const std::map<std::string, FieldValue>& values);

}  // namespace Whitmoor::Scripts::Common::FirebaseWrappers
