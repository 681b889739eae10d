#pragma once
// The chair's grids carry the shared record navigation bar.
#include "common/data_control_bar.h"

namespace chair {
using common::DataControlBar;
}  // namespace chair
