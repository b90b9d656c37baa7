#include <gtest/gtest.h>

#include "TestHome.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  torvi::test::SetTestEnvironmentDefaults();
  torvi::test::ScopedTorviHome home;
  torvi::test::GiveEachTestAHome();
  return RUN_ALL_TESTS();
}
