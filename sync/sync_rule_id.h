#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace vexan::sync {

// A version-4 UUID in lower-case text form made from 16 bytes of the system's random source.
std::string new_rule_id();

// The text form of a version-4 UUID made from these bytes (version and variant bits set).
std::string uuid_v4_text(std::array<std::uint8_t, 16> bytes);

}  // namespace vexan::sync
