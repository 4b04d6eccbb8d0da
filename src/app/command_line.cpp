#include "app/command_line.h"

#include <cstddef>

#include "app/launch_error.h"
#include "platform/date.h"

namespace ostrel::app {

// These texts are also the manual pages' source: help2man turns each into
// ostrel(1) and ostrel-COMMAND(1) (packaging/man), so they keep its layout:
// a "Usage:" line (more as "   or: "), paragraphs, and headed lists whose
// items are indented by two spaces, their descriptions by two more than the
// longest item. "Exit status:" becomes the page's EXIT STATUS section.
std::string MainHelp() {
  return "Usage: ostrel COMMAND [OPTIONS]\n"
         "   or: ostrel --help | --version\n"
         "\n"
         "The launcher of the accounting-period dialog and its tools: the read-only\n"
         "commands check, show and history, and repair.\n"
         "\n"
         "Commands:\n"
         "  init     create a new account set (SQLite file or PostgreSQL database)\n"
         "  open     open the accounting-period dialog on an account set\n"
         "  check    check an account set's periods and ledger settings (read-only)\n"
         "  show     show or export the calendar of an account set (read-only)\n"
         "  history  list the saves recorded in an account set's journal (read-only)\n"
         "  repair   fill in the period dates the neighbouring periods determine\n"
         "\n"
         "Options:\n"
         "  --help     this text; after a command, the options of the command\n"
         "  --version  the version\n"
         "\n"
         "Exit status:\n"
         "  0  --help or --version\n"
         "  2  a usage error (no command or an unknown one)\n"
         "  Every command tells its own; see ostrel COMMAND --help.\n";
}

std::string InitHelp() {
  return "Usage: ostrel init PATH [--demo] [--lang chs|en|cht]\n"
         "   or: ostrel init --connect CONN [--demo] [--lang chs|en|cht]\n"
         "\n"
         "Creates a new account set: the SQLite file PATH, or the tables in the\n"
         "PostgreSQL database named by the connection string CONN\n"
         "(Provider=PostgreSQL;Host=...;Port=...;Database=...;User ID=...;Password=...).\n"
         "An existing account set is never overwritten.\n"
         "\n"
         "Options:\n"
         "  --connect CONN  CONN may be @FILE (its first line) or env (OSTREL_CONNECT);\n"
         "                  with neither PATH nor --connect, OSTREL_CONNECT is used\n"
         "  --lang L        the language of what is told about the account set: chs,\n"
         "                  en or cht (default: from the locale)\n"
         "  --demo          store three fiscal years of calendar-month periods (last,\n"
         "                  this and next year), the ledger's start in last year's\n"
         "                  period 1, and a few hundred balance rows\n"
         "\n"
         "Exit status:\n"
         "  0  the account set was created\n"
         "  2  it was not (it exists already, or it could not be written), or a\n"
         "     usage error\n";
}

std::string OpenHelp() {
  return "Usage: ostrel open [PATH | --connect CONN | --context CTX] [OPTIONS]\n"
         "\n"
         "Opens the dialog on the account set, in a window, or runs it from a script.\n"
         "\n"
         "Options:\n"
         "  PATH              a SQLite account set\n"
         "  --connect CONN    a connection string; @FILE or env (OSTREL_CONNECT)\n"
         "  --context CTX     a whole login-context string; @FILE (all of it) or env\n"
         "  --lang LANG       chs, en or cht (default: the process locale)\n"
         "  --user NAME       the user name in the login context (default: your account)\n"
         "  --script FILE     run the person's actions in FILE (JSON Lines) without a\n"
         "                    window and write the transcript to standard output\n"
         "  --dry-run         with --script only: each save runs in full inside its\n"
         "                    transaction, writes a preview event (the periods and\n"
         "                    ledger settings before and after, the multiplier, the\n"
         "                    journal entry it would add) and is rolled back; nothing\n"
         "                    is stored, though the dialog answers as after a save\n"
         "  --screenshot PNG  show the window, save a picture of it, close it\n"
         "\n"
         "Exit status:\n"
         "  0  the dialog saved\n"
         "  1  it did not\n"
         "  2  a usage or launch error\n";
}

std::string CheckHelp() {
  return "Usage: ostrel check [PATH | --connect CONN] [--lang LANG] [--json]\n"
         "\n"
         "Checks the account set without changing it: the periods of every year\n"
         "(numbered 1..n, each starting the day after the one before), no overlap\n"
         "between years, the ledger's StartYear, StartPeriod, PeriodCount and\n"
         "PeriodDates against the stored periods, and ICBal's check column FCheck.\n"
         "Every finding names its year, period and dates, what is wrong and what to\n"
         "do. Gaps between years and a leftover work table PeriodDate are reported as\n"
         "notices; so is a closed ledger, whose entries a save does not write and\n"
         "which are therefore not checked against the periods.\n"
         "\n"
         "Options:\n"
         "  PATH            a SQLite account set\n"
         "  --connect CONN  a connection string; @FILE (its first line) or env\n"
         "                  (OSTREL_CONNECT); with neither PATH nor --connect,\n"
         "                  OSTREL_CONNECT is used\n"
         "  --lang LANG     chs, en or cht (default: the process locale)\n"
         "  --json          one JSON object for tools instead of the report\n"
         "\n"
         "Exit status:\n"
         "  0  the account set is consistent (notices allowed)\n"
         "  1  there are findings\n"
         "  2  it could not be checked, or a usage error\n";
}

std::string ShowHelp() {
  return "Usage: ostrel show [PATH | --connect CONN] [OPTIONS]\n"
         "\n"
         "Shows the account set's calendar without changing it: every period with its\n"
         "year, number, start, end and days, and the ledger's start (StartYear,\n"
         "StartPeriod, Closed).\n"
         "\n"
         "Options:\n"
         "  PATH            a SQLite account set\n"
         "  --connect CONN  a connection string; @FILE or env (OSTREL_CONNECT)\n"
         "  --lang LANG     chs, en or cht (default: the process locale)\n"
         "  --year Y        only the periods of the year Y\n"
         "  --format F      text (default), csv (a header row, then one row per\n"
         "                  period), json, or ics (an iCalendar file with one all-day\n"
         "                  event per period, for a calendar program)\n"
         "\n"
         "Exit status:\n"
         "  0  the calendar was shown\n"
         "  1  --year names a year without periods\n"
         "  2  the account set could not be read, or a usage error\n";
}

std::string HistoryHelp() {
  return "Usage: ostrel history [PATH | --connect CONN] [--lang LANG] [--year Y] [--json]\n"
         "       ostrel history [PATH | --connect CONN] --verify [--head DIGEST] [--lang LANG] [--json]\n"
         "\n"
         "Lists the saves recorded in the account set's journal, newest first, without\n"
         "changing the account set: when (UTC), who (UserName and UserID of the login\n"
         "context), every period and ledger setting the save changed with its value\n"
         "before and after, and the multiplier of ICBal's check column FCheck.\n"
         "\n"
         "Options:\n"
         "  PATH            a SQLite account set\n"
         "  --connect CONN  a connection string; @FILE or env (OSTREL_CONNECT)\n"
         "  --lang LANG     chs, en or cht (default: the process locale)\n"
         "  --year Y        only the saves that changed a period of the year Y or\n"
         "                  were made while Y was the ledger's start year\n"
         "  --json          one JSON object for tools instead of the list\n"
         "  --verify        check the journal's digest chain: name the first entry\n"
         "                  that was changed, removed or inserted\n"
         "  --head DIGEST   with --verify: the head digest an earlier listing printed;\n"
         "                  finds entries removed from the end\n"
         "\n"
         "Exit status:\n"
         "  0  the journal was read (also when it holds no entry); with --verify,\n"
         "     the chain is whole\n"
         "  1  with --verify: the chain is broken, or the kept head is not in it\n"
         "  2  the account set could not be read, or a usage error\n";
}

std::string RepairHelp() {
  return "Usage: ostrel repair [PATH | --connect CONN] [--dry-run] [--lang LANG]\n"
         "\n"
         "Repairs the period dates that keep the dialog from opening a year: a start or\n"
         "end that is no date (empty, or a text that is no date), where the neighbouring\n"
         "periods determine it. Within a year a period starts the day after the one\n"
         "before ends and ends the day before the next one starts; at a year's first\n"
         "start and last end the adjacent year and the year's own layout (the last\n"
         "period ends the day before the anniversary of the first start) must agree.\n"
         "Each change is shown with its value before and after. The changes are\n"
         "written in one transaction, under the lock of the dialog's save, with an entry\n"
         "in the save journal (see ostrel history). A date the neighbours do not\n"
         "determine, and a row without a year or period number, are left as they are\n"
         "and named with what to do. Nothing else is changed: the other findings of\n"
         "ostrel check are corrected in the dialog.\n"
         "\n"
         "Options:\n"
         "  PATH            a SQLite account set\n"
         "  --connect CONN  a connection string; @FILE (its first line) or env\n"
         "                  (OSTREL_CONNECT); with neither PATH nor --connect,\n"
         "                  OSTREL_CONNECT is used\n"
         "  --lang LANG     chs, en or cht (default: the process locale)\n"
         "  --dry-run       show what would be repaired and write nothing\n"
         "\n"
         "Exit status:\n"
         "  0  the dates were repaired, or there was nothing to repair\n"
         "  1  something was left that the neighbours do not determine (what they\n"
         "     determine was repaired, except with --dry-run)\n"
         "  2  the account set could not be read or written, or a usage error\n";
}

namespace {

CommandLine HelpOf(std::string text) {
  CommandLine help;
  help.helpText = std::move(text);
  return help;
}

// A read position in the argument list, passed by reference so that a helper which takes a value
// also moves its caller forward. It keeps a reference to the list, which must outlive it.
class Cursor {
 public:
  Cursor(const std::vector<std::string>& args, std::size_t start) : m_args(args), m_next(start) {}
  bool Done() const { return m_next >= m_args.size(); }
  // Does not check the range, so Done() must be false before the call. The reference points into
  // the list, not the cursor, and so stays valid after later calls; the parsers rely on this when
  // they use the option's name after taking its value.
  const std::string& Next() { return m_args[m_next++]; }
  // Takes the next argument whatever it looks like: in "--connect --json" the connection string is
  // "--json". Only the end of the list counts as a missing value.
  std::string Value(const std::string& option) {
    if (Done()) throw LaunchError(option + " needs a value");
    return Next();
  }

 private:
  const std::vector<std::string>& m_args;
  std::size_t m_next;
};

// The caller's arguments are evaluated before this check, so for "--connect A --connect" the error
// is the missing value, not the repetition.
void SetOnce(std::optional<std::string>& slot, const std::string& option, std::string value) {
  if (slot) throw LaunchError(option + " is given twice");
  slot = std::move(value);
}

// A lone "-" and an empty argument are not options, so the parsers take them as PATH.
bool IsOption(const std::string& arg) {
  return arg.size() > 1 && arg[0] == '-';
}

// Shared by check, show and history. The comparison is exact, so "EN" is refused. The caller tests
// for a repeated --lang before calling this.
std::string LanguageValue(Cursor& cursor, const std::string& arg) {
  std::string language = cursor.Value(arg);
  if (language != "chs" && language != "en" && language != "cht") {
    throw LaunchError("--lang takes chs, en or cht, not " + language);
  }
  return language;
}

// --lang given once, with one of the three languages.
void SetLanguage(std::optional<std::string>& slot, Cursor& cursor, const std::string& arg) {
  if (slot) throw LaunchError(arg + " is given twice");
  slot = LanguageValue(cursor, arg);
}

CommandLine ParseInit(Cursor& cursor) {
  CommandLine result;
  result.command = Command::Init;
  InitOptions& o = result.init;
  while (!cursor.Done()) {
    const std::string& arg = cursor.Next();
    if (arg == "--help" || arg == "-h") return HelpOf(InitHelp());
    if (arg == "--demo") {
      o.demo = true;
    } else if (arg == "--lang") {
      SetLanguage(o.language, cursor, arg);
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
    if (arg == "--help" || arg == "-h") return HelpOf(OpenHelp());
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
    } else if (arg == "--dry-run") {
      if (o.dryRun) throw LaunchError(arg + " is given twice");
      o.dryRun = true;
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
  // A person at the window would be told a save succeeded that stored nothing.
  if (o.dryRun && !o.script) throw LaunchError("open: --dry-run needs --script");
  return result;
}

// PATH and --connect of a read-only command; false when `arg` is neither.
bool SourceArgument(Cursor& cursor, const std::string& arg, AccountSetSource& source) {
  // Must come before the IsOption test, which would match --connect too and turn it into an
  // unknown option.
  if (arg == "--connect") {
    SetOnce(source.connect, arg, cursor.Value(arg));
    return true;
  }
  // The callers try their own options first and come here last, so an option that reaches this
  // line is one the command does not know. They answer false with their own error, which names the
  // command.
  if (IsOption(arg)) return false;
  SetOnce(source.path, "PATH", arg);
  return true;
}

// Refuses two sources but lets none pass, so it ensures at most one.
void RequireOneSource(const AccountSetSource& source, const std::string& command) {
  if (source.path && source.connect) throw LaunchError(command + ": give PATH or --connect, not both");
}

CommandLine ParseCheck(Cursor& cursor) {
  CommandLine result;
  result.command = Command::Check;
  CheckOptions& o = result.check;
  while (!cursor.Done()) {
    const std::string& arg = cursor.Next();
    if (arg == "--help" || arg == "-h") return HelpOf(CheckHelp());
    if (arg == "--json") {
      o.json = true;
    } else if (arg == "--lang") {
      SetLanguage(o.language, cursor, arg);
    } else if (!SourceArgument(cursor, arg, o.source)) {
      throw LaunchError("check: unknown option " + arg + " (see ostrel check --help)");
    }
  }
  RequireOneSource(o.source, "check");
  return result;
}

int32_t YearValue(Cursor& cursor, const std::string& arg) {
  const std::string text = cursor.Value(arg);
  const bool digits = !text.empty() && text.size() <= 4 && text.find_first_not_of("0123456789") == std::string::npos;
  if (!digits || !platform::YearHoldsDates(std::stoi(text))) {
    throw LaunchError("--year takes a year from 100 to 9999, not " + text);
  }
  return std::stoi(text);
}

// The names are matched exactly, in lower case. A new format needs a line here, a mention in the
// error text and one in ShowHelp.
ShowFormat FormatValue(Cursor& cursor, const std::string& arg) {
  const std::string text = cursor.Value(arg);
  if (text == "text") return ShowFormat::Text;
  if (text == "csv") return ShowFormat::Csv;
  if (text == "json") return ShowFormat::Json;
  if (text == "ics") return ShowFormat::Ics;
  throw LaunchError("--format takes text, csv, json or ics, not " + text);
}

CommandLine ParseShow(Cursor& cursor) {
  CommandLine result;
  result.command = Command::Show;
  ShowOptions& o = result.show;
  bool formatGiven = false;
  while (!cursor.Done()) {
    const std::string& arg = cursor.Next();
    if (arg == "--help" || arg == "-h") return HelpOf(ShowHelp());
    if (arg == "--lang") {
      SetLanguage(o.language, cursor, arg);
    } else if (arg == "--year") {
      if (o.year) throw LaunchError("--year is given twice");
      o.year = YearValue(cursor, arg);
    } else if (arg == "--format") {
      if (formatGiven) throw LaunchError("--format is given twice");
      o.format = FormatValue(cursor, arg);
      formatGiven = true;
    } else if (!SourceArgument(cursor, arg, o.source)) {
      throw LaunchError("show: unknown option " + arg + " (see ostrel show --help)");
    }
  }
  RequireOneSource(o.source, "show");
  return result;
}

// A SHA-256 digest as `history` prints it: 64 hexadecimal digits (either case
// accepted, compared in lower case).
std::string DigestValue(Cursor& cursor, const std::string& option) {
  std::string value = cursor.Value(option);
  bool hex = value.size() == 64;
  for (char& c : value) {
    if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
    hex = hex && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'));
  }
  if (!hex) throw LaunchError(option + " needs a digest of 64 hexadecimal digits, as history prints it");
  return value;
}

CommandLine ParseHistory(Cursor& cursor) {
  CommandLine result;
  result.command = Command::History;
  HistoryOptions& o = result.history;
  while (!cursor.Done()) {
    const std::string& arg = cursor.Next();
    if (arg == "--help" || arg == "-h") {
      CommandLine help;
      help.helpText = HistoryHelp();
      return help;
    }
    if (arg == "--json") {
      o.json = true;
    } else if (arg == "--lang") {
      SetLanguage(o.language, cursor, arg);
    } else if (arg == "--year") {
      if (o.year) throw LaunchError("--year is given twice");
      o.year = YearValue(cursor, arg);
    } else if (arg == "--verify") {
      o.verify = true;
    } else if (arg == "--head") {
      SetOnce(o.head, arg, DigestValue(cursor, arg));
    } else if (!SourceArgument(cursor, arg, o.source)) {
      throw LaunchError("history: unknown option " + arg + " (see ostrel history --help)");
    }
  }
  RequireOneSource(o.source, "history");
  if (o.head && !o.verify) throw LaunchError("history: --head is only used with --verify");
  if (o.verify && o.year) throw LaunchError("history: --verify checks the whole journal and takes no --year");
  return result;
}

CommandLine ParseRepair(Cursor& cursor) {
  CommandLine result;
  result.command = Command::Repair;
  RepairOptions& o = result.repair;
  while (!cursor.Done()) {
    const std::string& arg = cursor.Next();
    if (arg == "--help" || arg == "-h") return HelpOf(RepairHelp());
    if (arg == "--dry-run") {
      if (o.dryRun) throw LaunchError(arg + " is given twice");
      o.dryRun = true;
    } else if (arg == "--lang") {
      SetLanguage(o.language, cursor, arg);
    } else if (!SourceArgument(cursor, arg, o.source)) {
      throw LaunchError("repair: unknown option " + arg + " (see ostrel repair --help)");
    }
  }
  RequireOneSource(o.source, "repair");
  return result;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  if (args.empty()) throw LaunchError("no command given (see ostrel --help)");
  const std::string& first = args[0];
  if (first == "--help" || first == "-h" || first == "help") return HelpOf(MainHelp());
  if (first == "--version") {
    CommandLine version;
    version.command = Command::Version;
    return version;
  }
  Cursor cursor(args, 1);
  if (first == "init") return ParseInit(cursor);
  if (first == "open") return ParseOpen(cursor);
  if (first == "check") return ParseCheck(cursor);
  if (first == "show") return ParseShow(cursor);
  if (first == "history") return ParseHistory(cursor);
  if (first == "repair") return ParseRepair(cursor);
  throw LaunchError("unknown command " + first + " (see ostrel --help)");
}

}  // namespace ostrel::app
