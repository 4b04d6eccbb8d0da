// What a save is about to replace, as this dialog last saw it stored: the
// periods of each year it loaded and the ledger's profile entries that a save
// writes. Inside the save's transaction and lock the save compares the
// database with it; a difference means another user saved since, and writing
// now would silently undo that change (or mix two layouts in one account
// set), so the save is refused instead.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "contracts/account_snapshot.h"
#include "contracts/database.h"

namespace ostrel::dialog {

class SaveBaseline {
 public:
  // Remembers the year's periods as stored now. Taken before the dialog reads
  // them for the grid: a save slipping in between makes the next save of this
  // dialog refuse needlessly, never overwrite.
  void NoteYear(contracts::Connection& connection, int32_t year);
  // Remembers the profile entries a save writes, as stored now.
  void NoteProfile(contracts::Connection& connection);

  // True when the stored periods of every year in `years` that was noted, and
  // (with `profile`) the noted profile entries, still are as noted. A part
  // never noted is not compared.
  bool Unchanged(contracts::Connection& connection, const std::vector<int32_t>& years, bool profile) const;
  // The same, judged from rows the save has already read in its transaction:
  // `stored` holds every period row of `years` and the "GL" and "PA" profile
  // rows.
  bool UnchangedIn(const contracts::AccountSnapshot& stored, const std::vector<int32_t>& years, bool profile) const;

  // True when every noted year and the noted profile entries are stored as
  // noted: for the baseline a save would have left, that the save is stored.
  bool Stored(contracts::Connection& connection) const;

  // The baseline as the database holds it now, every noted year and the
  // profile entries read again: taken inside a save after its writes, it
  // becomes the baseline once the save has committed.
  SaveBaseline Reread(contracts::Connection& connection) const;
  // The same from rows the save has just read after its writes (`stored`,
  // with every period row of `years` and the "GL" and "PA" profile rows),
  // when those years hold every noted one; else read again.
  SaveBaseline Reread(contracts::Connection& connection, const contracts::AccountSnapshot& stored,
                      const std::vector<int32_t>& years) const;

 private:
  std::map<int32_t, std::string> m_years;
  std::optional<std::string> m_profile;
};

}  // namespace ostrel::dialog
