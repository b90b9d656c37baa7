#include <gtest/gtest.h>
#include "GraphPhonetogram.h"
TEST(GraphPhonetogramSmoke, Builds) { GraphPhonetogram g(nullptr, 0, 1, 1, 7); }
