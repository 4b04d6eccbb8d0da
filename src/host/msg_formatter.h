// MsgFormatter: the host's formatter of messages with placeholders.
#pragma once

#include <string>
#include <vector>

#include "contracts/host_component_interfaces.h"

namespace ostrel::host {

class MsgFormatter : public contracts::IMsgFormatter {
 public:
  // Replaces every %k (k one or more decimal digits, read greedily) by the
  // text form of values[k - 1], in one pass: what a value brings in is not
  // looked at again. A % not followed by a digit stays as it is. A %k without
  // an element (k = 0 or k > the number of values) fails with kErrSubscript,
  // and a value without a text form (Null) with kErrTypeMismatch.
  std::string FormatMsg(const std::string& templateText, std::vector<platform::Variant>& values) override;
};

}  // namespace ostrel::host
