#pragma once
// Public download addresses of files in the backend's storage: the storage endpoint, the bucket
// named after the project id, and the path. No request is made.

#include <string>

namespace Whitmoor::Scripts::Common::FirebaseWrappers {

class FirebaseCloudStorageClient {
public:
    static std::string GetPublicUri(const std::string& path);
};

}  // namespace Whitmoor::Scripts::Common::FirebaseWrappers
