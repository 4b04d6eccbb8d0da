#include "app/json_text.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/text.h"

namespace ostrel::app {

namespace {

std::string Hex(std::string_view text) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size() * 2);
  for (const char c : text) {
    out += kDigits[static_cast<unsigned char>(c) >> 4];
    out += kDigits[static_cast<unsigned char>(c) & 0x0F];
  }
  return out;
}

void MakeValid(nlohmann::json& value) {
  if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    if (!platform::IsValidUtf8(text)) value = ReplaceInvalidUtf8(text);
  } else if (value.is_array()) {
    for (nlohmann::json& item : value) MakeValid(item);
  } else if (value.is_object()) {
    std::vector<std::pair<std::string, std::string>> bytes;
    for (auto& [key, member] : value.items()) {
      if (member.is_string() && !platform::IsValidUtf8(member.get_ref<const std::string&>())) {
        bytes.emplace_back(key + "Bytes", Hex(member.get_ref<const std::string&>()));
      }
      MakeValid(member);
    }
    for (auto& [key, hex] : bytes) value[key] = std::move(hex);
  }
}

}  // namespace

std::string ReplaceInvalidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = platform::Utf8SequenceAt(text, at);
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      ++at;
    } else {
      out.append(text.substr(at, length));
      at += length;
    }
  }
  return out;
}

std::string DumpJson(const nlohmann::json& document) {
  nlohmann::json valid = document;
  MakeValid(valid);
  // Keys are the launcher's own and always valid; replacing is the last word
  // should one not be.
  return valid.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace ostrel::app
