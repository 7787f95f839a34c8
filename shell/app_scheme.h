#pragma once

#include <webkit2/webkit2.h>

#include "shell/asset_store.h"

namespace vexan::shell {

// Serves the page's files over the program's own scheme ("vexan://app/..."), registered as
// secure so the page has a secure origin. A path not in the store is answered 404. The store
// must outlive the context.
void register_app_scheme(WebKitWebContext* context, AssetStore& store);

}  // namespace vexan::shell
