#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

#include "shell/open_dialog_request.h"

namespace vexan::shell {

enum class MessageKind { info, warning, error };

MessageKind message_kind_from_text(const std::string& kind);

// The native dialogs the page opens: a file or folder chooser, a message and a confirmation.
// Each runs without blocking the main loop and calls back once with the user's choice.
class NativeDialogs {
 public:
  explicit NativeDialogs(GtkWindow* parent);

  // `done` gets the chosen paths, none when cancelled.
  void open(const OpenDialogRequest& request, std::function<void(std::vector<std::string>)> done);
  void message(const std::string& text, const std::string& title, MessageKind kind,
               std::function<void()> done);
  void confirm(const std::string& text, const std::string& title, MessageKind kind,
               std::function<void(bool)> done);
  // A question with two named buttons; `done` gets true for the accepting one.
  void choose(const std::string& text, const std::string& title, MessageKind kind,
              const std::string& accept_label, const std::string& reject_label,
              std::function<void(bool)> done);

 private:
  GtkWindow* parent_;
};

}  // namespace vexan::shell
