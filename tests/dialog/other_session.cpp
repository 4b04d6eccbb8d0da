#include "other_session.h"

#include <exception>
#include <utility>

#include "contracts/save_scope.h"

namespace ostrel::testing {

OtherSession::OtherSession(const TestAccountSet& set, Kind kind) {
  if (kind == Kind::HoldingRows) {
    m_rows = set.Open();
    m_rows->Begin();
    m_rows->Execute("UPDATE t_PeriodDate SET FPeriod = FPeriod");
    m_rows->Execute("UPDATE t_SystemProfile SET FValue = FValue WHERE FCategory = 'GL'");
    return;
  }
  // The save's scope registers its connection for this thread's saves only,
  // so the other save runs where the dialog's own saves do not look.
  std::promise<void> held;
  std::future<void> heldFuture = held.get_future();
  std::future<void> released = m_release.get_future();
  m_saver = std::thread([&set, held = std::move(held), released = std::move(released)]() mutable {
    try {
      auto connection = set.Open();
      contracts::SaveScope scope(*connection, set.ConnectString());
      held.set_value();
      released.wait();
    } catch (...) {
      held.set_exception(std::current_exception());
    }
  });
  try {
    heldFuture.get();
  } catch (...) {
    m_release.set_value();
    m_saver.join();
    throw;
  }
}

OtherSession::~OtherSession() {
  if (m_rows) {
    m_rows->Rollback();
    return;
  }
  m_release.set_value();
  m_saver.join();
}

}  // namespace ostrel::testing
