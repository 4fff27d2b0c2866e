#include "sanitizer/SanitizerDefaults.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  // Tests find the source and build folders here however they are started.
  setenv("KESTRAVO_SOURCE_DIR", KESTRAVO_SOURCE_DIR, 0);
  setenv("KESTRAVO_BUILD_DIR", KESTRAVO_BUILD_DIR, 0);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
