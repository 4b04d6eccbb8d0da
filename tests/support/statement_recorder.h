// Records the statements the engines send while it lives, as texts, through
// the process's statement hook (contracts/statement_hook.h).
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "contracts/statement_hook.h"

namespace ostrel::testing {

class StatementRecorder final : public contracts::StatementHook {
 public:
  StatementRecorder() { contracts::SetStatementHook(this); }
  ~StatementRecorder() { contracts::SetStatementHook(nullptr); }
  StatementRecorder(const StatementRecorder&) = delete;
  StatementRecorder& operator=(const StatementRecorder&) = delete;

  void BeforeStatement(std::string_view sql) override {
    std::lock_guard lock(m_mutex);
    m_statements.emplace_back(sql);
  }
  // What was recorded since the last call.
  std::vector<std::string> Take() {
    std::lock_guard lock(m_mutex);
    return std::exchange(m_statements, {});
  }

 private:
  std::mutex m_mutex;
  std::vector<std::string> m_statements;
};

}  // namespace ostrel::testing
