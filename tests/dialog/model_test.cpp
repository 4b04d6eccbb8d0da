// The model-based test: seeded random sequences of what a person does in the
// dialog (clicks on year nodes, steps of the start year and period, layout
// clicks, edits with good and bad dates, edits typed and left open while the
// next control is used, OK, Close, answers to every question) on small random
// account sets (model_account_sets.h: 12- and 13-period years side by side,
// closed ledgers, bad rows where years meet). Now and then one action runs
// while another session holds the account set (other_session.h), and the
// receivables check of a closed ledger sometimes refuses a change.
//
// After every action:
//  - the account set breaks no invariant (periods/invariants.h) that it did
//    not break before the action;
//  - every save that committed stored, for the year the tree's tag named,
//    exactly the start dates the grid showed when the save began (a year
//    before the start year it stored is deleted by design);
//  - m_bSaveSet, what WinShow answers, is True exactly when the save journal
//    holds a save of this dialog, and no row changed without one; a year the
//    updater only adds for a start-year step is no save, and has a journal
//    entry of its own;
//  - an edit left open ends, when the next control acts, in the year and cell
//    it was typed into, in an enabled grid and an unlocked cell; it does not
//    stay open behind a node click, a step or a layout click, is never
//    dropped without a word, and once taken is not thrown away by a node
//    click or a step without the unsaved-changes question;
//  - a save after Yes on a year change that is refused or fails leaves the
//    year shown, its dates, the tree's tag and selection and the start year
//    as they were;
//  - while another session holds the account set nothing is written and
//    nothing is reported saved; a save behind another save is refused with
//    the busy message, and OK leaves the dialog open;
//  - no layout click lets out an error, the start period shown fits the
//    start year when that year is shown, and every box has the dialog's
//    title.
//
// The seeds are fixed, so that every run tries the same sequences; they are
// dealt out to a few shards per engine, each its own test, so that CTest runs
// them side by side and no one test runs long. Every shard prints its seeds.
//   OSTREL_MODEL_SEED=n   replays sequence n alone (in the shard that holds it)
//                         and prints its actions
//   OSTREL_MODEL_RUNS=n   runs sequences 1 to n per engine instead
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "contracts/dialect.h"
#include "contracts/journal_table.h"
#include "contracts/save_scope.h"
#include "contracts/wait_limits.h"
#include "dialog_fixture.h"
#include "model_account_sets.h"
#include "other_session.h"
#include "platform/date.h"
#include "platform/headless_ui.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/ui_backend.h"

namespace ostrel::testing {
namespace {

using platform::Date;

constexpr const char* kSaveQuestion = "是否保存修改？";
constexpr const char* kBusy = "该账套正由其他用户保存，请稍后再试。";
constexpr const char* kSaved = "会计期间修改成功！";
constexpr const char* kTitle = "Quorin提示";

std::optional<long> EnvNumber(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::strtol(value, nullptr, 10);
}

// What the person was shown during one action, and what the saves did.
struct ActionRecord {
  std::vector<std::string> boxes;  // message boxes and notations, in order
  std::string wrongTitle;          // the first title that is not the dialog's
  int yesToSave = 0;               // the unsaved-changes question answered Yes
  // What the grid showed at the last Yes, and how many saves had committed
  // by then.
  std::vector<std::string> gridAtYes;
  std::size_t committedAtYes = 0;
  // Each committed save: the tree's tag and the grid's start texts as the
  // save began.
  struct Save {
    std::string tag;
    std::vector<std::string> grid;
  };
  std::optional<Save> begun;
  std::vector<Save> committed;
  // The edit left open was ended (code 3) during the action; what was wrong
  // with where it ended.
  bool openEditEnded = false;
  std::string editFault;
  // Taken with the dates then differing from those saved: the tag and grid
  // right after.
  std::optional<Save> landed;
};

// The person at the screen answers every box: a question Yes or No at random,
// every notice with OK.
class AnsweringUi : public platform::HeadlessUi {
 public:
  using Seen = std::function<void(const std::string& text, const std::string& title, bool yes)>;
  AnsweringUi(Random& random, std::vector<std::string>& log, Seen seen)
      : m_random(random), m_log(log), m_seen(std::move(seen)) {}
  platform::MsgAnswer MessageBox(const std::string& text, const std::string& title, platform::MsgButtons buttons,
                                 platform::MsgIcon icon) override {
    platform::MsgAnswer answer = platform::MsgAnswer::Ok;
    if (buttons == platform::MsgButtons::YesNo) {
      answer = m_random.Chance(50) ? platform::MsgAnswer::Yes : platform::MsgAnswer::No;
    }
    m_log.push_back(std::string("    box \"") + text + "\" -> " +
                    (answer == platform::MsgAnswer::Yes  ? "Yes"
                     : answer == platform::MsgAnswer::No ? "No"
                                                         : "OK"));
    m_seen(text, title, answer == platform::MsgAnswer::Yes);
    QueueAnswer(answer);
    return HeadlessUi::MessageBox(text, title, buttons, icon);
  }
  void ShowNotation(const std::string& title, const std::string& text) override {
    m_log.push_back("    notation \"" + text + "\"");
    m_seen(text, title, false);
    HeadlessUi::ShowNotation(title, text);
  }

 private:
  Random& m_random;
  std::vector<std::string>& m_log;
  Seen m_seen;
};

// The receivables check of a closed ledger, another module's component: it
// refuses a share of the changes it is asked about (none when the share is 0).
class ReceivablesCheck : public contracts::IArpAmountCheck {
 public:
  explicit ReceivablesCheck(std::function<bool()> refuses) : m_refuses(std::move(refuses)) {}
  platform::Variant IsCanChangePeriod(std::string&, std::string&, double, int32_t, Date&, Date&, Date&,
                                      Date&) override {
    // An empty message: the dialog names the module itself.
    return platform::Variant(!m_refuses());
  }

 private:
  std::function<bool()> m_refuses;
};

// What the account set holds that a save writes: every period row, every
// profile entry, the check formula, and the journal's entries: the saves, and
// the years a start-year step added.
struct Stored {
  std::map<int, std::vector<std::string>> years;
  std::map<std::string, std::string> profile;
  std::string formula;
  std::size_t journal = 0;     // saves journalled
  std::size_t addedYears = 0;  // entries of a year a step added
};

std::string TextOf(const platform::Variant& value) {
  return value.IsNull() ? std::string("<Null>") : value.ToText();
}

// A date as the grid and the database both can be compared: the short date
// text when it reads as a date, the text itself otherwise.
std::string DateText(const std::string& text) {
  const std::optional<Date> date = platform::TryTextToDate(text);
  return date ? platform::DateToText(*date) : text;
}

// The entry of a year a start-year step added: the year's periods as added,
// nothing removed or changed, and no profile entry (the multiplier it may
// carry is the check column the step rebuilt). A save replaces a stored year
// or writes the ledger's entries.
bool AddsAYear(const contracts::JournalEntry& entry) {
  if (!entry.profile.empty() || entry.periods.empty()) return false;
  return std::all_of(entry.periods.begin(), entry.periods.end(), [&](const contracts::PeriodChange& change) {
    return change.year == entry.periods.front().year && !change.before && change.after;
  });
}

Stored ReadStored(const TestAccountSet& set) {
  Stored stored;
  auto connection = set.Open();
  auto rows = connection->Query("SELECT FYear, FPeriod, FStartDate, FEndDate FROM t_PeriodDate");
  for (; !rows->Eof(); rows->MoveNext()) {
    stored.years[static_cast<int>(rows->Field(0).ToDouble())].push_back(
        TextOf(rows->Field(1)) + " " + TextOf(rows->Field(2)) + " " + TextOf(rows->Field(3)));
  }
  for (auto& [year, periods] : stored.years) std::sort(periods.begin(), periods.end());
  auto entries = connection->Query("SELECT FCategory, FKey, FValue FROM t_SystemProfile");
  for (; !entries->Eof(); entries->MoveNext()) {
    stored.profile[TextOf(entries->Field(0)) + "/" + TextOf(entries->Field(1))] = TextOf(entries->Field(2));
  }
  stored.formula = connection->GetDialect().BalanceCheckFormula(*connection);
  for (const contracts::JournalEntry& entry : contracts::ReadJournal(*connection)) {
    ++(AddsAYear(entry) ? stored.addedYears : stored.journal);
  }
  return stored;
}

// The start dates stored for a year, in period order.
std::vector<std::string> StoredStartTexts(const TestAccountSet& set, int year) {
  std::vector<std::string> starts;
  auto rows = set.Open()->Query("SELECT FStartDate FROM t_PeriodDate WHERE FYear = ? ORDER BY FPeriod", {year});
  for (; !rows->Eof(); rows->MoveNext()) starts.push_back(DateText(TextOf(rows->Field(0))));
  return starts;
}

// A row changed, an entry or the formula: a year that only appeared is the
// updater providing a new start year, which is no save.
// A step that adds a year may rebuild the check column with it (its entry
// says so); the invariants judge the column it leaves.
bool Wrote(const Stored& before, const Stored& after) {
  const bool yearAdded = after.addedYears > before.addedYears;
  if (before.profile != after.profile || (!yearAdded && before.formula != after.formula)) return true;
  for (const auto& [year, periods] : before.years) {
    const auto found = after.years.find(year);
    if (found == after.years.end() || found->second != periods) return true;
  }
  return false;
}

// The year a node's key or the tree's tag names ("2009a"); 0 for the root
// and for none.
int YearOfKey(const std::string& key) {
  return key.empty() || key[0] < '0' || key[0] > '9' ? 0 : static_cast<int>(platform::LeadingNumber(key));
}

std::string Joined(const std::vector<std::string>& texts) {
  std::string joined;
  for (const std::string& text : texts) joined += (joined.empty() ? "" : " ") + text;
  return joined;
}

// One shard: every `shards`-th sequence of an engine's runs, from `shard`.
struct ModelShard {
  contracts::Engine engine;
  int shard;  // 1..shards
  int shards;
  int runs;  // sequences of the engine in all its shards
};

void PrintTo(const ModelShard& shard, std::ostream* os) {
  *os << EngineName(shard.engine) << " shard " << shard.shard << " of " << shard.shards;
}

std::string ShardName(const ::testing::TestParamInfo<ModelShard>& info) {
  return EngineName(info.param.engine) + "_" + std::to_string(info.param.shard) + "of" +
         std::to_string(info.param.shards);
}

class ModelTest;
// The test whose saves the stage observer reports, and its thread: the other
// session's save runs on a thread of its own and is not the dialog's.
ModelTest* g_observed = nullptr;
std::thread::id g_observedThread;

class ModelTest : public DialogFixture, public ::testing::WithParamInterface<ModelShard> {
 protected:
  enum Kind { kNode, kYear, kPeriod, kCheck, kOpt12, kOpt13, kEdit, kType, kOk, kClose };

  struct Stats {
    int sequences = 0;
    int actions = 0;
    int saves = 0;                     // actions that wrote the account set
    int openEdits = 0;                 // edits left open for the next action
    int heldSaves = 0;                 // actions run while another session held the account set
    int refusedYes = 0;                // saves after Yes on a year change that did not commit
    std::map<std::string, int> shown;  // failures shown by the front end, by description
  };
  Stats m_stats;

  void SetUp() override {
    OSTREL_REQUIRE_ENGINE(GetParam().engine);
    Start(GetParam().engine);
    // A save behind another session gives up soon: the test needs the
    // refusal, not the wait. SQLite waits for its busy timeout.
    contracts::SetSaveLockTimeoutMs(300);
    contracts::SetConnectionLockTimeoutMs(1000);
    m_modules.Register(contracts::kProgIdArpAmountCheck, [this] {
      return std::make_shared<ReceivablesCheck>([this] {
        const bool refuses = m_random != nullptr && m_receivablesRefusal > 0 && m_random->Chance(m_receivablesRefusal);
        if (m_log != nullptr) {
          m_log->push_back(refuses ? "    the receivables check refuses" : "    the receivables check allows");
        }
        return refuses;
      });
    });
    g_observed = this;
    g_observedThread = std::this_thread::get_id();
    contracts::SetSaveStageObserver(&ModelTest::ObserveSave);
  }

  void TearDown() override {
    contracts::SetSaveStageObserver(nullptr);
    g_observed = nullptr;
    contracts::SetSaveLockTimeoutMs(10000);
    contracts::SetConnectionLockTimeoutMs(10000);
    DialogFixture::TearDown();
  }

  static void ObserveSave(contracts::SaveStage stage) noexcept {
    ModelTest* test = g_observed;
    if (test == nullptr || std::this_thread::get_id() != g_observedThread || !test->form) return;
    try {
      ActionRecord& action = test->m_action;
      if (stage == contracts::SaveStage::Begun) {
        action.begun = ActionRecord::Save{test->form->tvwPeriod.Tag(), test->GridDates()};
      } else if (stage == contracts::SaveStage::Committed && action.begun) {
        action.committed.push_back(*action.begun);
      }
    } catch (...) {
      // The observer must not throw; a grid it cannot read shows as a
      // mismatch below.
    }
  }

  // A fresh account set and dialog for the next sequence, in the database the
  // shard has (a new PostgreSQL database per sequence would cost more than
  // the sequence itself). The grid's edit notifications and the handlers of
  // the controls an action uses are watched.
  void Fresh() {
    form.reset();
    set->Renew();
    form = std::make_unique<dialog::frmFiscal>();
    form->m_sToParse = set->Context();
    form->m_strConnectString = set->ConnectString();
    form->qr.CellEvent = [this, inner = form->qr.CellEvent](int32_t code, int32_t row, int32_t col, int32_t source) {
      if (code != platform::kCellEditEnd || source != platform::kSourceUser || !m_openEdit) {
        inner(code, row, col, source);
        return;
      }
      const OpenEdit edit = *m_openEdit;
      m_openEdit.reset();
      m_action.openEditEnded = true;
      const std::string tag = form->tvwPeriod.Tag();
      std::string where;
      if (tag != edit.tag) where = "while the grid showed \"" + tag + "\"";
      if (!form->qr.Enabled()) where += std::string(where.empty() ? "" : ", ") + "into a disabled grid";
      if (row != edit.row) where += std::string(where.empty() ? "" : ", ") + "in row " + std::to_string(row);
      if (form->qr.Cell(row, col).CellLocked()) where += std::string(where.empty() ? "" : ", ") + "into a locked cell";
      if (!where.empty() && m_action.editFault.empty()) {
        m_action.editFault =
            "the edit of row " + std::to_string(edit.row) + " typed under \"" + edit.tag + "\" ended " + where;
      }
      inner(code, row, col, source);
      if (form->HasUnsavedDates()) m_action.landed = ActionRecord::Save{form->tvwPeriod.Tag(), GridDates()};
    };
    auto watch = [this](std::function<void()>& handler, Kind kind) {
      handler = [this, kind, inner = handler] {
        if (!m_firstHandler) m_firstHandler = kind;
        if (inner) inner();
      };
    };
    watch(form->udCurYear.Change, kYear);
    watch(form->udCurPeriod.Change, kPeriod);
    watch(form->chkMonth.Click, kCheck);
    watch(form->opt12.Click, kOpt12);
    watch(form->opt13.Click, kOpt13);
    form->tvwPeriod.NodeClick = [this, inner = form->tvwPeriod.NodeClick](platform::TreeNode& node) {
      if (!m_firstHandler) m_firstHandler = kNode;
      if (inner) inner(node);
    };
  }

  // A text the person types into a start-date cell: mostly a date near the
  // cell's own, sometimes one far away or a text that is no date.
  std::string TypedText(Random& random, int row) {
    static const char* const kBad[] = {"abc", "2009-02-30", "", "13/13/2009", "9999-12-31", "1899-12-30"};
    if (random.Chance(15)) return kBad[random.Below(6)];
    const std::optional<Date> current = platform::TryTextToDate(form->qr.Cell(row, 2).CellText());
    const Date base = current ? *current : Date::FromYmd(2009, 1, 1);
    if (random.Chance(10)) return platform::DateToText(base.AddMonths(random.Below(25) - 12));
    return platform::DateToText(base.AddDays(random.Below(41) - 20));
  }

  // Edits are the most frequent, and half of them go to the first or the
  // last period, where a year meets its neighbours; the calendar-month box,
  // which keeps the grid from being edited, is clicked often enough to let
  // them through.
  static Kind PickKind(Random& random) {
    static const std::vector<std::pair<Kind, int>> kWeights = {{kNode, 3},  {kYear, 2},  {kPeriod, 1}, {kCheck, 3},
                                                               {kOpt12, 1}, {kOpt13, 1}, {kEdit, 6},   {kType, 3},
                                                               {kOk, 2},    {kClose, 1}};
    int total = 0;
    for (const auto& [kind, weight] : kWeights) total += weight;
    int pick = random.Below(total);
    for (const auto& [kind, weight] : kWeights) {
      if (pick < weight) return kind;
      pick -= weight;
    }
    return kClose;
  }

  // What an action behind another session is: one that saves or may ask to.
  static Kind PickHeldKind(Random& random) {
    static const Kind kHeld[] = {kOk, kOk, kOk, kNode, kNode, kYear, kYear, kClose};
    return kHeld[random.Below(8)];
  }

  int EditRow(Random& random) {
    const int32_t rows = form->qr.RowCount();
    const int where = random.Below(100);
    return where < 35 ? 2 : where < 50 ? rows : 2 + random.Below(rows - 1);
  }

  // Performs one action of a person; `name` says which, for the log, before
  // the action runs.
  void Act(Random& random, Kind kind, std::string& name) {
    switch (kind) {
      case kNode: {
        auto& nodes = form->tvwPeriod.Nodes();
        if (nodes.Count() == 0) {
          name = "click on an empty tree";
          return;
        }
        const std::string key = nodes.Item(1 + random.Below(nodes.Count())).Key();
        name = "click node " + key;
        m_clickedKey = key;
        ClickNode(key);
        return;
      }
      case kYear: {
        const int steps = random.Chance(50) ? 1 : -1;
        name = steps > 0 ? "start year up" : "start year down";
        SpinYear(steps);
        return;
      }
      case kPeriod: {
        const int steps = random.Chance(50) ? 1 : -1;
        name = steps > 0 ? "start period up" : "start period down";
        SpinPeriod(steps);
        return;
      }
      case kCheck:
        name = "click chkMonth";
        ClickCheck();
        return;
      case kOpt12:
        name = "click opt12";
        ClickOpt12();
        return;
      case kOpt13:
        name = "click opt13";
        ClickOpt13();
        return;
      case kEdit:
      case kType: {
        if (form->qr.RowCount() < 2) {
          name = kind == kEdit ? "edit on an empty grid" : "type on an empty grid";
          return;
        }
        const int row = EditRow(random);
        const std::string text = TypedText(random, row);
        if (kind == kEdit) {
          name = "edit row " + std::to_string(row) + " \"" + text + "\"";
          if (!EditCell(row, text)) name += " (refused by the grid)";
          return;
        }
        name = "type \"" + text + "\" into row " + std::to_string(row) + " and leave the edit open";
        // Beginning an edit ends one that is open, as the grid does.
        if (!TypeIntoCell(row, text)) {
          name += " (refused by the grid)";
          return;
        }
        m_openEdit = OpenEdit{form->tvwPeriod.Tag(), row};
        ++m_stats.openEdits;
        return;
      }
      case kOk:
        name = "OK";
        ClickOK();
        return;
      case kClose:
        name = "Close";
        ClickClose();
        return;
    }
  }

  // What the dialog showed before an action, for the checks after it.
  struct Before {
    Kind kind = kClose;
    bool loaded = false;
    std::string tag;
    std::string startYear;  // txtCurYear
    bool editOpen = false;
  };

  bool ShownAny() const { return !m_action.boxes.empty(); }
  bool Shown(const std::string& text) const {
    return std::find(m_action.boxes.begin(), m_action.boxes.end(), text) != m_action.boxes.end();
  }

  // The open edit's rules, once the action is over.
  std::string CheckOpenEdit(const Before& before, const std::string& clickedKey) {
    if (!m_action.editFault.empty()) return m_action.editFault;
    const bool loaded = form->IsLoaded();
    if (before.editOpen && loaded) {
      // The control acted on the grid: its handler ran (an arrow at the end of
      // its range, a disabled box and the node shown already do nothing).
      const bool acted = m_firstHandler == before.kind && (before.kind != kNode || clickedKey != before.tag);
      const bool gridControl = before.kind == kNode || before.kind == kYear || before.kind == kPeriod ||
                               before.kind == kCheck || before.kind == kOpt12 || before.kind == kOpt13;
      if (gridControl && acted && form->qr.IsEditing()) {
        return "the edit left open stays open behind the control, to end later where it may not belong";
      }
      if (!form->qr.IsEditing() && !m_action.openEditEnded && before.kind != kClose && !ShownAny()) {
        return "the edit left open was closed without being taken, and the person was not told";
      }
    }
    if (!form->qr.IsEditing() || !loaded) m_openEdit.reset();
    // Taken, then thrown away by the next year without a word. A layout
    // click lays the grid out anew by the person's choice; Close asks by its
    // own rule; an edit begun ends the one before as the grid does.
    const bool keeps = before.kind == kNode || before.kind == kYear || before.kind == kPeriod || before.kind == kOk;
    if (m_action.landed && keeps && loaded && !ShownAny() &&
        (form->tvwPeriod.Tag() != m_action.landed->tag || GridDates() != m_action.landed->grid)) {
      return "the date typed under \"" + m_action.landed->tag +
             "\" was taken and then dropped without the unsaved-changes question";
    }
    return {};
  }

  // The start period shown lies within the periods of the start year, when
  // that year is shown and so sets the box's maximum.
  std::string CheckShownStartPeriod() {
    if (!form->IsLoaded()) return {};
    platform::TreeNode* shown = form->tvwPeriod.SelectedOrNull();
    if (shown == nullptr || shown->Text() != form->txtCurYear.Text() || form->qr.RowCount() < 2) return {};
    const double period = platform::LeadingNumber(form->txtCurPeriod.Text());
    const int32_t periods = form->qr.RowCount() - 1;
    if (period >= 1 && period <= std::min(periods, form->udCurPeriod.Max())) return {};
    return "the start year " + form->txtCurYear.Text() + " shows " + std::to_string(periods) +
           " periods and the start period " + form->txtCurPeriod.Text() + " (maximum " +
           std::to_string(form->udCurPeriod.Max()) + ")";
  }

  // Every save that committed stored what the grid showed for the year its
  // tag named, unless that year now lies before the start year: a save
  // deletes the years before the start year it stores.
  std::string CheckSavedYears() {
    std::map<int, std::vector<std::string>> last;
    for (const ActionRecord::Save& save : m_action.committed) {
      const int year = YearOfKey(save.tag);
      if (year != 0 && !save.grid.empty()) last[year] = save.grid;
    }
    const double startYear = platform::LeadingNumber(set->StoredProfile("GL", "StartYear"));
    for (const auto& [year, grid] : last) {
      std::vector<std::string> shown;
      if (year >= startYear) {
        for (const std::string& text : grid) shown.push_back(DateText(text));
      }
      const std::vector<std::string> stored = StoredStartTexts(*set, year);
      if (stored != shown) {
        return "the save of " + std::to_string(year) + " stored [" + Joined(stored) + "] where the grid showed [" +
               Joined(shown) + "]";
      }
    }
    return {};
  }

  // A save after Yes on a year change that did not commit leaves the year
  // shown as it was.
  std::string CheckRefusedYearChange(const Before& before) {
    if ((before.kind != kNode && before.kind != kYear) || m_action.yesToSave == 0 ||
        m_action.committed.size() > m_action.committedAtYes || !form->IsLoaded()) {
      return {};
    }
    ++m_stats.refusedYes;
    std::string changed;
    if (form->tvwPeriod.Tag() != before.tag) changed += " the tag is \"" + form->tvwPeriod.Tag() + "\";";
    if (SelectedKey() != before.tag) changed += " the selected node is \"" + SelectedKey() + "\";";
    if (GridDates() != m_action.gridAtYes) {
      changed += " the grid shows [" + Joined(GridDates()) + "] for [" + Joined(m_action.gridAtYes) + "];";
    }
    if (form->txtCurYear.Text() != before.startYear) {
      changed += " txtCurYear shows " + form->txtCurYear.Text() + " for " + before.startYear + ";";
    }
    if (changed.empty()) return {};
    return "the save after Yes did not commit, yet the year change went on (\"" + before.tag + "\"):" + changed;
  }

  // Behind another session nothing is written or reported saved; a save
  // behind another save is refused with the busy message.
  std::string CheckHeld(const Before& before, OtherSession::Kind kind, bool wrote, bool journalled) {
    if (wrote || journalled) return "the account set was written while another session held it";
    if (Shown(kSaved)) return "\"" + std::string(kSaved) + "\" while another session held the account set";
    if (kind == OtherSession::Kind::Saving) {
      if (!m_action.committed.empty()) return "a save committed while another save held the lock";
      const bool saving = (before.kind == kOk && before.loaded) || m_action.yesToSave > 0;
      if (saving && !Shown(kBusy)) return "a save behind another save did not say that the account set is busy";
      if (before.kind == kOk && before.loaded && !form->IsLoaded()) return "OK behind another save closed the dialog";
    } else if (before.kind == kOk && before.loaded && !m_closed && !form->IsLoaded()) {
      return "OK closed the dialog although the rows it writes were held by another session";
    }
    return {};
  }

  // Runs one sequence; answers the failures found, empty when it held.
  std::string RunSequence(uint64_t seed, bool verbose) {
    Random random(seed);
    std::vector<std::string> log;
    AnsweringUi screen(random, log, [this](const std::string& text, const std::string& title, bool yes) {
      m_action.boxes.push_back(text);
      if (title != kTitle && m_action.wrongTitle.empty()) m_action.wrongTitle = title;
      if (yes && text == kSaveQuestion) {
        ++m_action.yesToSave;
        m_action.gridAtYes = GridDates();
        m_action.committedAtYes = m_action.committed.size();
      }
    });
    platform::ScopedUi scopedUi(screen);
    m_log = &log;
    m_random = &random;
    m_openEdit.reset();

    Fresh();
    const ModelAccountSet made = MakeModelAccountSet(*set, random);
    m_closed = made.closed;
    m_receivablesRefusal = made.closed && random.Chance(50) ? 40 : 0;
    const int length = 4 + random.Below(22);
    // A wait behind SQLite's write lock lasts its busy timeout: rarer there.
    const bool engineIsSqlite = GetParam().engine == contracts::Engine::SQLite;
    // Early, while the dialog is still open.
    const int heldStep = random.Chance(engineIsSqlite ? 6 : 30) ? random.Below(std::min(length, 5)) : -1;
    const OtherSession::Kind heldKind =
        !engineIsSqlite && random.Chance(50) ? OtherSession::Kind::HoldingRows : OtherSession::Kind::Saving;
    log.push_back("account set:" + made.description +
                  (m_receivablesRefusal > 0 ? ", the receivables check refuses some changes" : ""));
    ++m_stats.sequences;
    m_action = {};
    if (!Open()) return {};  // told why; nothing to act on
    std::vector<periods::Finding> findings = Findings();
    const Stored atOpen = ReadStored(*set);
    Stored last = atOpen;

    std::string failure;
    for (int step = 0; step < length && form->IsLoaded(); ++step) {
      Before before;
      before.kind = step == heldStep ? PickHeldKind(random) : PickKind(random);
      before.loaded = form->IsLoaded();
      before.tag = form->tvwPeriod.Tag();
      before.startYear = form->txtCurYear.Text();
      before.editOpen = m_openEdit.has_value() && form->qr.IsEditing();
      m_action = {};
      m_firstHandler.reset();
      m_clickedKey.clear();
      log.emplace_back();
      const std::size_t line = log.size() - 1;
      std::string action;
      {
        std::optional<OtherSession> other;
        if (step == heldStep) {
          other.emplace(*set, heldKind);
          ++m_stats.heldSaves;
        }
        try {
          Act(random, before.kind, action);
        } catch (const platform::Error& e) {
          // The front ends show a failure that leaves a handler and keep the
          // dialog as the handler left it; the checks below still apply. A
          // layout click reads and writes nothing stored, and has nothing to
          // let out.
          log.push_back("    the front end shows \"" + e.Description() + "\"");
          ++m_stats.shown[e.Description()];
          if (before.kind == kCheck || before.kind == kOpt12 || before.kind == kOpt13) {
            failure = "the layout click let out \"" + e.Description() + "\"";
          }
        } catch (const std::exception& e) {
          failure = "the action let out " + std::string(e.what());
        }
      }
      if (step == heldStep) {
        action += heldKind == OtherSession::Kind::Saving ? " (while another session saves)"
                                                         : " (while another session holds the rows)";
      }
      log[line] = std::to_string(step + 1) + ". " + action;
      ++m_stats.actions;
      if (!failure.empty()) break;

      failure = CheckOpenEdit(before, m_clickedKey);
      if (failure.empty()) failure = CheckShownStartPeriod();
      if (failure.empty() && !m_action.wrongTitle.empty()) {
        failure = "a box of the dialog has the title \"" + m_action.wrongTitle + "\"";
      }
      if (!failure.empty()) break;

      const Stored after = ReadStored(*set);
      const bool wrote = Wrote(last, after);
      const bool journalled = after.journal > last.journal;
      const bool changed = wrote || journalled || last.years != after.years;
      std::size_t appeared = 0;
      for (const auto& [year, periods] : after.years) appeared += last.years.count(year) == 0 ? 1 : 0;
      const std::size_t addedEntries = after.addedYears - last.addedYears;
      if (wrote) ++m_stats.saves;
      last = after;

      if (step == heldStep) failure = CheckHeld(before, heldKind, wrote, journalled);
      if (failure.empty() && wrote && !journalled) failure = "the account set was written without a journalled save";
      if (failure.empty() && journalled && m_action.committed.empty()) {
        failure = "a save was journalled but none committed";
      }
      // Every year a step added has its entry, saying who put it there.
      if (failure.empty() && addedEntries != appeared) {
        failure = std::to_string(appeared) + " years appeared and " + std::to_string(addedEntries) +
                  " entries of added years were journalled";
      }
      // WinShow answers m_bSaveSet.
      if (failure.empty() && form->m_bSaveSet != (after.journal > atOpen.journal)) {
        failure = form->m_bSaveSet ? "m_bSaveSet is True but this dialog committed no save"
                                   : "this dialog committed a save but m_bSaveSet is False";
      }
      if (failure.empty()) failure = CheckSavedYears();
      if (failure.empty()) failure = CheckRefusedYearChange(before);
      // The findings follow from what is stored alone: when nothing changed
      // there is nothing new to find. A year the updater adds is looked at too.
      if (failure.empty() && changed) {
        const std::vector<periods::Finding> now = Findings();
        std::vector<periods::Finding> added;
        for (const periods::Finding& finding : now) {
          if (std::find(findings.begin(), findings.end(), finding) == findings.end()) added.push_back(finding);
        }
        if (!added.empty()) failure = "the account set breaks its invariants:\n" + periods::Describe(added);
        findings = now;
      }
      if (!failure.empty()) break;
    }
    m_log = nullptr;
    m_random = nullptr;

    if (verbose || !failure.empty()) {
      std::string text = "sequence " + std::to_string(seed) + " on " + EngineName(GetParam().engine) + ":\n";
      for (const std::string& line : log) text += "  " + line + "\n";
      if (verbose) std::cout << text;
      if (!failure.empty()) return text + "  FAILED: " + failure;
    }
    return {};
  }

 private:
  struct OpenEdit {
    std::string tag;  // the year shown when it was typed
    int row = 0;
  };
  std::optional<OpenEdit> m_openEdit;
  ActionRecord m_action;
  std::optional<Kind> m_firstHandler;  // the first of the watched handlers the action ran
  std::string m_clickedKey;            // the node the action clicked
  bool m_closed = false;
  int m_receivablesRefusal = 0;  // percent of the changes the receivables check refuses
  Random* m_random = nullptr;
  std::vector<std::string>* m_log = nullptr;
  platform::ScopedRegistryOverride m_modules;  // the other modules' checks
};

TEST_P(ModelTest, EverySequenceKeepsTheAccountSetConsistent) {
  const ModelShard& shard = GetParam();
  const std::optional<long> replay = EnvNumber("OSTREL_MODEL_SEED");
  const long runs = EnvNumber("OSTREL_MODEL_RUNS").value_or(shard.runs);
  std::vector<uint64_t> seeds;
  if (replay) {
    if (*replay < 1 || (*replay - 1) % shard.shards != shard.shard - 1) {
      GTEST_SKIP() << "sequence " << *replay << " is in another shard";
    }
    seeds.push_back(static_cast<uint64_t>(*replay));
  } else {
    for (long seed = shard.shard; seed <= runs; seed += shard.shards) seeds.push_back(static_cast<uint64_t>(seed));
  }
  std::cout << "model sequences " << shard.shard << ", " << shard.shard + shard.shards << ", ... to " << runs << " on "
            << EngineName(shard.engine) << " (OSTREL_MODEL_SEED=n replays one)\n";

  int failures = 0;
  for (const uint64_t seed : seeds) {
    const std::string failure = RunSequence(seed, replay.has_value());
    if (!failure.empty()) {
      ADD_FAILURE() << failure;
      if (++failures == 5) break;  // enough to go on with
    }
  }
  std::cout << m_stats.sequences << " sequences, " << m_stats.actions << " actions, " << m_stats.saves
            << " of them saved; " << m_stats.openEdits << " edits left open, " << m_stats.heldSaves
            << " actions behind another session, " << m_stats.refusedYes
            << " saves after Yes on a year change that did not commit\n";
  for (const auto& [description, count] : m_stats.shown) {
    std::cout << "  shown by the front end " << count << " times: " << description << "\n";
  }
  form.reset();  // the fixture's own end-of-test checks concern its own screen
}

// A few hundred sequences on SQLite, a few dozen on PostgreSQL, in shards of
// a few seconds each.
std::vector<ModelShard> Shards() {
  std::vector<ModelShard> shards;
  for (int i = 1; i <= 10; ++i) shards.push_back({contracts::Engine::SQLite, i, 10, 300});
  for (int i = 1; i <= 4; ++i) shards.push_back({contracts::Engine::PostgreSQL, i, 4, 40});
  return shards;
}

INSTANTIATE_TEST_SUITE_P(Engines, ModelTest, ::testing::ValuesIn(Shards()), ShardName);

}  // namespace
}  // namespace ostrel::testing
