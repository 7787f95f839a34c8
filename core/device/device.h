#pragma once

// The device operations over an open Transport: commands, slot scans and block transfers.
#include "core/device/control.h"
#include "core/device/delete.h"
#include "core/device/download.h"
#include "core/device/handshake.h"
#include "core/device/host_time.h"
#include "core/device/progress.h"
#include "core/device/slots.h"
#include "core/device/transport.h"
#include "core/device/upload.h"
