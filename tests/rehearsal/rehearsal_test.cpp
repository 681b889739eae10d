// A small meet rehearsed station by station, the way a meet runs the
// programs (see rehearsal_meet.h for the steps up to the check-in list file).
#include <gtest/gtest.h>

#include "rehearsal_meet.h"

namespace {

class Rehearsal : public RehearsalMeet {};

}  // namespace

TEST_F(Rehearsal, EntriesToTheCheckInListFile) { ASSERT_NO_FATAL_FAILURE(entriesToCheckInListFile()); }
