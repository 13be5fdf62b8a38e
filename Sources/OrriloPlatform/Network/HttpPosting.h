#pragma once

#include "OrriloPlatform/Network/HttpPostClient.h"

#include <memory>

namespace HttpPosting {

// A client for the calling thread from the bundle's plugin, loaded at the first call; none when the
// plugin cannot be loaded (logged once).
std::unique_ptr<HttpPostClient> makeClient();

} // namespace HttpPosting
