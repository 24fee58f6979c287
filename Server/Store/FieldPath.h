#pragma once
// A checked dotted path into a document's data ("players.abc.isJoined"), used by field-path
// updates and by query filters and orders. Each field name follows the rule of ids: 1 to 128
// characters of [A-Za-z0-9_-]; anything else is InvalidArgument.
#include <cstddef>
#include <string>
#include <vector>

#include "Server/Store/IDocumentStore.h"

namespace Whitmoor::Server::Store {

class FieldPath {
public:
    static constexpr std::size_t MaxSegments = 32;

    // Throws StoreError(InvalidArgument) for a malformed path.
    static FieldPath Parse(const std::string& text);

    const std::string& Text() const { return _text; }
    const std::vector<std::string>& Segments() const { return _segments; }

    // The value at this path, or nullptr when it is missing or the path passes through a non-map.
    const Json* Find(const Json& data) const;

    // Sets the value at this path, creating missing intermediate maps (appended after existing
    // keys); an existing key keeps its place. Throws StoreError(InvalidArgument) when the path
    // passes through a value that is not a map.
    void Assign(Json& data, Json value) const;

private:
    std::string _text;
    std::vector<std::string> _segments;
};

}  // namespace Whitmoor::Server::Store
