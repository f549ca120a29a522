// Every constant registers its dispatcher here, by constant id.
#include "constants/catalan/catalan.h"
#include "constants/constants.h"
#include "constants/pi/pi.h"
#include "constants/sqrt/sqrt.h"

const ConstantDispatcher CONSTANT_DISPATCHERS[CONSTANT_ID_COUNT] = {
    sqrtn_dispatch,  // 0 Sqrt(n)
    golden_dispatch, // 1 Golden Ratio
    nullptr,         // 2 e
    pi_dispatch,     // 3 Pi
    nullptr,         // 4 Log(2)
    nullptr,         // 5 Log(10)
    nullptr,         // 6
    nullptr,         // 7
    nullptr,         // 8 Zeta(3)
    catalan_dispatch, // 9 Catalan's constant
    nullptr,         // 10 Euler-Mascheroni constant
};
