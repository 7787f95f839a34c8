#include "shell/app_scheme.h"

#include <chrono>
#include <memory>
#include <optional>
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

// One request's file, decoded on a worker thread: the font alone takes tens of milliseconds,
// which on the main thread held back the page's script (asked for just after it) and the
// window's drawing. The job holds its own copy of the store, a view of the program's static
// table, so a decode still running at exit reads nothing freed.
struct DecodeJob {
  AssetStore store;
  std::string uri;
  std::string path;
  std::optional<ServedAsset> asset;
  std::chrono::steady_clock::duration took{};
};

void free_job(gpointer job) {
  std::unique_ptr<DecodeJob>(static_cast<DecodeJob*>(job));
}

void decode_in_worker(GTask* task, gpointer, gpointer job_ptr, GCancellable*) {
  auto& job = *static_cast<DecodeJob*>(job_ptr);
  const auto started = std::chrono::steady_clock::now();
  job.asset = job.store.find(job.path);
  job.took = std::chrono::steady_clock::now() - started;
  g_task_return_boolean(task, TRUE);
}

// Back on the main thread, where the request is answered.
void on_decoded(GObject* request_object, GAsyncResult* result, gpointer) {
  auto* request = WEBKIT_URI_SCHEME_REQUEST(request_object);
  auto& job = *static_cast<DecodeJob*>(g_task_get_task_data(G_TASK(result)));
  if (!job.asset) return respond_not_found(request, job.uri);
  core::log::get("vexan_shell::assets")
      ->debug("{}: {} bytes decoded in {:.1f} ms", job.path, job.asset->body.size(),
              std::chrono::duration<double, std::milli>(job.took).count());
  GBytes* body = owned_bytes(std::move(job.asset->body));
  respond(request, body, job.asset->content_type.c_str(), 200, "OK");
  g_bytes_unref(body);
}

void on_request(WebKitURISchemeRequest* request, gpointer store_ptr) {
  const auto& store = *static_cast<const AssetStore*>(store_ptr);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  const char* path = webkit_uri_scheme_request_get_path(request);
  if (!uri || !is_app_uri(uri) || !path) return respond_not_found(request, uri ? uri : "");
  auto job = std::make_unique<DecodeJob>(DecodeJob{store, uri, path, std::nullopt, {}});
  // The task holds the request until it is answered.
  GTask* task = g_task_new(request, nullptr, on_decoded, nullptr);
  g_task_set_task_data(task, job.release(), free_job);
  g_task_run_in_thread(task, decode_in_worker);
  g_object_unref(task);
}

}  // namespace

void register_app_scheme(WebKitWebContext* context, AssetStore& store) {
  const std::string scheme(APP_SCHEME);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), &on_request, &store, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
}

}  // namespace vexan::shell
