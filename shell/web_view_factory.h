#pragma once

#include <webkit2/webkit2.h>

namespace vexan::shell {

// The web context of the program: local storage and caches kept under the user's data and
// cache folders named after the application identifier, so the page's settings persist.
// `automation` lets a WebDriver session drive the program (only with --automation).
WebKitWebContext* make_web_context(bool automation);

// The page's view: the bridge script injected at document start into the top frame,
// navigation confined to the page the program carries, and no new windows.
// Returns a floating reference, as gtk widgets do.
WebKitWebView* make_web_view(WebKitWebContext* context, WebKitUserContentManager* content,
                             bool automation);

}  // namespace vexan::shell
