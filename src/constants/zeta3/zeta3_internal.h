// Private to the Zeta(3) module: the two series descriptors.
#pragma once

#include "constants/zeta3/zeta3.h"
#include "constants/zeta3/zeta3_params.h"

extern const SeriesDescriptor ZETA3_AZ1;
extern const SeriesDescriptor ZETA3_AZ2;
