// The setups log: its rows as RFC 4180 writes them, read back, and a
// snapshot added to the file on disk.
#include "setup/setups_log.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "setup/log_text.h"
#include "support/faulty_file_ops.h"
#include "support/host_file_ops.h"
#include "support/temp_directory.h"

namespace balanzo {
namespace {

using testing::FaultyFileOps;
using testing::FileFault;
using testing::FileOp;
using testing::TempDirectory;

WeightSheet exampleSheet() {
  WeightSheet s;
  s.units = -1;
  s.leftFront = 270;
  s.rightFront = 300;
  s.leftRear = 310;
  s.rightRear = 280.5f;
  s.totalWeight = 1160.5f;
  s.frontPercent = 49.1f;
  s.rightPercent = 50;
  s.crossPercent = 52.6f;
  return s;
}

TEST(SetupsLog, FieldsAreQuotedOnlyWhereTheyMustBe) {
  struct Case {
    const char* text;
    const char* field;
  };
  const Case cases[] = {
      {"", ""},
      {"Heat 1", "Heat 1"},
      {"soft rear, 2 turns", "\"soft rear, 2 turns\""},
      {"the \"good\" one", "\"the \"\"good\"\" one\""},
      {"two\r\nlines", "\"two\r\nlines\""},
      {"line\nfeed", "\"line\nfeed\""},
      {"lone\rreturn", "\"lone\rreturn\""},
      {"  spaced  ", "  spaced  "},
  };
  for (const Case& c : cases) EXPECT_EQ(csvField(c.text), c.field) << c.text;
}

TEST(SetupsLog, ASnapshotIsOneRowWithItsUnitsAndReadsBack) {
  const Snapshot snapshot = snapshotOf(exampleSheet(), "Heat 1", "soft rear, \"2\" turns", "2026-06-13 14:05");
  EXPECT_EQ(snapshotRow(snapshot),
            "Heat 1,2026-06-13 14:05,\"soft rear, \"\"2\"\" turns\",lbs,270,300,310,280.5,1160.5,49.12,50.02,52.56\r\n");
  const std::string log = withSnapshot("", snapshot);
  EXPECT_EQ(log, "\xef\xbb\xbf" + std::string(setupsLogHeader) + "\r\n" + snapshotRow(snapshot));
  const auto read = readSetupsLog(log);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0], snapshot);

  WeightSheet metric = exampleSheet();
  metric.units = 1;
  EXPECT_EQ(snapshotOf(metric, "", "", "").units, "kg");
  metric.units = 0;
  EXPECT_EQ(snapshotOf(metric, "", "", "").units, "");
}

TEST(SetupsLog, ALiveRowSaysHowTheCornersCameAndReadsBackBesideOldRows) {
  const Snapshot snapshot = snapshotOf(exampleSheet(), "Heat 2", "", "2026-06-13 15:00");
  const LiveEntry live{"typed", {0.5f, std::nullopt, 0.25f, 1.0f}};
  EXPECT_EQ(snapshotRow(snapshot, &live),
            "Heat 2,2026-06-13 15:00,,lbs,270,300,310,280.5,1160.5,49.12,50.02,52.56,typed,.5,,.25,1\r\n");
  const std::string begun = withSnapshot("", snapshot, &live);
  EXPECT_EQ(begun.substr(0, begun.find('\r')), std::string(kUtf8Mark) + setupsLogHeader + setupsLogLiveFields);
  // An older row without the fields, and the live one after it: both read.
  const Snapshot old = snapshotOf(exampleSheet(), "Heat 1", "", "2026-06-13 14:05");
  const auto read = readSetupsLog(withSnapshot(withSnapshot("", old), snapshot, &live));
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0], old);
  EXPECT_EQ(read[1], snapshot);
}

// A snapshot of the tools: the car, the targets, the plan, the heights
// and the pressures, after empty live fields where the corners were typed.
Snapshot withSetup(Snapshot snapshot) {
  SnapshotSetup setup{"Kart, \"B\"", "mm", "bar", {}};
  setup.values[frontTarget] = 43;
  setup.values[ballastAdded] = 2.5f;
  setup.values[wedgeOntoCross] = -1.25f;
  setup.values[heightLF] = 30;
  setup.values[heightRR] = 32.5f;
  setup.values[pressureLF] = 0.8f;
  snapshot.setup = std::make_shared<const SnapshotSetup>(setup);
  return snapshot;
}

TEST(SetupsLog, ARowOfTheToolsHoldsItsSetupAndReadsBack) {
  const Snapshot snapshot = withSetup(snapshotOf(exampleSheet(), "Heat 3", "", "d"));
  const std::string sheetFields = "Heat 3,d,,lbs,270,300,310,280.5,1160.5,49.12,50.02,52.56";
  EXPECT_EQ(snapshotRow(snapshot), sheetFields + ",,,,,,\"Kart, \"\"B\"\"\",mm,bar,,43,,,2.5,,,,,,,,-1.25,,30,,,32.5,.8,,,\r\n");
  const LiveEntry live{"live", {0.5f, 0.5f, 0.5f, 0.5f}};
  EXPECT_EQ(snapshotRow(snapshot, &live).substr(0, sheetFields.size() + 31),
            sheetFields + ",live,.5,.5,.5,.5,\"Kart, \"\"B\"\"\"");
  const std::string begun = withSnapshot("", snapshot);
  EXPECT_EQ(begun.substr(0, begun.find('\r')),
            std::string(kUtf8Mark) + setupsLogHeader + setupsLogLiveFields + setupColumnNames());
  const auto read = readSetupsLog(begun);
  ASSERT_EQ(read.size(), 1u);
  ASSERT_NE(read[0].setup, nullptr);
  EXPECT_EQ(*read[0].setup, *snapshot.setup);
  EXPECT_EQ(read[0], snapshot);
  // Equal only with an equal setup, or none on both sides.
  Snapshot other = snapshot;
  SnapshotSetup changed = *snapshot.setup;
  changed.values[heightLF] = 31;
  other.setup = std::make_shared<const SnapshotSetup>(changed);
  EXPECT_FALSE(other == snapshot);
  other.setup = nullptr;
  EXPECT_FALSE(other == snapshot);
  EXPECT_FALSE(snapshot == other);
  // A value a spreadsheet wrote that is not a number reads as none; the
  // rest of the row stays.
  std::string edited = begun;
  edited.replace(edited.find(",43,"), 4, ",n/a,");
  const auto withText = readSetupsLog(edited);
  ASSERT_EQ(withText.size(), 1u);
  ASSERT_NE(withText[0].setup, nullptr);
  EXPECT_FALSE(withText[0].setup->values[frontTarget]);
  EXPECT_EQ(withText[0].setup->values[ballastAdded], 2.5f);
  // A spreadsheet that dropped the trailing empty cells leaves the setup
  // as it was; a row with no field after the live ones has none.
  const std::string row = snapshotRow(snapshot);
  const auto shortened = readSetupsLog(row.substr(0, row.find(",,,\r\n")) + "\r\n");
  ASSERT_EQ(shortened.size(), 1u);
  ASSERT_NE(shortened[0].setup, nullptr);
  EXPECT_EQ(*shortened[0].setup, *snapshot.setup);
  const auto cut = readSetupsLog(sheetFields + ",,,,,,Kart,cm\r\n");
  ASSERT_NE(cut.at(0).setup, nullptr);
  EXPECT_EQ(cut[0].setup->lengthUnit, "cm");
  EXPECT_FALSE(cut[0].setup->values[frontTarget]);
  EXPECT_EQ(readSetupsLog(sheetFields + ",,,,,\r\n").at(0).setup, nullptr);
}

TEST(SetupsLog, ReadsWhatASpreadsheetWritesAndPassesOverWhatIsNotASnapshot) {
  const std::string text =
      "name,date,note,units,LF,RF,LR,RR,total,front,right,cross\n"
      "A,2026-06-13 10:00,\"two\r\nlines, and a comma\",kg,1,2,3,4,10,30,60,50\n"
      "too,few,fields\n"
      "B,d,n,lbs,1,x,3,4,10,30,60,50\n"          // a weight that is not a number
      "\"C\",d,,lbs,0.5,2,3,4,9.5,26.3,63.2,52.6,extra\r\n"
      "D,d,n,lbs,1,2,3,4,10,30,60,50";             // no line end after the last row
  const auto read = readSetupsLog(text);
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(read[0].name, "A");
  EXPECT_EQ(read[0].note, "two\r\nlines, and a comma");
  EXPECT_EQ(read[0].units, "kg");
  EXPECT_EQ(read[0].rightRear, 4);
  EXPECT_EQ(read[1].name, "C");
  EXPECT_EQ(read[1].leftFront, 0.5f);
  EXPECT_EQ(read[1].cross, 52.6f);
  EXPECT_EQ(read[2].name, "D");
  EXPECT_EQ(read[2].cross, 50);
  // A row added after a last row without a line end starts on a line of its
  // own; the rows before stay byte for byte.
  const Snapshot e = snapshotOf(exampleSheet(), "E", "", "d");
  EXPECT_EQ(withSnapshot(text, e), text + "\r\n" + snapshotRow(e));
  EXPECT_EQ(readSetupsLog(withSnapshot(text, e)).size(), 4u);
}

// A line end is CR LF, LF or CR alone outside quotes, and the field's own
// inside them.
TEST(SetupsLog, ALoneCarriageReturnEndsARowOutsideQuotes) {
  const auto read = readSetupsLog(
      "name,date,note,units,LF,RF,LR,RR,total,front,right,cross\r"
      "A,d,\"x\ry\",kg,1,2,3,4,10,30,60,50\r"
      "B,d,n,kg,1,2,3,4,10,30,60,50\r");
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].note, "x\ry");
  EXPECT_EQ(read[1].name, "B");
}

// A quote left open runs to the end of the text: that row is broken, and
// the rows it swallowed are read as rows.
TEST(SetupsLog, AnUnclosedQuoteBreaksOnlyItsOwnRow) {
  const std::string text =
      "name,date,note,units,LF,RF,LR,RR,total,front,right,cross\r\n"
      "A,d,n,lbs,1,2,3,4,10,30,60,50\r\n"
      "B,d,\"an open quote,lbs,1,2,3,4,10,30,60,50\r\n"
      "C,d,n,lbs,1,2,3,4,10,30,60,50\r\n"
      "D,d,n,lbs,1,2,3,4,10,30,60,50\n"
      "E,d,n,lbs,1,2,3,4,10,30,60,50";
  const auto read = readSetupsLog(text);
  ASSERT_EQ(read.size(), 4u);
  EXPECT_EQ(read[0].name, "A");
  EXPECT_EQ(read[1].name, "C");
  EXPECT_EQ(read[2].name, "D");
  EXPECT_EQ(read[3].name, "E");
  // A row added after it is listed last, as the number it is told by.
  const Snapshot f = snapshotOf(exampleSheet(), "F", "", "d");
  const auto added = readSetupsLog(withSnapshot(text, f));
  ASSERT_EQ(added.size(), 5u);
  EXPECT_EQ(added.back().name, "F");
  EXPECT_EQ(readSetupsLog("\"").size(), 0u);
  EXPECT_EQ(readSetupsLog("A,\"\r").size(), 0u);
}

TEST(SetupsLog, AddedToTheFileOnDisk) {
  TempDirectory directory;
  FileOps& ops = testing::hostOps();
  std::vector<Snapshot> log{snapshotOf(exampleSheet(), "stale", "", "d")};
  EXPECT_TRUE(loadSetupsLog(ops, setupsLogName, log).ok());
  EXPECT_TRUE(log.empty());
  const Snapshot first = snapshotOf(exampleSheet(), "Heat 1", "base", "2026-06-13 10:00");
  const Snapshot second = snapshotOf(WeightSheet{}, "Heat 2", "", "2026-06-13 14:05");
  std::size_t number = 0;
  EXPECT_TRUE(appendToSetupsLog(ops, setupsLogName, first, number).ok());
  EXPECT_EQ(number, 1u);
  EXPECT_TRUE(appendToSetupsLog(ops, setupsLogName, second, number).ok());
  EXPECT_EQ(number, 2u);
  EXPECT_EQ(TempDirectory::read(setupsLogName),
            "\xef\xbb\xbf" + std::string(setupsLogHeader) + "\r\n" + snapshotRow(first) + snapshotRow(second));
  EXPECT_TRUE(loadSetupsLog(ops, setupsLogName, log).ok());
  EXPECT_EQ(log, (std::vector<Snapshot>{first, second}));
}

// An append either is in the file, told with its number, or is not, told
// as not saved: never a row in the file behind a failure (a retry would
// then log it twice), whatever step fails for good. A directory that takes
// no new file has the log rewritten where it stands.
TEST(SetupsLog, AnAppendIsThereAndToldOrNotThereAndToldSo) {
  TempDirectory directory;
  const Snapshot first = snapshotOf(exampleSheet(), "Heat 1", "base", "2026-06-13 10:00");
  const Snapshot second = snapshotOf(WeightSheet{}, "Heat 2", "", "2026-06-13 14:05");
  const std::string before = std::string(setupsLogHeader) + "\r\n" + snapshotRow(first);
  for (const bool inPlace : {false, true}) {
    for (const FileOp op : {FileOp::resize, FileOp::write, FileOp::sync, FileOp::close, FileOp::rename,
                            FileOp::syncDirectory, FileOp::openForReading, FileOp::seek}) {
      SCOPED_TRACE(std::string(testing::fileOpName(op)) + (inPlace ? " in place" : ""));
      TempDirectory::write(setupsLogName, before);
      FaultyFileOps ops(testing::hostOps(), {{op, 1, EIO, true}});
      if (inPlace) ops.add({FileOp::createExclusive, 1, EACCES, true});
      std::size_t number = 0;
      const Status appended = appendToSetupsLog(ops, setupsLogName, second, number);
      if (appended.ok()) {
        EXPECT_EQ(number, 2u);
        EXPECT_EQ(TempDirectory::read(setupsLogName), before + snapshotRow(second));
      } else {
        EXPECT_EQ(appended.message(), "Path/File access error");
        EXPECT_EQ(TempDirectory::read(setupsLogName), before);
      }
    }
  }
}

// The count is that of the text written, even where the log could not be
// read again; a log that the row would take past its limit is refused in
// words of its own, and left as it is.
TEST(SetupsLog, TheNumberComesFromTheTextWrittenAndAFullLogSaysSo) {
  TempDirectory directory;
  const Snapshot row = snapshotOf(exampleSheet(), "Heat", "", "d");
  FaultyFileOps unreadable(testing::hostOps(), {{FileOp::openForReading, 1, EIO, true}});
  std::size_t number = 0;
  ASSERT_TRUE(appendToSetupsLog(unreadable, setupsLogName, row, number).ok());
  EXPECT_EQ(number, 1u);

  std::string full = std::string(setupsLogHeader) + "\r\n";
  while (full.size() + snapshotRow(row).size() <= kLargestSetupsLog) full += snapshotRow(row);
  TempDirectory::write(setupsLogName, full);
  const Status refused = appendToSetupsLog(testing::hostOps(), setupsLogName, row, number);
  EXPECT_FALSE(refused.ok());
  EXPECT_EQ(refused.message(), setupsLogFullMessage);
  EXPECT_EQ(TempDirectory::read(setupsLogName), full);
  // One row less: the last one fits, and is counted.
  full.resize(full.size() - snapshotRow(row).size());
  TempDirectory::write(setupsLogName, full);
  ASSERT_TRUE(appendToSetupsLog(testing::hostOps(), setupsLogName, row, number).ok());
  EXPECT_EQ(number, readSetupsLog(full).size() + 1);
}

// The log's reader would take an old tail for rows: an append's new text
// always begins with the whole old one, so a save in place
// (settings/in_place_save.h) never leaves one, whatever the old log holds.
// Whatever the log holds, an older header of this program's among it, the
// new text begins with the whole old one; a row of the tools stands after
// an older header's names and reads back.
TEST(SetupsLog, AnAppendsTextBeginsWithTheOldOneSoNoOldTailRemains) {
  const Snapshot plain = snapshotOf(exampleSheet(), "Heat, 1", "a \"quoted\" note", "d");
  const Snapshot tools = withSetup(plain);
  const std::string header = std::string(setupsLogHeader) + "\r\n";
  const std::string liveHeader = std::string(kUtf8Mark) + setupsLogHeader + setupsLogLiveFields + "\r\n";
  for (const Snapshot* row : {&plain, &tools}) {
    for (const std::string& old : {std::string(), header, header + snapshotRow(plain), header + "no line end",
                                   liveHeader + snapshotRow(tools), std::string(setupsLogHeader),
                                   std::string("a spreadsheet's own\n,,,\n"), std::string("\"unclosed")}) {
      const std::string next = withSnapshot(old, *row);
      EXPECT_EQ(next.substr(0, old.size()), old);
      EXPECT_GT(next.size(), old.size());
      const auto read = readSetupsLog(next);
      ASSERT_FALSE(read.empty()) << old;
      EXPECT_EQ(read.back(), *row) << old;
    }
  }
}

// A snapshot deleted by its number loses its whole record (a note of two
// lines too); the header, rows a spreadsheet added and the other snapshots
// stay byte for byte, and the later ones move up a number.
TEST(SetupsLog, ASnapshotIsDeletedByItsNumberAndTheRestStays) {
  const std::string header = "\xef\xbb\xbfname,date,note,units,LF,RF,LR,RR,total,front,right,cross\r\n";
  const std::string a = "A,d,n,lbs,1,2,3,4,10,30,60,50\r\n";
  const std::string extra = "a total,from a spreadsheet\r\n";
  const std::string b = "B,d,\"two\r\nlines\",kg,1,2,3,4,10,30,60,50\n";
  const std::string c = "C,d,n,lbs,5,2,3,4,14,30,60,50";  // no line end
  const std::string text = header + a + extra + b + c;
  const auto log = readSetupsLog(text);
  ASSERT_EQ(log.size(), 3u);
  struct Case {
    std::size_t number;
    std::string left;
  };
  for (const Case& test : {Case{1, header + extra + b + c}, Case{2, header + a + extra + c},
                           Case{3, header + a + extra + b}}) {
    SCOPED_TRACE(test.number);
    const auto without = withoutSnapshot(text, test.number, log[test.number - 1]);
    ASSERT_TRUE(without.has_value());
    EXPECT_EQ(*without, test.left);
    const auto after = readSetupsLog(*without);
    ASSERT_EQ(after.size(), 2u);
    if (test.number < 3) {
      EXPECT_EQ(after[test.number - 1], log[test.number]);
    }
  }
  // None there, or another row at that number: nothing.
  EXPECT_FALSE(withoutSnapshot(text, 0, log[0]).has_value());
  EXPECT_FALSE(withoutSnapshot(text, 4, log[2]).has_value());
  EXPECT_FALSE(withoutSnapshot(text, 2, log[0]).has_value());
  EXPECT_FALSE(withoutSnapshot("", 1, log[0]).has_value());
}

// The most snapshots a log can hold: 1 MiB of the shortest rows that have
// a setup (some 38,000). They are all read, listed and one deleted, in the
// page's memory too.
TEST(SetupsLog, AFullLogOfTheShortestRowsIsReadAndOneDeleted) {
  TempDirectory directory;
  const std::string shortest = ",,,,0,0,0,0,0,0,0,0,,,,,,K\r\n";
  std::string full = std::string(setupsLogHeader) + "\r\n";
  while (full.size() + shortest.size() <= kLargestSetupsLog) full += shortest;
  TempDirectory::write(setupsLogName, full);
  std::vector<Snapshot> log;
  ASSERT_TRUE(loadSetupsLog(testing::hostOps(), setupsLogName, log).ok());
  ASSERT_EQ(log.size(), (full.size() - std::strlen(setupsLogHeader) - 2) / shortest.size());
  ASSERT_NE(log.back().setup, nullptr);
  EXPECT_EQ(log.back().setup->car, "K");
  EXPECT_TRUE(deleteFromSetupsLog(testing::hostOps(), setupsLogName, log.size(), log.back()).ok());
  EXPECT_EQ(TempDirectory::read(setupsLogName), full.substr(0, full.size() - shortest.size()));
}

// On disk: done in the file's turn; a log changed since it was listed (the
// snapshot is no longer at its number) or a step that fails leaves the
// file as it was, and says so.
TEST(SetupsLog, ADeleteIsDoneOnDiskOrToldAndNothingChanged) {
  TempDirectory directory;
  FileOps& ops = testing::hostOps();
  const Snapshot first = snapshotOf(exampleSheet(), "Heat 1", "base", "2026-06-13 10:00");
  const Snapshot second = snapshotOf(WeightSheet{}, "Heat 2", "", "2026-06-13 14:05");
  const std::string both = std::string(setupsLogHeader) + "\r\n" + snapshotRow(first) + snapshotRow(second);
  TempDirectory::write(setupsLogName, both);
  EXPECT_TRUE(deleteFromSetupsLog(ops, setupsLogName, 1, first).ok());
  EXPECT_EQ(TempDirectory::read(setupsLogName), std::string(setupsLogHeader) + "\r\n" + snapshotRow(second));

  TempDirectory::write(setupsLogName, both);
  const Status changed = deleteFromSetupsLog(ops, setupsLogName, 1, second);
  EXPECT_EQ(changed.message(), setupsLogChangedMessage);
  EXPECT_EQ(TempDirectory::read(setupsLogName), both);

  FaultyFileOps failing(testing::hostOps(), {{FileOp::write, 1, EIO, true}});
  const Status failed = deleteFromSetupsLog(failing, setupsLogName, 2, second);
  EXPECT_FALSE(failed.ok());
  EXPECT_EQ(failed.message(), "Path/File access error");
  EXPECT_EQ(TempDirectory::read(setupsLogName), both);
}

TEST(SetupsLog, DatesAsSpreadsheetsReadThem) {
  std::tm time{};
  time.tm_year = 2026 - 1900;
  time.tm_mon = 5;
  time.tm_mday = 3;
  time.tm_hour = 9;
  time.tm_min = 7;
  EXPECT_EQ(dateText(time), "2026-06-03 09:07");
  EXPECT_EQ(dateText(platformLocalTime()).size(), 16u);
}

}  // namespace
}  // namespace balanzo
