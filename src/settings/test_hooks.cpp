// The test switches, all off. Nothing in the shipped program sets them: the
// program reads no environment and no configuration.
#include "settings/settings.h"

RunTestHooks run_test_hooks;
