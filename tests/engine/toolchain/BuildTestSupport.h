#pragma once
// The parts of a build shared by the build tests (the file fixtures and the
// host that records its messages are in tests/support).
#include "project/Option.h"
#include "project/Project.h"
#include "support/FileFixtures.h"
#include "support/RecordingHost.h"
#include "toolchain/BuildMessageList.h"

namespace wb51::test {

// Everything a build driver needs but its batch runner, in a private
// directory; the build makes the target's directory current, which is put
// back afterwards.
struct TBuildParts {
  // A project the test left open is not saved on destruction.
  ~TBuildParts() { Project.FileName.clear(); }

  TTempDir Dir;
  TKeepCurrentDir KeepDir;
  TOption Option;
  TProject Project;
  TRecordingHost Host;
  TBuildMessageList Messages;
};

}  // namespace wb51::test
