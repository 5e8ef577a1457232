// SPDX-License-Identifier: Apache-2.0
// Running programs from tests: the built zeto-authz (or any other program,
// such as prove or bash) with arguments and, optionally, a standard input;
// its standard output, standard error and exit status come back. CliTest
// gives each test a directory of its own for the files it writes.
#ifndef TESTS_CLI_FIXTURE_H_
#define TESTS_CLI_FIXTURE_H_

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#ifndef ZETO_AUTHZ_CLI_PATH
#define ZETO_AUTHZ_CLI_PATH ""
#endif
#ifndef ZETO_EXAMPLES_DIR
#define ZETO_EXAMPLES_DIR ""
#endif

namespace ZetoCliTest {

using Lines = std::vector<std::string>;

inline Lines SplitLines(const std::string& text) {
  Lines lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

inline std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream stream(path, std::ios::binary);
  std::ostringstream content;
  content << stream.rdbuf();
  return content.str();
}

struct ProgramRun {
  int status = -1;  // the exit status; -1 when the program did not exit normally
  std::string out;
  std::string err;
  Lines OutLines() const { return SplitLines(out); }
};

// Runs `program` (a path, or a name looked up in PATH) with `arguments`,
// no shell in between; `dir` holds the captured streams.
inline ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                             const std::filesystem::path& dir, const std::string& input = "") {
  const std::filesystem::path in = dir / "stdin";
  const std::filesystem::path out = dir / "stdout";
  const std::filesystem::path err = dir / "stderr";
  std::ofstream(in, std::ios::binary) << input;
  const pid_t pid = fork();
  if (pid == 0) {
    const int inFd = open(in.c_str(), O_RDONLY);
    const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (inFd < 0 || outFd < 0 || errFd < 0 || dup2(inFd, 0) < 0 || dup2(outFd, 1) < 0 ||
        dup2(errFd, 2) < 0) {
      _exit(127);
    }
    std::vector<std::string> copies(arguments);
    std::string name = program;
    std::vector<char*> argv{name.data()};
    for (std::string& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    execvp(name.c_str(), argv.data());
    _exit(127);
  }
  ProgramRun run;
  int wstatus = 0;
  if (pid > 0 && waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus)) {
    run.status = WEXITSTATUS(wstatus);
  }
  run.out = ReadWholeFile(out);
  run.err = ReadWholeFile(err);
  return run;
}

// True when `program` is found in PATH.
inline bool ProgramFound(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream directories(path ? path : "");
  for (std::string directory; std::getline(directories, directory, ':');) {
    if (!directory.empty() && access((directory + "/" + program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string(ZETO_AUTHZ_CLI_PATH).empty()) GTEST_SKIP() << "the tool is not built";
    char pattern[] = "/tmp/zeto-authz-cli-test-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    dir_ = pattern;
  }
  void TearDown() override {
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  // Runs the tool with `arguments`, `input` on its standard input.
  ProgramRun Tool(const std::vector<std::string>& arguments, const std::string& input = "") const {
    return RunProgram(ZETO_AUTHZ_CLI_PATH, arguments, dir_, input);
  }

  // A file in the test's own directory; returns its path.
  std::string File(const std::string& name, const std::string& content) const {
    const std::filesystem::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
  }

  static std::string Example(const std::string& name) {
    return std::string(ZETO_EXAMPLES_DIR) + "/" + name;
  }

  // The one error line of a run that stopped with status 2.
  static void ExpectError(const ProgramRun& run, const std::string& part) {
    EXPECT_EQ(2, run.status);
    EXPECT_EQ("", run.out);
    const Lines lines = SplitLines(run.err);
    ASSERT_EQ(1u, lines.size()) << run.err;
    EXPECT_EQ(0u, lines[0].rfind("zeto-authz: ", 0)) << lines[0];
    EXPECT_NE(std::string::npos, lines[0].find(part)) << lines[0];
  }

  std::filesystem::path dir_;
};

}  // namespace ZetoCliTest
#endif  // TESTS_CLI_FIXTURE_H_
