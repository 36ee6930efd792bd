/*
 * Checks the console message the viewer prints when started without a file.
 */
#include <gtest/gtest.h>

#include "tests/support/support.h"

TEST(SimSmoke, UsageWithoutFile) {
    tt::TempDir d;
    auto run = tt::run_viewer(d, {}, "");
    EXPECT_EQ(run.result.console, "No gorbel for you, sucker! start plomvex!\n");
}
