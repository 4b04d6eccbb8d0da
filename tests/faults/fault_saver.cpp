// One scripted save through the dialog, in a process of its own, for the kill
// and concurrency tests:
//   ostrel_fault_saver CONTEXT CONNECTSTRING ROW DATE PERIOD_STEPS [LOCK_TIMEOUT_MS [LAYOUT]]
//   ostrel_fault_saver CONTEXT CONNECTSTRING step-year GO_FILE
// opens the dialog as the host does, steps the start period PERIOD_STEPS
// times up, switches to LAYOUT periods ("12" or "13"; nothing when "-"),
// types DATE into the start date of grid row ROW (nothing when DATE is "-"),
// prints "ready", presses OK and answers every box with OK. Then prints one
// line: "saved period=<start period saved>", "told: <text>" (a message box or
// notation kept the dialog open) or "failed: <text>", and exits 0, 3 or 4.
// The step-year form opens the dialog, prints "ready", waits until GO_FILE
// exists and steps the start year up once, as a person does, without saving;
// then prints "stepped year=<start year shown>" and exits 0, or "told: <text>"
// (exit 3) when the step was refused.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

#include "contracts/save_scope.h"
#include "dialog/frm_fiscal.h"
#include "host/host_components.h"
#include "host/lang_info.h"
#include "host/language_components.h"
#include "localisation/mdl_language.h"
#include "platform/error.h"
#include "platform/headless_ui.h"
#include "platform/ui_backend.h"

int main(int argc, char** argv) {
  using namespace ostrel;
  const bool stepYear = argc == 5 && std::string(argv[3]) == "step-year";
  if (argc < 6 && !stepYear) {
    std::cerr << "usage: ostrel_fault_saver CONTEXT CONNECTSTRING ROW DATE PERIOD_STEPS [LOCK_TIMEOUT_MS [LAYOUT]]\n"
                 "   or: ostrel_fault_saver CONTEXT CONNECTSTRING step-year GO_FILE\n";
    return 2;
  }
  if (argc > 6 && !stepYear) contracts::SetSaveLockTimeoutMs(std::atoi(argv[6]));
  const std::string layout = argc > 7 ? argv[7] : "-";
  try {
    host::RegisterHostComponents();
    host::RegisterLanguageComponents();
    host::SetHostLanguage("chs");
    platform::HeadlessUi ui;
    platform::ScopedUi scopedUi(ui);
    for (int i = 0; i < 4; ++i) ui.QueueAnswer(platform::MsgAnswer::Ok);

    dialog::frmFiscal form;
    form.m_sToParse = argv[1];
    form.m_strConnectString = argv[2];
    if (!form.RefreshPeriodDate(0, 0)) {
      std::cout << "failed: the dialog did not open" << std::endl;
      return 4;
    }
    form.Activate();
    if (stepYear) {
      std::cout << "ready" << std::endl;
      const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (!std::filesystem::exists(argv[4])) {
        if (std::chrono::steady_clock::now() > limit) {
          std::cout << "failed: no go" << std::endl;
          return 4;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
      const std::size_t shown = ui.Events().size();
      form.udCurYear.UserClickUp();
      for (std::size_t i = shown; i < ui.Events().size(); ++i) {
        const auto& event = ui.Events()[i];
        if (event.kind == platform::UiEvent::Kind::MessageBox || event.kind == platform::UiEvent::Kind::Notation) {
          std::cout << "told: " << event.text << std::endl;
          return 3;
        }
      }
      std::cout << "stepped year=" << form.txtCurYear.Text() << std::endl;
      return 0;
    }
    // The period first: stepping it may reload the grid, which would drop a
    // date typed before.
    for (int steps = std::atoi(argv[5]); steps > 0; --steps) form.udCurPeriod.UserClickUp();
    if (layout != "-") {
      if (form.chkMonth.Value() != 0) form.chkMonth.UserClick();
      platform::OptionButton& option = layout == "13" ? form.opt13 : form.opt12;
      if (!option.UserClick()) {
        std::cout << "failed: " << option.Name() << " is disabled" << std::endl;
        return 4;
      }
    }
    const std::string date = argv[4];
    if (date != "-") {
      if (form.chkMonth.Value() != 0) form.chkMonth.UserClick();
      const int row = std::atoi(argv[3]);
      if (!form.qr.BeginEdit(row, 2)) {
        std::cout << "failed: the cell cannot be edited" << std::endl;
        return 4;
      }
      form.qr.TypeText(date);
      form.qr.EndEdit();
    }
    std::cout << "ready" << std::endl;
    form.cmdOK.UserClick();
    if (!form.IsLoaded()) {
      // The start period this save wrote: it is the one the dialog read when it
      // opened (plus the steps), which depends on whether another save of the
      // same account set had already finished by then.
      std::cout << "saved period=" << form.txtCurPeriod.Text() << std::endl;
      return 0;
    }
    std::string text = "(nothing shown)";
    for (const auto& event : ui.Events()) {
      if (event.kind == platform::UiEvent::Kind::MessageBox || event.kind == platform::UiEvent::Kind::Notation) {
        text = event.text;
      }
    }
    std::cout << "told: " << text << std::endl;
    return 3;
  } catch (const platform::Error& error) {
    std::cout << "failed: " << error.Description() << std::endl;
    return 4;
  } catch (const std::exception& error) {
    std::cout << "failed: " << error.what() << std::endl;
    return 4;
  }
}
