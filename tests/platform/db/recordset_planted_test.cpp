// The seeded check against a recordset and grid model built with faults
// planted in them (MEET_RECORDSET_PLANTED): it must find each one.
#include <gtest/gtest.h>

#include <QStringList>

#include <iostream>

#include "recordset_reference.h"

namespace db::planted {
extern int fault;
extern long long keptStatements;
extern long long statementsGivenUp;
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

}  // namespace

// Every seed of the check's own is run against the fault; the count of those
// that find it is printed, with the first finding.
TEST_P(PlantedFault, IsFoundByTheSeededCheck) {
  db::planted::fault = GetParam().fault;
  const std::vector<quint64> seeds = dbcheck::seedsToCheck();
  std::optional<dbcheck::Divergence> first;
  int found = 0;
  QStringList finding;  // the first seeds that find it
  for (const quint64 seed : seeds) {
    auto d = dbcheck::checkSeed(seed);
    if (!d) continue;
    ++found;
    if (finding.size() < 10) finding << QString::number(seed);
    if (!first) first = std::move(d);
  }
  std::cout << GetParam().name << ": found by " << found << " of " << seeds.size() << " seeds ("
            << finding.join(", ").toStdString() << (found > finding.size() ? ", ..." : "") << ")\n";
  ASSERT_TRUE(first) << GetParam().name << ": no seed of " << seeds.size() << " found it";
  std::cout << "the first:\n" << dbcheck::describe(*first).toStdString() << "\n";
  // Not by a lucky seed or two: the default seeds find it again and again.
  if (seeds.size() >= 50) EXPECT_GE(found * 20, int(seeds.size())) << GetParam().name << ": found by " << found;
}

INSTANTIATE_TEST_SUITE_P(
    Recordset, PlantedFault,
    ::testing::Values(Planted{1, "GroupedUpdateTakesTheWrongValueColumn"},
                      Planted{2, "LargeShareUpdateTakesAValueFromTheRowBefore"},
                      Planted{3, "KeyIndexKeepsANewRowsTemporaryKey"},
                      Planted{4, "ColumnIndexKeptAfterWriteValues"},
                      Planted{5, "SortKeyNotRepackedAfterWriteValues"},
                      Planted{6, "UnionUpdateWritesNoColumnGiven"},
                      Planted{7, "KeyIndexAnswersFromItsDensePartAlone"},
                      Planted{8, "CancelBatchKeepsTheColumnIndexes"},
                      Planted{9, "CellSetWithoutItsColumnIndex"},
                      Planted{10, "ResyncLeavesTheSortRanksAsTheyWere"},
                      Planted{11, "DeleteRowsKeepsTheLastRowsOldPosition"},
                      Planted{12, "StaleIndexCountedAfreshInsteadOfRebuilt"},
                      Planted{13, "SharedTextsKeyedByTheirFirstBytes"},
                      Planted{14, "InsertStatementsKeptByTheirColumnCount"},
                      Planted{15, "KeyIndexNotClearedBeforeARequeryRebuildsIt"},
                      Planted{16, "PackedSortKeysPutTheLeastNumberWithNull"},
                      Planted{17, "RowidZeroTakenForItsOwnBookmark"},
                      Planted{18, "PendingRowsPassOverTheLowestRow"},
                      Planted{19, "KeepingKeyedUpdateHandsOutThePlainOne"},
                      Planted{20, "ResyncKeepsTheColumnIndexes"},
                      Planted{21, "ResyncLosesTheCurrentRowAmongRowsBack"},
                      Planted{22, "GridCurrentRowMovedByARowGoneBelowIt"},
                      Planted{23, "HiddenColumnsChangeUntold"}),
    [](const ::testing::TestParamInfo<Planted>& info) { return std::string(info.param.name); });

// With no fault planted the hooks change nothing: the first seeds agree.
TEST(PlantedFault, NoneAgreesWithTheModel) {
  db::planted::fault = 0;
  for (quint64 seed = 1; seed <= 5; ++seed) {
    const auto d = dbcheck::checkSeed(seed);
    ASSERT_FALSE(d) << dbcheck::describe(*d).toStdString();
  }
}

// Compiled statements given up and compiled again write what the kept ones
// would: with room for only a few, every seed walks through giving them up.
TEST(PlantedFault, StatementsGivenUpPastTheLimitAgreeWithTheModel) {
  db::planted::fault = 0;
  db::planted::keptStatements = 3;
  db::planted::statementsGivenUp = 0;
  for (quint64 seed = 1; seed <= 10; ++seed) {
    const auto d = dbcheck::checkSeed(seed);
    if (d) db::planted::keptStatements = 256;
    ASSERT_FALSE(d) << dbcheck::describe(*d).toStdString();
  }
  db::planted::keptStatements = 256;
  EXPECT_GT(db::planted::statementsGivenUp, 10);
  std::cout << "statements given up " << db::planted::statementsGivenUp << " times in 10 seeds\n";
}
