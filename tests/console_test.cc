/*
 * Checks that formatNumber puts a blank either side of 5.
 */
#include <gtest/gtest.h>

#include "console/number_form.h"

namespace vornek {
namespace {
TEST(NumberForm, Placeholder) { EXPECT_EQ(" 5 ", formatNumber(5.0f)); }
}  // namespace
}  // namespace vornek
