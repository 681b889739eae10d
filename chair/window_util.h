#pragma once
// The chair's windows use the shared window helpers under their own namespace.
#include "common/window_util.h"

namespace chair {

using common::button;
using common::centreOnScreen;
using common::confirmDeletion;
using common::control;
using common::deleteRows;
using common::deleteSelectedRows;
using common::frame;
using common::growWrappedLabels;
using common::kNotice;
using common::kPlainLabel;
using common::kRed;
using common::kTopLeft;
using common::kWrap;
using common::label;
using common::LabelStyle;
using common::menuItem;
using common::namedChild;
using common::placeTw;
using common::reportWriteErrors;
using common::tw;
using common::TwRect;
using common::WrapButton;

}  // namespace chair
