#include "q7files/message_readers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/open_directory.h"
#include "platform/run_time_error.h"
#include "testkit/testkit.h"

namespace q7files {
namespace {

struct Used {
  std::string name;
  std::optional<size_t> matched;
  std::string report;
  std::vector<std::string> lines;
  bool operator==(const Used&) const = default;
};

// What the caller is given, in order, up to the run-time error that ends it.
struct Walked {
  std::vector<Used> used;
  std::optional<int> error;
};

// Many readers must give the caller exactly what one gives: every outcome in the order of
// the files, each with its own message, and a failure where it stands, with nothing of
// the files after it.
TEST(MessageReaders, GiveWhatOneThreadGivesInFileOrder) {
  testkit::ScratchDir dir;
  std::vector<std::string> files;
  for (int i = 0; i < 400; ++i) {
    std::string name = "MSG" + std::to_string(1000 + i) + ".DAT";
    std::string type = i % 3 == 0 ? "B$" : "P ";
    std::string header = std::to_string(i) + " " + type + " 1 ALL    QK1AB  QK0BBB 0312 Title";
    testkit::WriteFile(dir / name, testkit::DosText({"one", header, "three", "text " + name}));
    files.push_back(name);
  }
  files.insert(files.begin() + 333, "MISSING.DAT");
  SelectionTable table = {ParseSelectionLine("TYPE=B$ TEXT=\"MSG11\" PATH=x\\")};
  platform::OpenDirectory held(dir.path());

  auto run = [&](unsigned threads) {
    MessageReaders readers(table, threads);
    Walked result;
    try {
      readers.ForEach(
          held, files, [&result](const std::string& name, const MessageOutcome& outcome) {
            if (outcome.error)
              std::rethrow_exception(outcome.error);
            result.used.push_back({name, outcome.matched, outcome.report, outcome.message.Lines()});
          });
    } catch (const platform::RunTimeError& error) {
      result.error = error.number;
    }
    // The readers are done with the directory: a second directory is read as the first.
    readers.ForEach(
        held, {files.front()}, [&result](const std::string& name, const MessageOutcome& outcome) {
          result.used.push_back({name, outcome.matched, outcome.report, outcome.message.Lines()});
        });
    return result;
  };

  Walked one = run(0);
  ASSERT_EQ(one.error, platform::kFileNotFound);
  ASSERT_EQ(one.used.size(), 334u);
  EXPECT_EQ(one.used[333].name, files.front());
  EXPECT_EQ(one.used[102].matched, 0u);  // MSG1102 is a bulletin that names MSG11
  EXPECT_FALSE(one.used[102].report.empty());
  EXPECT_EQ(one.used[103].matched, std::nullopt);
  for (unsigned threads : {2u, 8u}) {
    Walked many = run(threads);
    EXPECT_EQ(many.error, one.error) << threads;
    EXPECT_TRUE(many.used == one.used) << threads << " readers differ from one";
  }
}

}  // namespace
}  // namespace q7files
