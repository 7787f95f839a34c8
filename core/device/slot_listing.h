#pragma once

#include <vector>

#include "core/bytes.h"
#include "core/protocol/file_record.h"

namespace vexan::core {

// A unit's filled slots in slot order, with the bytes each slot answered, as the player sent
// them: records[i] is the slot of files[i].
struct SlotListing {
  std::vector<RioFile> files;
  std::vector<Bytes> records;
};

}  // namespace vexan::core
