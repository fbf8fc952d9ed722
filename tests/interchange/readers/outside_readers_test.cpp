#include <gtest/gtest.h>
TEST(OutsideReaders, Placeholder) {}
