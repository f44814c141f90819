// check_trace FILE...: checks game traces (`shardkeep --trace`) against the game's rules.
// Exit code 0 when every file keeps them, 1 when one breaks a rule, 2 when a file cannot be read
// or is no trace.
#include <iostream>
#include <string>

#include "trace_check/trace_checker.h"

int main(int argc, char** argv) {
  if (argc < 2 || std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help") {
    (argc < 2 ? std::cerr : std::cout)
        << "usage: check_trace FILE...\n"
           "Checks each trace written by shardkeep --trace: coins, waves, wins, the stored\n"
           "level, enemy spawns, how long deaths take and the crystal's health. Exit code 0:\n"
           "all kept; 1: a rule was broken (each is listed as FILE:LINE: rule: what was\n"
           "expected); 2: a file could not be read.\n";
    return argc < 2 ? 2 : 0;
  }
  bool broken = false;
  bool unreadable = false;
  for (int i = 1; i < argc; ++i) {
    const std::string path = argv[i];
    const trace_check::FileResult result = trace_check::CheckFile(path);
    for (const trace_check::Violation& violation : result.violations)
      std::cout << path << ":" << violation.line << ": " << violation.rule << ": "
                << violation.message << "\n";
    if (!result.readable) {
      std::cerr << path << ": unreadable: " << result.error << "\n";
      unreadable = true;
      continue;
    }
    if (!result.violations.empty()) {
      broken = true;
      continue;
    }
    std::cout << path << ": ok (" << result.events << " events, " << result.levels
              << " levels, " << result.wavesEnded << " waves ended, " << result.deaths
              << " deaths)\n";
  }
  return unreadable ? 2 : broken ? 1 : 0;
}
