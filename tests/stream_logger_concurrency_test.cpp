// SPDX-License-Identifier: Apache-2.0
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "framework/logger.h"

namespace {

// Lines written by many threads at once each arrive whole, and none is lost.
TEST(StreamLoggerConcurrencyTest, ConcurrentLinesNeverInterleave) {
  constexpr int kThreads = 8;
  constexpr int kLines = 200;
  std::ostringstream out;
  // The minimum is 0 and the threads ask for level 1, so a null record here would mean a lost line
  // and a short count at the end.
  const auto logger = Zeto::Log::MakeStreamLogger(out, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The logger is shared by reference, while t is copied because the loop changes it.
    threads.emplace_back([&logger, t] {
      for (int i = 0; i < kLines; ++i) {
        if (auto record = logger->GetRecord(1)) {
          record->GetStream() << "thread " << t << " line " << i << " end";
        }
      }
    });
  }
  // Joining first means no thread is still writing when out is read.
  for (std::thread& thread : threads) thread.join();

  std::istringstream lines(out.str());
  std::set<std::string> seen;
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string thread, line_, end;
    int t = -1, i = -1;
    // Reading "end" reaches the end of the line and sets eof; text left over from another record
    // would keep it unset.
    words >> thread >> t >> line_ >> i >> end;
    EXPECT_TRUE(thread == "thread" && line_ == "line" && end == "end" && words.eof()) << line;
    EXPECT_TRUE(seen.insert(line).second) << "duplicate: " << line;
  }
  // 8 threads times 200 lines gives 1600 distinct texts.
  EXPECT_EQ(static_cast<std::size_t>(kThreads * kLines), seen.size());
}

}  // namespace
