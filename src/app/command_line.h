// The launcher's commands and options:
//   ostrel init PATH [--demo]
//   ostrel init --connect CONN [--demo]
//   ostrel open [PATH | --connect CONN | --context CTX] [--lang chs|en|cht]
//               [--user NAME] [--script FILE] [--screenshot PNG]
//   ostrel --help | --version, and --help after each command.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ostrel::app {

struct InitOptions {
  std::optional<std::string> path;
  std::optional<std::string> connect;  // as given: a value, "@FILE" or "env"
  bool demo = false;
};

struct OpenOptions {
  std::optional<std::string> path;
  std::optional<std::string> connect;
  std::optional<std::string> context;
  std::optional<std::string> language;
  std::string user = "administrator";
  std::optional<std::string> script;
  std::optional<std::string> screenshot;
};

enum class Command { Help, Version, Init, Open };

struct CommandLine {
  Command command = Command::Help;
  std::string helpText;  // for Command::Help: what to print
  InitOptions init;
  OpenOptions open;
};

// Fails with LaunchError on an unknown command or option, a missing value, or
// options that exclude one another.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

std::string MainHelp();
std::string InitHelp();
std::string OpenHelp();

}  // namespace ostrel::app
