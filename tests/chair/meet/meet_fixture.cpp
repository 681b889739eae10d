/*
 * Clears the stored Sections settings once the base set-up has succeeded.
 */
#include "meet_fixture.h"

#include "platform/ui/settings_store.h"

void MeetTest::SetUp() {
  ASSERT_NO_FATAL_FAILURE(ChairTest::SetUp());
  ui::SettingsStore().remove(QStringLiteral("Sections"));
}
