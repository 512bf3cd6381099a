// velbrin's command-line forms through the binary: --help lists each form and
// each form it lists runs; --version is one line without the banner.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "common_process.h"
#include "version.h"

namespace {

TEST(CommandLine, HelpListsEveryFormAndEachRuns) {
  const ProcessResult h = RunProgram(VELBRIN_BIN, {"--help"}, "");
  ASSERT_EQ(h.status, 0);
  ASSERT_EQ(h.out.rfind("Usage: velbrin", 0), 0u) << h.out;
  // Quick arguments for each form, and what its output holds when it ran.
  const std::map<std::string, std::pair<std::vector<std::string>, std::string>> esempi = {
      {"bench", {{"bench", "1"}, "Nodes searched"}},
      {"perft", {{"perft", "1"}, "Nodes searched: 20"}},
      {"eval", {{"eval", "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"}, "info string eval "}},
      {"--help", {{"--help"}, "Usage: velbrin"}},
      {"--version", {{"--version"}, "velbrin "}}};
  std::vector<std::string> elencate;
  for (const std::string& l : Lines(h.out)) {
    std::istringstream in(l);
    std::string parola;
    if (l.rfind("  ", 0) != 0 || !(in >> parola)) continue;
    elencate.push_back(parola);
    const auto e = esempi.find(parola);
    ASSERT_NE(e, esempi.end()) << "no example for " << l;
    const ProcessResult r = RunProgram(VELBRIN_BIN, e->second.first, "");
    EXPECT_EQ(r.status, 0) << l << "\n" << r.out;
    EXPECT_NE(r.out.find(e->second.second), std::string::npos) << l << "\n" << r.out;
  }
  EXPECT_EQ(elencate.size(), esempi.size()) << h.out;
  // Help and version answer at once: no banner, no UCI loop.
  EXPECT_EQ(h.out.find("verzione"), std::string::npos);
}

// The bench's hash size: the default is 16 MB (the same node total as
// --hash 16), another size searches the same positions, a bad size is
// refused in one line and nothing is searched.
TEST(CommandLine, BenchTakesAHashSize) {
  auto total = [](const std::vector<std::string>& args) {
    const ProcessResult r = RunProgram(VELBRIN_BIN, args, "");
    EXPECT_EQ(r.status, 0) << r.out;
    const size_t at = r.out.find("Nodes searched: ");
    return at == std::string::npos ? std::string() : r.out.substr(at, r.out.find('\n', at) - at);
  };
  const std::string plain = total({"bench", "4"});
  ASSERT_FALSE(plain.empty());
  EXPECT_EQ(total({"bench", "4", "--hash", "16"}), plain);
  EXPECT_EQ(total({"bench", "4", "1", "--hash", "16"}), plain);
  EXPECT_FALSE(total({"bench", "4", "--hash", "1"}).empty());
  for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
           {"bench", "4", "--hash"}, {"bench", "4", "--hash", "0"}, {"bench", "4", "--hash", "65537"},
           {"bench", "4", "--hash", "12x"}, {"bench", "4", "--hash", ""}}) {
    const ProcessResult r = RunProgram(VELBRIN_BIN, bad, "");
    EXPECT_EQ(r.status, 1) << bad.back();
    EXPECT_EQ(r.out.find("Nodes searched"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("info string bench: --hash takes megabytes, 1 to 65536\n"), std::string::npos) << r.out;
  }
}

// A word that is no form still starts the engine, and standard error names it.
TEST(CommandLine, UnknownArgumentIsNamedAndTheEngineStarts) {
  const ProcessResult r = RunProgram(VELBRIN_BIN, {"bnech"}, "isready\nquit\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("readyok"), std::string::npos) << r.out;
  EXPECT_EQ(r.err, "velbrin: unknown argument bnech ignored (velbrin --help lists the forms)\n");
  EXPECT_EQ(RunProgram(VELBRIN_BIN, {}, "quit\n").err, "");
}

TEST(CommandLine, VersionIsOneLineAndMatchesTheBanner) {
  const ProcessResult v = RunProgram(VELBRIN_BIN, {"--version"}, "uci\nquit\n");
  EXPECT_EQ(v.status, 0);
  EXPECT_EQ(v.out, std::string("velbrin ") + VELBRIN_VERSION + "\n");
  const ProcessResult u = RunProgram(VELBRIN_BIN, {}, "uci\nquit\n");
  const std::vector<std::string> lines = Lines(u.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], std::string("Velbrin-Beta verzione ") + VELBRIN_VERSION);
  EXPECT_NE(u.out.find(std::string("id name Velbrin-Beta verzione ") + VELBRIN_VERSION + "\n"), std::string::npos);
}

}  // namespace
