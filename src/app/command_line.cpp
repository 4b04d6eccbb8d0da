#include "app/command_line.h"

#include <cstddef>

#include "app/launch_error.h"

namespace ostrel::app {

std::string MainHelp() {
  return "usage: ostrel COMMAND [OPTIONS]\n"
         "\n"
         "Commands:\n"
         "  init    create a new account set (SQLite file or PostgreSQL database)\n"
         "  open    open the accounting-period dialog on an account set\n"
         "\n"
         "  ostrel COMMAND --help   options of a command\n"
         "  ostrel --version        the version\n";
}

std::string InitHelp() {
  return "usage: ostrel init PATH [--demo]\n"
         "       ostrel init --connect CONN [--demo]\n"
         "\n"
         "Creates a new account set: the SQLite file PATH, or the tables in the\n"
         "PostgreSQL database named by the connection string CONN\n"
         "(Provider=PostgreSQL;Host=...;Port=...;Database=...;User ID=...;Password=...).\n"
         "An existing account set is never overwritten.\n"
         "\n"
         "  --connect CONN  CONN may be @FILE (its first line) or env (OSTREL_CONNECT);\n"
         "                  with neither PATH nor --connect, OSTREL_CONNECT is used\n"
         "  --demo          store three fiscal years of calendar-month periods (last,\n"
         "                  this and next year), the ledger's start in last year's\n"
         "                  period 1, and a few hundred balance rows\n";
}

std::string OpenHelp() {
  return "usage: ostrel open [PATH | --connect CONN | --context CTX] [OPTIONS]\n"
         "\n"
         "Opens the dialog on the account set, in a window, or runs it from a script.\n"
         "Exit status: 0 when the dialog saved, 1 when it did not, 2 on a usage or\n"
         "launch error.\n"
         "\n"
         "  PATH              a SQLite account set\n"
         "  --connect CONN    a connection string; @FILE or env (OSTREL_CONNECT)\n"
         "  --context CTX     a whole login-context string; @FILE (all of it) or env\n"
         "  --lang LANG       chs, en or cht (default: the process locale)\n"
         "  --user NAME       the user name in the login context (administrator)\n"
         "  --script FILE     run the person's actions in FILE (JSON Lines) without a\n"
         "                    window and write the transcript to standard output\n"
         "  --screenshot PNG  show the window, save a picture of it, close it\n";
}

namespace {

class Cursor {
 public:
  Cursor(const std::vector<std::string>& args, std::size_t start) : m_args(args), m_next(start) {}
  bool Done() const { return m_next >= m_args.size(); }
  const std::string& Next() { return m_args[m_next++]; }
  std::string Value(const std::string& option) {
    if (Done()) throw LaunchError(option + " needs a value");
    return Next();
  }

 private:
  const std::vector<std::string>& m_args;
  std::size_t m_next;
};

void SetOnce(std::optional<std::string>& slot, const std::string& option, std::string value) {
  if (slot) throw LaunchError(option + " is given twice");
  slot = std::move(value);
}

bool IsOption(const std::string& arg) { return arg.size() > 1 && arg[0] == '-'; }

CommandLine ParseInit(Cursor& cursor) {
  CommandLine result;
  result.command = Command::Init;
  InitOptions& o = result.init;
  while (!cursor.Done()) {
    const std::string& arg = cursor.Next();
    if (arg == "--help" || arg == "-h") return {Command::Help, InitHelp(), {}, {}};
    if (arg == "--demo") {
      o.demo = true;
    } else if (arg == "--connect") {
      SetOnce(o.connect, arg, cursor.Value(arg));
    } else if (IsOption(arg)) {
      throw LaunchError("init: unknown option " + arg + " (see ostrel init --help)");
    } else {
      SetOnce(o.path, "PATH", arg);
    }
  }
  if (o.path && o.connect) throw LaunchError("init: give PATH or --connect, not both");
  return result;
}

CommandLine ParseOpen(Cursor& cursor) {
  CommandLine result;
  result.command = Command::Open;
  OpenOptions& o = result.open;
  while (!cursor.Done()) {
    const std::string& arg = cursor.Next();
    if (arg == "--help" || arg == "-h") return {Command::Help, OpenHelp(), {}, {}};
    if (arg == "--connect") {
      SetOnce(o.connect, arg, cursor.Value(arg));
    } else if (arg == "--context") {
      SetOnce(o.context, arg, cursor.Value(arg));
    } else if (arg == "--lang") {
      SetOnce(o.language, arg, cursor.Value(arg));
      if (*o.language != "chs" && *o.language != "en" && *o.language != "cht") {
        throw LaunchError("--lang takes chs, en or cht, not " + *o.language);
      }
    } else if (arg == "--user") {
      o.user = cursor.Value(arg);
    } else if (arg == "--script") {
      SetOnce(o.script, arg, cursor.Value(arg));
    } else if (arg == "--screenshot") {
      SetOnce(o.screenshot, arg, cursor.Value(arg));
    } else if (IsOption(arg)) {
      throw LaunchError("open: unknown option " + arg + " (see ostrel open --help)");
    } else {
      SetOnce(o.path, "PATH", arg);
    }
  }
  const int sources = (o.path ? 1 : 0) + (o.connect ? 1 : 0) + (o.context ? 1 : 0);
  if (sources > 1) throw LaunchError("open: give one of PATH, --connect and --context");
  if (o.script && o.screenshot) throw LaunchError("open: --script and --screenshot exclude each other");
  return result;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  if (args.empty()) throw LaunchError("no command given (see ostrel --help)");
  const std::string& first = args[0];
  if (first == "--help" || first == "-h" || first == "help") return {Command::Help, MainHelp(), {}, {}};
  if (first == "--version") return {Command::Version, {}, {}, {}};
  Cursor cursor(args, 1);
  if (first == "init") return ParseInit(cursor);
  if (first == "open") return ParseOpen(cursor);
  throw LaunchError("unknown command " + first + " (see ostrel --help)");
}

}  // namespace ostrel::app
