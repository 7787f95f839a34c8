/*
 * Sends native events into the page through WebKit's asynchronous JavaScript calls, with the texts
 * passed as named arguments. Each call hands a heap object to its completion callback, which takes
 * it back into a unique_ptr, so it is freed whether the call worked or failed. A broadcast only
 * logs its failure, while a close request turns the page's answer, or the lack of one, into a bool
 * for the waiting function.
 */
#include "shell/page_channel.h"

#include <memory>

#include <fmt/format.h>

#include "core/log.h"

namespace vexan::shell {

namespace {

// The `return` matters: WebKit passes the function's result, or the settled value if it is a
// promise, to the completion callback, which is how the close answer comes back.
constexpr char DELIVER_BODY[] = "return window.__VEXAN_DELIVER__(name, payload);";
constexpr char DELIVER_ALL_BODY[] = "return window.__VEXAN_DELIVER_ALL__(events);";

// The dictionary's keys become the variables `name` and `payload` in DELIVER_BODY, so the keys and
// the script text must change together.
GVariant* deliver_arguments(std::string_view name, const std::string& payload) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
  // g_variant_new_string needs a terminated string, which a string_view does not promise.
  const std::string name_text(name);
  g_variant_builder_add(&builder, "{sv}", "name", g_variant_new_string(name_text.c_str()));
  g_variant_builder_add(&builder, "{sv}", "payload", g_variant_new_string(payload.c_str()));
  return g_variant_builder_end(&builder);
}

GVariant* deliver_all_arguments(const std::string& events) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&builder, "{sv}", "events", g_variant_new_string(events.c_str()));
  return g_variant_builder_end(&builder);
}

std::string valid_utf8(std::string text) {
  // GVariant strings must be UTF-8; the payloads are JSON written by nlohmann with
  // replacement, so this only guards against a caller that broke that promise.
  if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return text;
  // The result is a new GLib string with invalid bytes replaced by U+FFFD, so it is copied out and
  // freed.
  char* fixed = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  std::string out(fixed);
  g_free(fixed);
  return out;
}

// Carries the close callback across the asynchronous call, which has room for one untyped pointer
// only.
struct CloseAnswer {
  std::function<void(bool)> done;
};

// Completes both single and batch deliveries; the page's return value is not looked at, only
// released.
void on_deliver_finished(GObject* source, GAsyncResult* result, gpointer data) {
  const std::unique_ptr<std::string> name(static_cast<std::string*>(data));
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source),
                                                                          result, &error);
  if (error) {
    core::log::get("vexan_shell::bridge")
        ->debug("event {} not delivered: {}", *name, error->message);
    g_error_free(error);
  }
  if (value) g_object_unref(value);
}

void on_close_answered(GObject* source, GAsyncResult* result, gpointer data) {
  const std::unique_ptr<CloseAnswer> answer(static_cast<CloseAnswer*>(data));
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source),
                                                                          result, &error);
  // Closing is the default: an error, a missing value or an answer that is not a boolean leaves
  // this true, so only an explicit false keeps the window open.
  bool go_on = true;
  if (error) {
    core::log::get("vexan_shell::window")
        ->warn("the page did not answer the close request ({}); closing", error->message);
    g_error_free(error);
  } else if (value) {
    go_on = jsc_value_is_boolean(value) ? jsc_value_to_boolean(value) : true;
  }
  if (value) g_object_unref(value);
  answer->done(go_on);
}

}  // namespace

PageChannel::PageChannel(WebKitWebView* view) : view_(view) {}

void PageChannel::deliver(std::string_view name, std::string json_payload) {
  if (!view_) return;
  const std::string payload = valid_utf8(std::move(json_payload));
  // The first null after the arguments is the script world: it selects the page's own, where the
  // bridge function is looked up.
  webkit_web_view_call_async_javascript_function(
      view_, DELIVER_BODY, -1, deliver_arguments(name, payload), nullptr, nullptr, nullptr,
      &on_deliver_finished, std::make_unique<std::string>(name).release());
}

// An empty batch makes no call. If a batch of three starting with upload-progress fails, the log
// names it "upload-progress and 2 more".
void PageChannel::deliver_all(const std::vector<PageEvent>& events) {
  if (!view_ || events.empty()) return;
  // Named in the log by its first event.
  std::string what = events.size() == 1
                         ? events.front().name
                         : fmt::format("{} and {} more", events.front().name, events.size() - 1);
  webkit_web_view_call_async_javascript_function(
      view_, DELIVER_ALL_BODY, -1, deliver_all_arguments(page_event_batch_text(events)), nullptr,
      nullptr, nullptr, &on_deliver_finished,
      std::make_unique<std::string>(std::move(what)).release());
}

void PageChannel::ask_close(std::function<void(bool go_on)> done) {
  if (!view_) return done(true);
  // The close request travels like any other event, with the JSON text null as its payload, but
  // here the return value decides.
  webkit_web_view_call_async_javascript_function(
      view_, DELIVER_BODY, -1, deliver_arguments("vexan://close-requested", "null"), nullptr,
      nullptr, nullptr, &on_close_answered,
      std::make_unique<CloseAnswer>(CloseAnswer{std::move(done)}).release());
}

}  // namespace vexan::shell
