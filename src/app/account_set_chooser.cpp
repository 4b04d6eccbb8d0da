#include "app/account_set_chooser.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QString>

#include "app/launch_error.h"
#include "app/launcher_texts.h"
#include "app/login_context_builder.h"
#include "app/person_language.h"
#include "app/read_only_account_set.h"
#include "contracts/account_set_reader.h"
#include "platform/error.h"

namespace ostrel::app {

std::optional<std::string> WhyNotAnAccountSet(const std::string& path, const LauncherTexts& texts) {
  try {
    ReadOnlyAccountSet accountSet(SqliteConnectString(path));
    // What the dialog reads first: the ledger's entries and the start year.
    contracts::ReadAccountSetState(accountSet.Connection(), {});
    return std::nullopt;
  } catch (const platform::Error& error) {
    if (error.Number() == platform::kErrTableMissing) {
      return texts.FormatResString("它缺少会计期间所需的表，不是账套或是旧版本的账套（%1）", {PersonText(error)});
    }
    return PersonText(error);
  } catch (const LaunchError& error) {
    return std::string(error.what());
  }
}

std::optional<std::string> ChooseAccountSet(const std::string& languageId, platform::UiBackend& ui) {
  const LauncherTexts texts(languageId);
  QString folder;
  for (;;) {
    const QString file = QFileDialog::getOpenFileName(
        nullptr, QString::fromStdString(texts.GetResString("打开账套")), folder,
        QString::fromStdString(texts.GetResString("账套 (*.db *.sqlite *.sqlite3);;所有文件 (*)")));
    if (file.isEmpty()) return std::nullopt;
    const std::string path = file.toStdString();
    const std::optional<std::string> why = WhyNotAnAccountSet(path, texts);
    if (!why) return path;
    ui.ShowNotation(
        texts.GetResString("Quorin提示"),
        texts.FormatResString("所选的文件不能作为账套打开：%1\n请另选一个账套文件，或按“取消”不打开账套。", {*why}));
    folder = QFileInfo(file).absolutePath();
  }
}

}  // namespace ostrel::app
