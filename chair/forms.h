#pragma once
// The chair's windows reach the shared form registry under their own namespace.
#include "common/forms.h"

namespace chair {

using common::loadedForm;
using common::loadForm;
using common::mainWindow;
using common::mainWindowVisible;
using common::setMainWindow;
using common::showForm;
using common::unloadAllForms;
using common::unloadForm;
using common::unloadWindow;

}  // namespace chair
