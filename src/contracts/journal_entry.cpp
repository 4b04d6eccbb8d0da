#include "contracts/journal_entry.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "platform/error.h"
#include "platform/text.h"

namespace ostrel::contracts {

namespace {

using nlohmann::json;

constexpr const char* kSource = "ostrel.SaveJournal";
// An entry this program did not write (or one changed by hand): the person is
// told it is the journal, not the periods, that cannot be read.
platform::ComposedText UnreadableText(const std::string& text, std::string detail = {}) {
  return platform::ErrorText("保存记录中有一条无法读取，它不是本程序写下的格式；会计期间本身不受影响：%1", {text},
                             std::move(detail));
}

// A stored text that is not UTF-8 (written by another program, or from a
// host in another encoding) cannot be a JSON string; it is kept exactly as
// {"bytes": "<hex>"}, so that the journal neither fails the save nor loses it.
json TextJson(const StoredText& text) {
  if (!text) return json(nullptr);
  if (platform::IsValidUtf8(*text)) return json(*text);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const char c : *text) {
    hex += kDigits[static_cast<unsigned char>(c) >> 4];
    hex += kDigits[static_cast<unsigned char>(c) & 0x0F];
  }
  return json{{"bytes", hex}};
}

StoredText TextFrom(const json& value) {
  if (value.is_null()) return std::nullopt;
  if (!value.is_object()) return value.get<std::string>();
  const std::string hex = value.at("bytes").get<std::string>();
  const auto digit = [&](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    throw json::other_error::create(501, "bytes: not a hexadecimal digit", &value);
  };
  if (hex.size() % 2 != 0) throw json::other_error::create(501, "bytes: an odd number of digits", &value);
  std::string text;
  for (std::size_t i = 0; i < hex.size(); i += 2) text += static_cast<char>(digit(hex[i]) * 16 + digit(hex[i + 1]));
  return text;
}

json BoundsJson(const PeriodBounds& bounds) {
  return {{"start", TextJson(bounds.start)}, {"end", TextJson(bounds.end)}};
}

PeriodBounds BoundsFrom(const json& value) {
  return {TextFrom(value.at("start")), TextFrom(value.at("end"))};
}

// A side that did not exist is left out of the object, so that it reads apart
// from a row or entry whose fields are Null.
template <typename T, typename Encode>
void PutSide(json& object, const char* name, const std::optional<T>& side, Encode encode) {
  if (side) object[name] = encode(*side);
}

json ParseList(const std::string& text) {
  json list = json::parse(text, nullptr, false);
  if (!list.is_array()) {
    throw platform::Error(platform::kErrDatabase, UnreadableText(text), kSource);
  }
  return list;
}

[[noreturn]] void Unreadable(const std::string& text, const std::exception& error) {
  throw platform::Error(platform::kErrDatabase, UnreadableText(text, error.what()), kSource);
}

// A change list: each change's key fields (from `key`), then its sides.
template <typename Change, typename Key, typename Encode>
std::string ListJson(const std::vector<Change>& changes, Key key, Encode encode) {
  // Made an array explicitly, so that an empty change list gives "[]", which ParseList accepts,
  // and not "null".
  json list = json::array();
  for (const Change& change : changes) {
    json item = key(change);
    PutSide(item, "before", change.before, encode);
    PutSide(item, "after", change.after, encode);
    list.push_back(std::move(item));
  }
  return list.dump();
}

template <typename Change, typename Make, typename Decode>
std::vector<Change> ListFrom(const std::string& text, Make make, Decode decode) {
  std::vector<Change> changes;
  try {
    for (const json& item : ParseList(text)) {
      Change change = make(item);
      // The contains test comes first because indexing a const json needs an existing key. For a
      // profile entry, a missing "before" leaves the outer optional empty, while "before":null
      // sets it with a Null inside.
      if (item.contains("before")) change.before = decode(item["before"]);
      if (item.contains("after")) change.after = decode(item["after"]);
      changes.push_back(std::move(change));
    }
  } catch (const json::exception& error) {
    Unreadable(text, error);
  }
  return changes;
}

}  // namespace

std::string PeriodChangesJson(const std::vector<PeriodChange>& changes) {
  return ListJson(
      changes,
      [](const PeriodChange& c) {
        return json{{"year", c.year}, {"period", c.period}};
      },
      BoundsJson);
}

std::string ProfileChangesJson(const std::vector<ProfileChange>& changes) {
  return ListJson(
      changes,
      [](const ProfileChange& c) {
        return json{{"category", c.category}, {"key", c.key}};
      },
      TextJson);
}

std::vector<PeriodChange> PeriodChangesFromJson(const std::string& text) {
  return ListFrom<PeriodChange>(
      text,
      [](const json& item) {
        // A missing key makes at() throw, which ListFrom turns into the unreadable error; both
        // sides start empty and are filled there.
        return PeriodChange{item.at("year").get<int32_t>(), item.at("period").get<int32_t>(), {}, {}};
      },
      BoundsFrom);
}

std::vector<ProfileChange> ProfileChangesFromJson(const std::string& text) {
  return ListFrom<ProfileChange>(
      text,
      [](const json& item) {
        return ProfileChange{item.at("category").get<std::string>(), item.at("key").get<std::string>(), {}, {}};
      },
      TextFrom);
}

}  // namespace ostrel::contracts
