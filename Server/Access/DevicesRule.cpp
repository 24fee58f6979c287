/*
 * Decides whether a caller may read or write a device record, by comparing the "playerId" in the
 * data with the caller's id. Reads look at the stored record; a Set or Create looks at both the
 * stored and the new one, so neither side can belong to someone else. CanQuery is not overridden,
 * so queries stay refused.
 */
#include "Server/Access/DevicesRule.h"

namespace Whitmoor::Server::Access {

namespace {
// The type checks must come first: get_ref throws on a value that is not a text. Data without a
// text "playerId" belongs to nobody.
bool OwnedBy(const Json& data, const std::string& callerId) {
    return data.is_object() && data.contains("playerId") && data["playerId"].is_string() &&
           data["playerId"].get_ref<const std::string&>() == callerId;
}
}  // namespace

AccessDecision DevicesRule::CanRead(const ReadRequest& request) const {
    if (request.Current.Exists && !OwnedBy(request.Current.Data, request.CallerId)) {
        return AccessDecision::Deny();
    }
    return AccessDecision::Allow();
}

AccessDecision DevicesRule::CanWrite(const WriteRequest& request) const {
    using Kind = Store::WriteOp::Kind;
    // A missing record counts as owned, which lets a first registration through. Update cannot use
    // this value, since it needs a record that exists.
    bool ownsCurrent = !request.Current.Exists || OwnedBy(request.Current.Data, request.CallerId);
    switch (request.Kind) {
        case Kind::Set:
        case Kind::Create: {
            if (!ownsCurrent) {
                return AccessDecision::Deny("This device is registered to another player");
            }
            if (!OwnedBy(request.NewData, request.CallerId)) {
                return AccessDecision::Deny("A device record's \"playerId\" must be the caller's id");
            }
            // OwnedBy has already shown that NewData is an object. An absent or null "id" is
            // accepted; for devices/abc, "abc" passes while "abd" or 7 is refused.
            const Json& id = request.NewData.contains("id") ? request.NewData["id"] : Json();
            if (!id.is_null() && (!id.is_string() || id.get_ref<const std::string&>() != request.Path.Id())) {
                return AccessDecision::Deny("A device record's \"id\" must be its document id");
            }
            return AccessDecision::Allow();
        }
        case Kind::Update: {
            if (!request.Current.Exists || !OwnedBy(request.Current.Data, request.CallerId)) {
                return AccessDecision::Deny();
            }
            // Keys are compared whole, so "playerId" cannot be changed here and ownership stays as
            // stored. An empty set of updates passes.
            for (const auto& [key, value] : request.Updates.items()) {
                if (key != "locale" || !value.is_string()) {
                    return AccessDecision::Deny("Only the \"locale\" text of a device record may be updated");
                }
            }
            return AccessDecision::Allow();
        }
        case Kind::Delete:
            return AccessDecision::Deny();
    }
    return AccessDecision::Deny();
}

}  // namespace Whitmoor::Server::Access
