// The display set-up before the toolkit starts: OpenGL is turned off in GDK unless the user
// chose otherwise.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/display_setup.h"

namespace {

TEST(DisplaySetup, TurnsGdkOpenGlOffUnlessTheUserChose)
{
    const struct {
        const char* before;  // null: unset
        const char* after;
    } cases[] = {{nullptr, "disable"}, {"always", "always"}, {"", ""}};
    for (const auto& c : cases) {
        if (c.before)
            setenv("GDK_GL", c.before, 1);
        else
            unsetenv("GDK_GL");
        PrepareDisplayEnvironment();
        const char* now = getenv("GDK_GL");
        ASSERT_NE(nullptr, now) << (c.before ? c.before : "(unset)");
        EXPECT_EQ(std::string(c.after), now) << (c.before ? c.before : "(unset)");
    }
    unsetenv("GDK_GL");
}

}  // namespace
