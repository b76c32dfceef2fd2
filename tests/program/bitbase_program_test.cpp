// bitbase_program_test.cpp - the real program with the project's own
// bitbase library in its vorn/ folder, as ./run.sh sets it up.

#include <gtest/gtest.h>

#include <cstdlib>

#include "harness.h"

TEST(BitbaseLibraryProgram, TheEngineLoadsTheOwnLibraryFromItsVornFolder) {
  EngineOptions options;
  options.ini = "vorn_path ./vorn\n";
  options.input = "quit\n";
  options.prepare = [](const std::string& dir) {
    std::string vorn = dir + "/vorn";
    std::string setup = "mkdir '" + vorn + "' && cp '" KELVARO_VORN_LIBRARY "' '" + vorn + "/vornso.so' && '" +
                        KELVARO_VORN_TOOL "' generate '" + vorn + "' KRK 2>/dev/null";
    EXPECT_EQ(system(setup.c_str()), 0);
  };
  EngineResult run = run_engine_program(options);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.output.find("VornProbe not Loaded!"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("loading_time = 0s\n"), std::string::npos) << run.output;
}
