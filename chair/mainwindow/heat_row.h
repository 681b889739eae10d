#pragma once
// The chair's windows name the heat row's fields as chair::heatrow.
#include "common/heat_row.h"

namespace chair::heatrow {
using namespace common::heatrow;
}  // namespace chair::heatrow
