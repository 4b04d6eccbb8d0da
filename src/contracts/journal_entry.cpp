#include "contracts/journal_entry.h"

#include <nlohmann/json.hpp>

#include "platform/error.h"

namespace ostrel::contracts {

namespace {

using nlohmann::json;

constexpr const char* kSource = "ostrel.SaveJournal";

json TextJson(const StoredText& text) { return text ? json(*text) : json(nullptr); }

StoredText TextFrom(const json& value) {
  if (value.is_null()) return std::nullopt;
  return value.get<std::string>();
}

json BoundsJson(const PeriodBounds& bounds) { return {{"start", TextJson(bounds.start)}, {"end", TextJson(bounds.end)}}; }

PeriodBounds BoundsFrom(const json& value) { return {TextFrom(value.at("start")), TextFrom(value.at("end"))}; }

// A side that did not exist is left out of the object, so that it reads apart
// from a row or entry whose fields are Null.
template <typename T, typename Encode>
void PutSide(json& object, const char* name, const std::optional<T>& side, Encode encode) {
  if (side) object[name] = encode(*side);
}

json ParseList(const std::string& text) {
  json list = json::parse(text, nullptr, false);
  if (!list.is_array()) throw platform::Error(platform::kErrDatabase, "journal entry unreadable: " + text, kSource);
  return list;
}

[[noreturn]] void Unreadable(const std::string& text, const std::exception& error) {
  throw platform::Error(platform::kErrDatabase, std::string("journal entry unreadable (") + error.what() + "): " + text,
                        kSource);
}

}  // namespace

std::string PeriodChangesJson(const std::vector<PeriodChange>& changes) {
  json list = json::array();
  for (const PeriodChange& change : changes) {
    json item = {{"year", change.year}, {"period", change.period}};
    PutSide(item, "before", change.before, BoundsJson);
    PutSide(item, "after", change.after, BoundsJson);
    list.push_back(std::move(item));
  }
  return list.dump();
}

std::string ProfileChangesJson(const std::vector<ProfileChange>& changes) {
  json list = json::array();
  for (const ProfileChange& change : changes) {
    json item = {{"category", change.category}, {"key", change.key}};
    PutSide(item, "before", change.before, TextJson);
    PutSide(item, "after", change.after, TextJson);
    list.push_back(std::move(item));
  }
  return list.dump();
}

std::vector<PeriodChange> PeriodChangesFromJson(const std::string& text) {
  std::vector<PeriodChange> changes;
  try {
    for (const json& item : ParseList(text)) {
      PeriodChange change{item.at("year").get<int32_t>(), item.at("period").get<int32_t>(), {}, {}};
      if (item.contains("before")) change.before = BoundsFrom(item["before"]);
      if (item.contains("after")) change.after = BoundsFrom(item["after"]);
      changes.push_back(std::move(change));
    }
  } catch (const json::exception& error) {
    Unreadable(text, error);
  }
  return changes;
}

std::vector<ProfileChange> ProfileChangesFromJson(const std::string& text) {
  std::vector<ProfileChange> changes;
  try {
    for (const json& item : ParseList(text)) {
      ProfileChange change{item.at("category").get<std::string>(), item.at("key").get<std::string>(), {}, {}};
      if (item.contains("before")) change.before = TextFrom(item["before"]);
      if (item.contains("after")) change.after = TextFrom(item["after"]);
      changes.push_back(std::move(change));
    }
  } catch (const json::exception& error) {
    Unreadable(text, error);
  }
  return changes;
}

}  // namespace ostrel::contracts
