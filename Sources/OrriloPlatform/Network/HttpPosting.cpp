/*
 * Asks BundlePlugins for the HTTP plugin and makes a client through its factory interface; nullptr
 * when either is missing.
 */
#include "OrriloPlatform/Network/HttpPosting.h"

#include "OrriloPlatform/Storage/BundlePlugins.h"

namespace HttpPosting {

std::unique_ptr<HttpPostClient> makeClient()
{
    auto* factory = qobject_cast<HttpPostClientFactory*>(
        BundlePlugins::instance(QStringLiteral("liborrilo-http-post.so"), QStringLiteral("HTTP client")));
    return factory ? factory->makeClient() : nullptr;
}

} // namespace HttpPosting
