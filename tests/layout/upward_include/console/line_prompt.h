// A console header that reaches up into the screens: the include check must
// refuse it.
#pragma once

#include "console/console.h"
#include "screens/menu.h"
