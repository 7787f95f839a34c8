/*
 * Opens GTK dialogs without waiting for them and hands the user's choice to a callback. Each
 * dialog's response signal carries a heap-allocated job that holds the callback; the response
 * handler takes the job over, lets go of the dialog and then calls back. message, confirm and
 * choose share one builder and differ in their button labels and in how the answer is passed on.
 * The opening call returns before the user answers, so a callback must not refer to the caller's
 * locals.
 */
#include "shell/native_dialogs.h"

#include <memory>

namespace vexan::shell {

namespace {

// Holds the dialog as well as the callback: a native chooser is not a widget, and the reference
// from its creation must be dropped by hand.
struct OpenJob {
  GtkFileChooserNative* dialog;
  std::function<void(std::vector<std::string>)> done;
};

void on_open_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  // Takes back the pointer that open released, so the job is freed when this returns. The handler
  // must therefore run once per job.
  const std::unique_ptr<OpenJob> job(static_cast<OpenJob*>(data));
  std::vector<std::string> paths;
  // Cancelling or closing the chooser gives another response and leaves paths empty.
  if (response == GTK_RESPONSE_ACCEPT) {
    GSList* names = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
    for (GSList* it = names; it; it = it->next) paths.emplace_back(static_cast<char*>(it->data));
    // The list and its strings belong to the caller; the paths were copied above, so both can be
    // freed.
    g_slist_free_full(names, g_free);
  }
  // The filenames have to be read before this, since it may end the chooser.
  g_object_unref(job->dialog);
  job->done(std::move(paths));
}

struct MessageJob {
  std::function<void(bool)> done;
};

void on_message_response(GtkDialog* dialog, gint response, gpointer data) {
  const std::unique_ptr<MessageJob> job(static_cast<MessageJob*>(data));
  // Gone before the callback runs, so a dialog opened from done does not stack on this one.
  gtk_widget_destroy(GTK_WIDGET(dialog));
  // Escape or closing the dialog gives a response other than OK and counts as false.
  job->done(response == GTK_RESPONSE_OK);
}

GtkMessageType message_type(MessageKind kind) {
  // With no default label, a compiler can warn when a new MessageKind is not handled here.
  switch (kind) {
    case MessageKind::warning:
      return GTK_MESSAGE_WARNING;
    case MessageKind::error:
      return GTK_MESSAGE_ERROR;
    case MessageKind::info:
      break;
  }
  return GTK_MESSAGE_INFO;
}

// `reject_label` empty: a message with one button.
void show_message_dialog(GtkWindow* parent, const std::string& text, const std::string& title,
                         MessageKind kind, const std::string& accept_label,
                         const std::string& reject_label, std::function<void(bool)> done) {
  // The text goes through "%s" because this parameter is a printf format: a percent sign in a
  // message would otherwise be read as a conversion. No stock buttons are asked for, as the labels
  // come from the caller.
  GtkWidget* dialog = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, message_type(kind),
                                             GTK_BUTTONS_NONE, "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), title.empty() ? "vexan" : title.c_str());
  if (!reject_label.empty()) {
    gtk_dialog_add_button(GTK_DIALOG(dialog), reject_label.c_str(), GTK_RESPONSE_CANCEL);
  }
  gtk_dialog_add_button(GTK_DIALOG(dialog), accept_label.c_str(), GTK_RESPONSE_OK);
  // Enter then picks the accepting button.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  // release gives the job up to the signal, and on_message_response wraps it in a unique_ptr
  // again.
  g_signal_connect(dialog, "response", G_CALLBACK(on_message_response),
                   std::make_unique<MessageJob>(MessageJob{std::move(done)}).release());
  gtk_widget_show(dialog);
}

}  // namespace

MessageKind message_kind_from_text(const std::string& kind) {
  if (kind == "warning") return MessageKind::warning;
  if (kind == "error") return MessageKind::error;
  // Text that matches neither, even "Error" with a capital, becomes info.
  return MessageKind::info;
}

NativeDialogs::NativeDialogs(GtkWindow* parent) : parent_(parent) {}

void NativeDialogs::open(const OpenDialogRequest& request,
                         std::function<void(std::vector<std::string>)> done) {
  const GtkFileChooserAction action =
      request.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
  const char* fallback_title = request.directory ? "选择文件夹" : "选择文件";
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new(request.title.empty() ? fallback_title : request.title.c_str(),
                                  parent_, action, request.directory ? "选择" : "打开", "取消");
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(dialog), request.multiple);
  // Extensions narrow down files, so a folder chooser gets no filters.
  if (!request.directory) {
    for (const FileFilter& filter : request.filters) {
      GtkFileFilter* gtk_filter = gtk_file_filter_new();
      gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
      for (const std::string& extension : filter.extensions) {
        // The patterns of one filter are alternatives: with png and jpg, a file that matches
        // either is shown.
        gtk_file_filter_add_pattern(gtk_filter, extension_pattern(extension).c_str());
      }
      gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), gtk_filter);  // takes it
    }
  }
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  g_signal_connect(dialog, "response", G_CALLBACK(on_open_response),
                   std::make_unique<OpenJob>(OpenJob{dialog, std::move(done)}).release());
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

void NativeDialogs::message(const std::string& text, const std::string& title, MessageKind kind,
                            std::function<void()> done) {
  // The empty label leaves out the second button, and the bool is ignored, so done runs however
  // the message is closed.
  show_message_dialog(parent_, text, title, kind, "确定", "",
                      [done = std::move(done)](bool) { done(); });
}

void NativeDialogs::confirm(const std::string& text, const std::string& title, MessageKind kind,
                            std::function<void(bool)> done) {
  show_message_dialog(parent_, text, title, kind, "确定", "取消", std::move(done));
}

void NativeDialogs::choose(const std::string& text, const std::string& title, MessageKind kind,
                           const std::string& accept_label, const std::string& reject_label,
                           std::function<void(bool)> done) {
  show_message_dialog(parent_, text, title, kind, accept_label, reject_label, std::move(done));
}

}  // namespace vexan::shell
