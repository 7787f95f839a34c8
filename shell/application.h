#pragma once

namespace vexan::shell {

// The program: logging, the command layer's shared states, the window "main" with the page,
// the tray icon, then the GTK main loop until the window is destroyed or the tray's quit.
// Reads one option only, "--automation", which lets a WebDriver session drive the window.
// Returns the exit code (0).
int run(int argc, char** argv);

}  // namespace vexan::shell
