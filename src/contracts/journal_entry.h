// One entry of the save journal (t_PeriodJournal): who saved when, what the
// save changed in t_PeriodDate and t_SystemProfile, value by value, and the
// multiplier it gave ICBal's check column. The change lists travel as JSON
// text in one column each, so that one save stays one row.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/error.h"

namespace ostrel::contracts {

// A field as stored: nullopt for a Null field.
using StoredText = std::optional<std::string>;

struct PeriodBounds {
  StoredText start;  // database form "YYYY-MM-DD HH:MM:SS"
  StoredText end;
  bool operator==(const PeriodBounds&) const = default;
};

// A period row before and after the save; nullopt where the row did not
// exist (added by the save) or no longer exists (removed by it).
struct PeriodChange {
  int32_t year = 0;
  int32_t period = 0;
  std::optional<PeriodBounds> before;
  std::optional<PeriodBounds> after;
  bool operator==(const PeriodChange&) const = default;
};

// A profile entry's value before and after; the outer nullopt where the entry
// did not exist, the inner one for a Null value.
struct ProfileChange {
  std::string category;
  std::string key;
  std::optional<StoredText> before;
  std::optional<StoredText> after;
  bool operator==(const ProfileChange&) const = default;
};

// Who saved, from the login context; nullopt for a key the context lacks.
struct JournalUser {
  StoredText name;  // UserName
  StoredText id;    // UserID, as the context spells it
};

struct JournalEntry {
  int64_t id = 0;       // rises with every entry: the order of the saves
  std::string timeUtc;  // "YYYY-MM-DD HH:MM:SS", UTC
  JournalUser user;
  // The multiplier of FCheck the save set; nullopt when it set none (the
  // ledger was closed).
  std::optional<int32_t> multiplier;
  // The ledger's start year once saved ("GL" StartYear), when it is a number.
  std::optional<int32_t> startYear;
  std::vector<PeriodChange> periods;   // by year and period
  std::vector<ProfileChange> profile;  // by category and key
  // Why the row of this entry could not be read (its lists are then empty
  // and the other fields as far as they were read); nullopt when it was.
  std::optional<platform::Error> unreadable;
};

// The JSON texts of the two change lists, and back. Reading fails with
// platform::kErrDatabase on a text that is not such a list.
std::string PeriodChangesJson(const std::vector<PeriodChange>& changes);
std::string ProfileChangesJson(const std::vector<ProfileChange>& changes);
std::vector<PeriodChange> PeriodChangesFromJson(const std::string& text);
std::vector<ProfileChange> ProfileChangesFromJson(const std::string& text);

}  // namespace ostrel::contracts
