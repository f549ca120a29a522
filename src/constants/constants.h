// The constants' dispatchers, one per constant id: the one place where a
// constant joins the program.
#pragma once

#include "settings/settings.h"

// Indexed by constant id. A null entry is a constant whose computation is not
// in this build; ids 6 and 7 name no constant.
extern const ConstantDispatcher CONSTANT_DISPATCHERS[CONSTANT_ID_COUNT];
