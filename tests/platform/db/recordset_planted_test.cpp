// The seeded check against a recordset built with faults planted in its
// fast paths (MEET_RECORDSET_PLANTED): it must find each one.
#include <gtest/gtest.h>

#include <iostream>

#include "recordset_reference.h"

namespace db::planted {
extern int fault;
}

namespace {

struct Planted {
  int fault;
  const char* name;
};

void PrintTo(const Planted& p, std::ostream* os) { *os << p.name; }

class PlantedFault : public ::testing::TestWithParam<Planted> {
 protected:
  void TearDown() override { db::planted::fault = 0; }
};

// The first of the check's own seeds that finds the fault.
std::optional<dbcheck::Divergence> firstFinding() {
  for (const quint64 seed : dbcheck::seedsToCheck())
    if (auto d = dbcheck::checkSeed(seed)) return d;
  return std::nullopt;
}

}  // namespace

TEST_P(PlantedFault, IsFoundByTheSeededCheck) {
  db::planted::fault = GetParam().fault;
  const auto d = firstFinding();
  ASSERT_TRUE(d) << GetParam().name << ": no seed found it";
  std::cout << GetParam().name << ": " << dbcheck::describe(*d).toStdString() << "\n";
}

INSTANTIATE_TEST_SUITE_P(
    Recordset, PlantedFault,
    ::testing::Values(Planted{1, "GroupedUpdateTakesTheWrongValueColumn"},
                      Planted{2, "LargeShareUpdateTakesAValueFromTheRowBefore"},
                      Planted{3, "KeyIndexKeepsANewRowsTemporaryKey"},
                      Planted{4, "ColumnIndexKeptAfterWriteValues"},
                      Planted{5, "SortKeyNotRepackedAfterWriteValues"}),
    [](const ::testing::TestParamInfo<Planted>& info) { return std::string(info.param.name); });

// With no fault planted the hooks change nothing: the first seeds agree.
TEST(PlantedFault, NoneAgreesWithTheModel) {
  db::planted::fault = 0;
  for (quint64 seed = 1; seed <= 5; ++seed) {
    const auto d = dbcheck::checkSeed(seed);
    ASSERT_FALSE(d) << dbcheck::describe(*d).toStdString();
  }
}
