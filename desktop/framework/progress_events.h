#pragma once

#include <cstdint>
#include <string_view>

#include "core/result.h"
#include "desktop/framework/result_types.h"
#include "desktop/framework/shell_port.h"

namespace vexan::desktop {

inline constexpr std::string_view kUploadProgressEvent = "upload-progress";
inline constexpr std::string_view kDownloadProgressEvent = "download-progress";
inline constexpr std::string_view kRenameProgressEvent = "rename-progress";
// The held player left the bus and the connection is closed; the payload is an empty object.
inline constexpr std::string_view kDeviceRemovedEvent = "device-removed";
// How far a listing's walk of a unit's slots has come: {"mem_unit","read","total"}.
inline constexpr std::string_view kListingProgressEvent = "listing-progress";

// Letters, digits, "-", "/", ":" and "_" only, and not empty.
bool is_valid_event_name(std::string_view name);

// Broadcast a progress event to the page. A failure (a bad event name, a shell that could not
// take the event) is reported and nothing is sent; callers ignore it and carry on.
core::Status emit_transfer_progress(ShellPort& shell, std::string_view event,
                                    std::uint32_t transferred, std::uint32_t total);
core::Status emit_rename_progress(ShellPort& shell, RenameProgress progress);
core::Status emit_device_removed(ShellPort& shell);
core::Status emit_listing_progress(ShellPort& shell, std::uint8_t mem_unit, std::uint32_t read,
                                   std::uint32_t total);

}  // namespace vexan::desktop
