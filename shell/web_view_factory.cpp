/*
 * Builds the web context and the web view that runs in it, with the page's limits set before the
 * view is handed back. make_web_context comes first, since its result goes into make_web_view;
 * with the automation flag the context allows automated sessions and the view is marked as
 * controlled by one. Two signal callbacks then act on the view, one deciding on navigations and
 * new windows, the other logging the end of the web process.
 */
#include "shell/web_view_factory.h"

#include <string>

#include "core/log.h"
#include "shell/app_info.h"
#include "shell/app_origin.h"
#include "shell/bridge_script.h"
#include "shell/rendering_mode.h"

namespace vexan::shell {

namespace {

std::shared_ptr<spdlog::logger> logger() {
  return core::log::get("vexan_shell::webview");
}

std::string app_folder(const char* base) {
  const std::string identifier(APP_IDENTIFIER);
  char* path = g_build_filename(base, identifier.c_str(), nullptr);
  std::string out(path);
  g_free(path);
  return out;
}

// Returning TRUE tells WebKit that the decision has been made here, so a path that returns TRUE
// must first call use or ignore on it.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
          WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      if (uri && is_app_uri(uri)) {
        webkit_policy_decision_use(decision);
      } else {
        logger()->warn("refused navigation to {}", uri ? uri : "(none)");
        webkit_policy_decision_ignore(decision);
      }
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: {
      WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
          WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      logger()->warn("refused a new window for {}", uri ? uri : "(none)");
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    // Other kinds, such as responses, go on to WebKit's default handler.
    default:
      return FALSE;
  }
}

void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer) {
  logger()->error("the web process ended ({})",
                  reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "memory limit" : "crash");
}

}  // namespace

WebKitWebContext* make_web_context(bool automation) {
  const std::string data = app_folder(g_get_user_data_dir());
  const std::string cache = app_folder(g_get_user_cache_dir());
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  // The context holds its own reference to the manager, so the one from the constructor is
  // dropped.
  g_object_unref(manager);
  // One page from memory: no need for a browser's page cache.
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  webkit_web_context_set_automation_allowed(context, automation);
  return context;
}

WebKitWebView* make_web_view(WebKitWebContext* context, WebKitUserContentManager* content,
                             bool automation) {
  WebKitUserScript* script =
      webkit_user_script_new(BRIDGE_SCRIPT, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  // Each call adds the script to `content`, so a manager used for two views would run it twice per
  // page.
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);

  // These three properties can be set at construction only, so they have to be passed here and not
  // through setters later.
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "user-content-manager", content,
                                            "is-controlled-by-automation", automation, nullptr));
  // The settings belong to the view and are not unreferenced here.
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
  webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
  webkit_settings_set_enable_developer_extras(settings, automation);
  webkit_settings_set_hardware_acceleration_policy(
      settings, acceleration_policy(g_getenv("VEXAN_WEBVIEW_COMPOSITING"), automation));

  // The window is transparent; the page decides what shows through.
  const GdkRGBA transparent{0, 0, 0, 0};
  webkit_web_view_set_background_color(view, &transparent);

  // Connected before the view is returned, so the first load already goes through the policy
  // check.
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), nullptr);
  return view;
}

}  // namespace vexan::shell
