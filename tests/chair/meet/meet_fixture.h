#pragma once
// A meet database of its own for each test, prepared as the program prepares
// it at start, with the program's settings cleared.
#include "chair_fixture.h"

class MeetTest : public ChairTest {
 protected:
  MeetTest() : ChairTest("meet", Databases::ChairAndScoring) {}
  void SetUp() override;
};
