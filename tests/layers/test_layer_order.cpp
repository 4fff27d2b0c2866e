// The layer order the README's table gives, checked on the sources: no folder
// includes one that stands higher in the table, nothing outside tests/ and
// bench/ includes from tests/, and each folder's CMake library links exactly
// the project's libraries that its sources include.

#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

fs::path SourceDir() {
  const char* dir = std::getenv("KESTRAVO_SOURCE_DIR");
  return dir ? fs::path(dir) : fs::path(".");
}

std::string ReadText(const fs::path& path) { return kestravo::testsupport::ReadFileBytes(path.string()); }

// Folder -> row of the first table under "## Code layout", counted from the top.
std::map<std::string, int> LayerRows(const std::string& readme) {
  std::map<std::string, int> rows;
  const auto section = readme.find("## Code layout");
  if (section == std::string::npos) return rows;
  std::istringstream lines(readme.substr(section));
  std::string line;
  bool inTable = false;
  int row = 0;
  const std::regex folder("`([a-z]+)/`");
  while (std::getline(lines, line)) {
    const bool tableLine = line.rfind('|', 0) == 0;
    if (!tableLine) {
      if (inTable) break;
      continue;
    }
    inTable = true;
    const std::string firstCell = line.substr(1, line.find('|', 1) - 1);
    bool any = false;
    for (std::sregex_iterator it(firstCell.begin(), firstCell.end(), folder), end; it != end; ++it) {
      rows[(*it)[1]] = row;
      any = true;
    }
    if (any) ++row;
  }
  return rows;
}

struct TInclude {
  std::string File;  // relative to the source folder
  std::string Folder;
};

// The project folders that the sources under `folder` include ("x/..." form).
std::vector<TInclude> ProjectIncludes(const fs::path& root, const std::string& folder) {
  std::vector<TInclude> found;
  const std::regex include(R"(^\s*#\s*include\s*"([a-z]+)/)");
  for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
    const auto ext = entry.path().extension();
    if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
    std::istringstream lines(ReadText(entry.path()));
    std::string line;
    std::smatch match;
    while (std::getline(lines, line))
      if (std::regex_search(line, match, include))
        found.push_back({fs::relative(entry.path(), root).string(), match[1]});
  }
  return found;
}

// kestravo_* names in a CMakeLists.txt, without the folder's own library.
std::set<std::string> LinkedLibraries(const fs::path& cmakeLists, const std::string& own) {
  std::set<std::string> names;
  const std::string text = ReadText(cmakeLists);
  const std::regex name(R"(\bkestravo_([a-z]+)\b)");
  for (std::sregex_iterator it(text.begin(), text.end(), name), end; it != end; ++it) {
    const std::string lib = (*it)[1];
    // The kestravo_library() helper and the help-copy target are not libraries.
    if (lib != own && lib != "library" && lib != "help") names.insert(lib);
  }
  return names;
}

TEST(LayerOrder, TheReadmeTableNamesEveryLayerFolderInOrder) {
  const auto rows = LayerRows(ReadText(SourceDir() / "README.md"));
  ASSERT_FALSE(rows.empty()) << "no table under \"## Code layout\" in README.md";
  // The order the code was written for: a change of the table is a change of design.
  const std::vector<std::string> expected = {"sanitizer", "toolkit", "pdf",    "layout",
                                             "engine",    "widgets", "sheets", "app"};
  for (size_t i = 1; i < expected.size(); ++i) {
    ASSERT_TRUE(rows.count(expected[i - 1]) && rows.count(expected[i])) << expected[i];
    EXPECT_LT(rows.at(expected[i - 1]), rows.at(expected[i])) << expected[i - 1] << " / " << expected[i];
  }
  EXPECT_EQ(rows.at("sheets"), rows.at("info"));
  EXPECT_FALSE(rows.count("tests"));
  for (const auto& [folder, row] : rows) EXPECT_TRUE(fs::is_directory(SourceDir() / folder)) << folder;
}

// What breaks the order in the sources under `root`: an include from no layer,
// from a higher one or from a sibling. `checked` counts the includes read.
std::vector<std::string> OrderViolations(const fs::path& root, const std::map<std::string, int>& rows,
                                         size_t& checked) {
  std::vector<std::string> violations;
  for (const auto& [folder, row] : rows) {
    if (!fs::is_directory(root / folder)) continue;
    for (const TInclude& include : ProjectIncludes(root, folder)) {
      ++checked;
      const auto target = rows.find(include.Folder);
      if (target == rows.end())
        violations.push_back(include.File + " includes from " + include.Folder + "/, which is no layer");
      else if (target->second > row)
        violations.push_back(include.File + " (" + folder + "/) includes from " + include.Folder + "/, a higher layer");
      else if (target->second == row && include.Folder != folder)
        violations.push_back(include.File + " includes from its sibling " + include.Folder + "/");
    }
  }
  return violations;
}

TEST(LayerOrder, NoSourceIncludesAHigherLayerOrTheTests) {
  const fs::path root = SourceDir();
  const auto rows = LayerRows(ReadText(root / "README.md"));
  ASSERT_FALSE(rows.empty());
  size_t checked = 0;
  for (const std::string& violation : OrderViolations(root, rows, checked)) ADD_FAILURE() << violation;
  EXPECT_GT(checked, 100u);
}

TEST(LayerOrder, EachLibraryLinksExactlyTheLayersItIncludes) {
  const fs::path root = SourceDir();
  const auto rows = LayerRows(ReadText(root / "README.md"));
  ASSERT_FALSE(rows.empty());
  for (const auto& [folder, row] : rows) {
    const fs::path cmakeLists = root / folder / "CMakeLists.txt";
    if (!fs::exists(cmakeLists)) continue;  // the header-only sanitizer settings
    std::set<std::string> included;
    for (const TInclude& include : ProjectIncludes(root, folder))
      if (include.Folder != folder && include.Folder != "sanitizer" && include.Folder != "tests")
        included.insert(include.Folder);
    EXPECT_EQ(LinkedLibraries(cmakeLists, folder), included) << folder << "/CMakeLists.txt";
  }
}

// The check itself: a higher include and a stray link are seen.
TEST(LayerOrder, TheCheckSeesAPlantedHigherInclude) {
  const fs::path dir = kestravo::testsupport::MakeTestDir();
  fs::create_directories(dir / "engine");
  std::ofstream(dir / "engine" / "Bad.cpp") << "#include \"engine/Good.h\"\n  #  include \"widgets/Chart.h\"\n";
  std::ofstream(dir / "engine" / "CMakeLists.txt") << "kestravo_library(kestravo_engine DEPS kestravo_pdf)\n";
  const auto includes = ProjectIncludes(dir, "engine");
  ASSERT_EQ(includes.size(), 2u);
  EXPECT_EQ(includes[1].Folder, "widgets");
  size_t checked = 0;
  EXPECT_EQ(OrderViolations(dir, {{"engine", 0}, {"widgets", 1}}, checked),
            std::vector<std::string>{"engine/Bad.cpp (engine/) includes from widgets/, a higher layer"});
  EXPECT_EQ(checked, 2u);
  EXPECT_EQ(LinkedLibraries(dir / "engine" / "CMakeLists.txt", "engine"), std::set<std::string>{"pdf"});
  const auto rows = LayerRows(
      "## Code layout\n\n| folder | x |\n|---|---|\n| `engine/` | a |\n| `widgets/`, `info/` | b |\n\nafter\n| `app/` "
      "| c |\n");
  EXPECT_EQ(rows, (std::map<std::string, int>{{"engine", 0}, {"widgets", 1}, {"info", 1}}));
}

}  // namespace
