// The launcher's commands and options:
//   ostrel init PATH [--demo] [--lang chs|en|cht]
//   ostrel init --connect CONN [--demo] [--lang chs|en|cht]
//   ostrel open [PATH | --connect CONN | --context CTX] [--lang chs|en|cht]
//               [--user NAME] [--script FILE [--dry-run]] [--screenshot PNG]
//   ostrel check [PATH | --connect CONN] [--lang chs|en|cht] [--json]
//   ostrel show [PATH | --connect CONN] [--lang chs|en|cht] [--year Y]
//               [--format text|csv|json|ics]
//   ostrel history [PATH | --connect CONN] [--lang chs|en|cht] [--year Y] [--json]
//   ostrel repair [PATH | --connect CONN] [--lang chs|en|cht] [--dry-run]
//   ostrel --help | --version, and --help after each command.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::app {

struct InitOptions {
  std::optional<std::string> path;
  std::optional<std::string> connect;  // as given: a value, "@FILE" or "env"
  std::optional<std::string> language;
  bool demo = false;
};

struct OpenOptions {
  std::optional<std::string> path;
  std::optional<std::string> connect;
  std::optional<std::string> context;
  std::optional<std::string> language;
  // UserName in the login context; without it, the account of the person
  // running the launcher.
  std::optional<std::string> user;
  std::optional<std::string> script;
  bool dryRun = false;  // with script only: every save previewed and rolled back
  std::optional<std::string> screenshot;
};

// The account set a read-only command looks at; with neither, OSTREL_CONNECT.
struct AccountSetSource {
  std::optional<std::string> path;
  std::optional<std::string> connect;  // as given: a value, "@FILE" or "env"
};

struct CheckOptions {
  AccountSetSource source;
  std::optional<std::string> language;
  bool json = false;
};

enum class ShowFormat { Text, Csv, Json, Ics };

struct ShowOptions {
  AccountSetSource source;
  std::optional<std::string> language;
  std::optional<int32_t> year;
  ShowFormat format = ShowFormat::Text;
};

struct HistoryOptions {
  AccountSetSource source;
  std::optional<std::string> language;
  std::optional<int32_t> year;
  bool json = false;
  bool verify = false;              // --verify: check the digest chain instead of listing
  std::optional<std::string> head;  // --head: a digest kept from an earlier listing
};

struct RepairOptions {
  AccountSetSource source;
  std::optional<std::string> language;
  bool dryRun = false;  // show what would be repaired, write nothing
};

enum class Command { Help, Version, Init, Open, Check, Show, History, Repair };

struct CommandLine {
  Command command = Command::Help;
  std::string helpText;  // for Command::Help: what to print
  InitOptions init;
  OpenOptions open;
  CheckOptions check;
  ShowOptions show;
  HistoryOptions history;
  RepairOptions repair;
};

// Fails with LaunchError on an unknown command or option, a missing value, or
// options that exclude one another.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

std::string MainHelp();
std::string InitHelp();
std::string OpenHelp();
std::string CheckHelp();
std::string ShowHelp();
std::string HistoryHelp();
std::string RepairHelp();

}  // namespace ostrel::app
