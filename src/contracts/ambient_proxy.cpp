#include "contracts/ambient_proxy.h"

#include <optional>
#include <string>
#include <utility>

#include "contracts/dialect.h"
#include "contracts/savepoint.h"
#include "platform/error.h"

namespace ostrel::contracts {

namespace {

constexpr const char* kSource = "ostrel.SaveScope";

class AmbientProxy final : public Connection {
 public:
  explicit AmbientProxy(std::shared_ptr<AmbientSave> save)
      : m_save(std::move(save)), m_engine(m_save->connection->GetEngine()) {}
  ~AmbientProxy() override { Rollback(); }

  Engine GetEngine() const override { return m_engine; }
  const Dialect& GetDialect() const override { return DialectFor(m_engine); }

  std::unique_ptr<Recordset> Query(std::string_view sql, const Params& params, int maxRows) override {
    return Real().Query(sql, params, maxRows);
  }
  int64_t Execute(std::string_view sql, const Params& params) override { return Real().Execute(sql, params); }
  void ExecuteDeferred(std::string_view sql, const Params& params, const std::optional<Statement>& ifNoRow) override {
    Real().ExecuteDeferred(sql, params, ifNoRow);
  }
  void ExecuteBatch(const std::vector<Statement>& statements) override { Real().ExecuteBatch(statements); }

  void Begin() override {
    if (m_savepoint) throw platform::Error(platform::kErrInvalidCall, "a transaction is already open", kSource);
    m_savepoint.emplace(Real(), "ostrel_join_" + std::to_string(++m_save->nextSavepoint));
  }

  // A snapshot of its own cannot be had inside the save's transaction.
  void BeginReadOnly() override {
    throw platform::Error(platform::kErrInvalidCall, "a read-only transaction cannot join a save", kSource);
  }

  void Commit() override {
    if (!m_savepoint) throw platform::Error(platform::kErrInvalidCall, "no transaction is open", kSource);
    Real();
    m_savepoint->Release();
    m_savepoint.reset();
  }

  // Undoes this proxy's part only; the save decides about the rest.
  void Rollback() noexcept override {
    if (!m_savepoint) return;
    if (!m_save->alive) m_savepoint->Abandon();
    m_savepoint.reset();
  }

  bool InTransaction() const override { return m_savepoint.has_value(); }
  bool Lost() const noexcept override { return m_save->alive && m_save->connection->Lost(); }

 private:
  Connection& Real() {
    if (!m_save->alive) {
      throw platform::Error(platform::kErrInvalidCall, "the save this connection joined has ended", kSource);
    }
    return *m_save->connection;
  }

  std::shared_ptr<AmbientSave> m_save;
  Engine m_engine;
  std::optional<Savepoint> m_savepoint;
};

}  // namespace

std::unique_ptr<Connection> MakeAmbientProxy(std::shared_ptr<AmbientSave> save) {
  return std::make_unique<AmbientProxy>(std::move(save));
}

}  // namespace ostrel::contracts
