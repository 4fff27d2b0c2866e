#pragma once
// Files and folders for tests: whole-file reads and writes, a fresh folder per
// test, and the kept folders for what a person looks at.

#include <string>
#include <string_view>
#include <vector>

namespace kestravo::testsupport {

std::string ReadFileBytes(const std::string& path);
// The names in a folder, sorted.
std::vector<std::string> FolderEntries(const std::string& folder);
void WriteFileBytes(const std::string& path, std::string_view bytes);

// A fresh empty folder for the current test, under the build folder (or /tmp):
// test-output/<suite>.<test>.<pid>. The folders of the test's earlier runs
// whose process has ended are removed, so that only the last run's output stays.
std::string MakeTestDir();

// A folder under the build folder (or the current one) kept from run to run,
// for files a person looks at: screenshots, renderings. Created if missing.
std::string OutputFolder(const std::string& relative);

}  // namespace kestravo::testsupport
