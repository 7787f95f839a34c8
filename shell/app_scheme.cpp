#include "shell/app_scheme.h"

#include <memory>
#include <string>
#include <string_view>

#include "core/log.h"
#include "shell/app_info.h"
#include "shell/app_origin.h"

namespace vexan::shell {

namespace {

void respond(WebKitURISchemeRequest* request, GBytes* body, const char* content_type, int status,
             const char* reason) {
  GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(body)));
  webkit_uri_scheme_response_set_status(response, status, reason);
  webkit_uri_scheme_response_set_content_type(response, content_type);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

void respond_not_found(WebKitURISchemeRequest* request, std::string_view uri) {
  core::log::get("vexan_shell::assets")->warn("no page file for {}", uri);
  static constexpr char TEXT[] = "Not Found";
  GBytes* body = g_bytes_new_static(TEXT, sizeof TEXT - 1);
  respond(request, body, "text/plain; charset=utf-8", 404, "Not Found");
  g_bytes_unref(body);
}

void free_body(gpointer body) {
  std::unique_ptr<std::string>(static_cast<std::string*>(body));
}

// The decoded body goes to the response and is freed once the web view has read it all.
GBytes* owned_bytes(std::string text) {
  auto owned = std::make_unique<std::string>(std::move(text));
  GBytes* bytes = g_bytes_new_with_free_func(owned->data(), owned->size(), free_body, owned.get());
  owned.release();
  return bytes;
}

void on_request(WebKitURISchemeRequest* request, gpointer store_ptr) {
  const auto& store = *static_cast<const AssetStore*>(store_ptr);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  const char* path = webkit_uri_scheme_request_get_path(request);
  if (!uri || !is_app_uri(uri) || !path) return respond_not_found(request, uri ? uri : "");
  auto asset = store.find(path);
  if (!asset) return respond_not_found(request, uri);
  GBytes* body = owned_bytes(std::move(asset->body));
  respond(request, body, asset->content_type.c_str(), 200, "OK");
  g_bytes_unref(body);
}

}  // namespace

void register_app_scheme(WebKitWebContext* context, AssetStore& store) {
  const std::string scheme(APP_SCHEME);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), &on_request, &store, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
}

}  // namespace vexan::shell
