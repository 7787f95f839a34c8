#pragma once

// The player's file and memory records and the decoding of the texts they store.
#include "core/protocol/device_string.h"
#include "core/protocol/file_record.h"
#include "core/protocol/mem_record.h"
