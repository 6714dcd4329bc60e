#include "app/display_setup.h"

#include <cstdlib>

void PrepareDisplayEnvironment() {
    setenv("GDK_GL", "disable", 0);  // 0: a value of the user's stays
}
