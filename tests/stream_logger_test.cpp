// SPDX-License-Identifier: Apache-2.0
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "framework/logger.h"

namespace {

using Zeto::Log::LogRecord;
using Zeto::Log::MakeStreamLogger;

// With a minimum of 1, levels 0 and -1 give a null record, while 1, the boundary itself, and 3
// each give a line.
TEST(StreamLoggerTest, WritesOnlyLevelsAtOrAboveTheMinimum) {
  std::ostringstream out;
  const auto logger = MakeStreamLogger(out, 1);
  EXPECT_EQ(nullptr, logger->GetRecord(0));
  EXPECT_EQ(nullptr, logger->GetRecord(-1));
  for (int level : {1, 3}) {
    // The record dies at the end of each pass, which writes its line before the next level is
    // tried.
    std::unique_ptr<LogRecord> record = logger->GetRecord(level);
    ASSERT_TRUE(record) << level;
    record->GetStream() << "level " << level;
  }
  EXPECT_EQ("level 1\nlevel 3\n", out.str());
}

// A line reaches the stream whole when its record is released, never piece
// by piece: records open at the same time do not mix their texts.
TEST(StreamLoggerTest, EachRecordIsOneWholeLineWrittenOnRelease) {
  std::ostringstream out;
  const auto logger = MakeStreamLogger(out, 0);
  std::unique_ptr<LogRecord> first = logger->GetRecord(0);
  std::unique_ptr<LogRecord> second = logger->GetRecord(3);
  first->GetStream() << "first " << 1;
  second->GetStream() << "second " << true;
  first->GetStream() << " end";
  EXPECT_EQ("", out.str()) << "nothing is written before the record is released";
  // The second record goes first to show that lines follow the order of release, not of creation.
  // Its true prints as 1 because boolalpha is not set.
  second.reset();
  EXPECT_EQ("second 1\n", out.str());
  first.reset();
  EXPECT_EQ("second 1\nfirst 1 end\n", out.str());

  std::unique_ptr<LogRecord> empty = logger->GetRecord(0);
  empty.reset();
  EXPECT_EQ("second 1\nfirst 1 end\n\n", out.str()) << "an empty record is an empty line";
}

// The test drops its logger pointer while a record is still open, so a record has to reach the
// stream without relying on that pointer. The stream itself is declared first and outlives both.
TEST(StreamLoggerTest, RecordOutlivingItsLoggerStillWrites) {
  std::ostringstream out;
  auto logger = MakeStreamLogger(out, 0);
  std::unique_ptr<LogRecord> record = logger->GetRecord(0);
  logger.reset();
  record->GetStream() << "late";
  record.reset();
  EXPECT_EQ("late\n", out.str());
}

}  // namespace
