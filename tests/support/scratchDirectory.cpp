/*
 * Gives each file-touching test its own new folder under the system temporary directory and runs
 * the test inside it. SetUp makes the folder and enters it; TearDown goes back and removes the
 * folder only if the test passed. The static helpers all use paths relative to that current
 * directory.
 */
#include "support/scratchDirectory.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>

#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;

// Wine's ntdll exports wine_get_version and Windows's own ntdll does not, so finding that export
// tells the two apart.
bool runningUnderWine() {
#ifdef _WIN32
  return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
#else
  return false;
#endif
}

void tScratchDirectory::SetUp() {
  const auto* test = testing::UnitTest::GetInstance()->current_test_info();
  std::string leaf = std::string("trevanto-") + test->test_suite_name() + "-" + test->name();
  // Parameterised test names hold '/', which would otherwise turn the leaf into a nested path.
  std::replace(leaf.begin(), leaf.end(), '/', '-');
  // A folder no other run of the same test uses, even one running at the same time.
  std::random_device draw;
  do {
    // create_directory returns false when the folder already exists, so a clash with another run
    // just draws a new number.
    directory_ = fs::temp_directory_path() / (leaf + "-" + std::to_string(draw()));
  } while (!fs::create_directory(directory_));
  previous_ = fs::current_path();
  fs::current_path(directory_);
}

namespace {

// `path` as the system takes it at any length: on Windows its full path in the "\\?\" form.
fs::path longForm(const fs::path& path) {
#ifdef _WIN32
  fs::path full = fs::absolute(path);
  full.make_preferred();
  // The prefix only works on an absolute path with backslashes, hence absolute() and
  // make_preferred() first; it lets deep trees made by makeFolder be removed.
  return fs::path(L"\\\\?\\" + full.wstring());
#else
  return path;
#endif
}

}  // namespace

void tScratchDirectory::TearDown() {
  // Leaves the folder before removing it, so the process is not inside the tree it deletes.
  fs::current_path(previous_);
  if (!HasFailure()) fs::remove_all(longForm(directory_));
}

bool tScratchDirectory::makeFolder(const std::string& path) {
  return fs::create_directory(longForm(path));
}

void tScratchDirectory::writeFile(const std::string& name, const tTestBytes& bytes) {
  std::ofstream out(name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

tTestBytes tScratchDirectory::readFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return tTestBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool tScratchDirectory::exists(const std::string& name) {
  return fs::exists(name);
}

std::vector<std::string> tScratchDirectory::listing(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}
