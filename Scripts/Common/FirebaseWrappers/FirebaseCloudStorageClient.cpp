#include "Scripts/Common/FirebaseWrappers/FirebaseCloudStorageClient.h"

#include "Platform/Backend/BackendClient.h"

namespace Whitmoor::Scripts::Common::FirebaseWrappers {

std::string FirebaseCloudStorageClient::GetPublicUri(const std::string& path) {
    if (auto client = Platform::Backend::BackendClient::Default()) {
        return client->PublicStorageUri(path);
    }
    // Without a client the settings alone make the address.
    return Platform::Backend::BackendSettings::Load().PublicStorageUri(path);
}

}  // namespace Whitmoor::Scripts::Common::FirebaseWrappers
