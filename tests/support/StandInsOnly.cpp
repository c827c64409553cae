// Linked into the test copies of the programs: every output they write goes
// through a stand-in, so that path is stopped by signals in the tests too.
#include "FileIo.h"

namespace {
const bool standInsOnly = (twinlace::WriteThroughStandIns(true), true);
}  // namespace
