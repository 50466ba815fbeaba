// The unit tests' main: GoogleTest's, with every test started from the library's start state and
// that state given back after it, so that a test passes alone, in any order and repeated.

#include <gtest/gtest.h>

#include <memory>

#include "tests/support/LibraryState.h"

namespace {

class StartState : public ::testing::EmptyTestEventListener {
  // Before the fixture is made, and again after it is gone.
  void OnTestStart(const ::testing::TestInfo&) override {
    environment_.restore();
    testsupport::resetLibrary();
    mixer_ = std::make_unique<testsupport::LazyMixer>();
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    testsupport::resetLibrary();
    mixer_.reset();
    environment_.restore();
  }

  const testsupport::DriverEnvironment environment_;
  std::unique_ptr<testsupport::LazyMixer> mixer_;
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new StartState);
  return RUN_ALL_TESTS();
}
