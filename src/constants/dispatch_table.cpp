// Every constant registers its dispatcher here, by constant id.
#include "constants/catalan/catalan.h"
#include "constants/constants.h"
#include "constants/e/e.h"
#include "constants/euler/euler.h"
#include "constants/log/log.h"
#include "constants/pi/pi.h"
#include "constants/sqrt/sqrt.h"
#include "constants/zeta3/zeta3.h"

const ConstantDispatcher CONSTANT_DISPATCHERS[CONSTANT_ID_COUNT] = {
    sqrtn_dispatch,     // 0 Sqrt(n)
    golden_dispatch,    // 1 Golden Ratio
    e_dispatch,         // 2 e
    pi_dispatch,        // 3 Pi
    log_log2_dispatch,  // 4 Log(2)
    log_log10_dispatch, // 5 Log(10)
    nullptr,            // 6
    nullptr,            // 7
    zeta3_dispatch,     // 8 Zeta(3)
    catalan_dispatch,   // 9 Catalan's constant
    euler_dispatch,     // 10 Euler-Mascheroni constant
};

// By constant id, as above. Catalan's constant runs Advanced Swap by the
// Lupas series only; the settings screen refuses Ramanujan's formula there.
const uint8_t CONSTANT_BASIC_SWAP[CONSTANT_ID_COUNT] = {1, 1, 1, 1, 1, 1, 0, 0, 1, 1, 1};

const uint8_t CONSTANT_ADVANCED_SWAP[CONSTANT_ID_COUNT] = {1, 1, 1, 1, 1, 1, 0, 0, 1, 1, 0};
