// The shared corpus of test pictures lives outside the repository. A clone on its own still
// passes its tests: those that need the corpus are skipped with one line saying where it was
// looked for, except where the environment variable CI is set, where a missing corpus fails.
//
// GoogleTest: GW_REQUIRE_CORPUS(); at the start of the test. QtTest: GW_QREQUIRE_CORPUS();
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#ifndef GLYPHWEAVE_CORPUS_DIR
#error "the test's target must define GLYPHWEAVE_CORPUS_DIR (the CMake cache variable of that name)"
#endif

namespace gw::test {

inline std::string CorpusDir() { return GLYPHWEAVE_CORPUS_DIR; }

// A file or folder of the corpus, by its path inside it.
inline std::string CorpusPath(const std::string& relative) { return CorpusDir() + "/" + relative; }

inline bool CorpusPresent() {
  struct stat st {};
  return stat(CorpusDir().c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A continuous-integration run must not pass by skipping what it is there to check.
inline bool CorpusRequired() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && *ci != '\0';
}

inline std::string CorpusMissingLine() {
  return "the shared test corpus is not at " + CorpusDir() +
         " (configure with -DGLYPHWEAVE_CORPUS_DIR=<folder> to use one elsewhere)";
}

}  // namespace gw::test

#define GW_REQUIRE_CORPUS()                                                        \
  do {                                                                             \
    if (!::gw::test::CorpusPresent()) {                                            \
      if (::gw::test::CorpusRequired()) FAIL() << ::gw::test::CorpusMissingLine(); \
      GTEST_SKIP() << ::gw::test::CorpusMissingLine();                             \
    }                                                                              \
  } while (false)

#define GW_QREQUIRE_CORPUS()                                                            \
  do {                                                                                  \
    if (!::gw::test::CorpusPresent()) {                                                 \
      if (::gw::test::CorpusRequired()) QFAIL(::gw::test::CorpusMissingLine().c_str()); \
      QSKIP(::gw::test::CorpusMissingLine().c_str());                                   \
    }                                                                                   \
  } while (false)
