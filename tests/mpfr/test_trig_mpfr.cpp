// placeholder
#include <gtest/gtest.h>
TEST(TrigMpfr, Placeholder) {}
