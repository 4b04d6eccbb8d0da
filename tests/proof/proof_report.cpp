/*
 * Collects the outcome of every bad-input case in one process-wide list and prints it after the
 * last test. Guarded runs a case and turns an escaping exception into a result marked as a crash.
 * The test may add flags to that result and hands it to Record, which escapes the input and
 * appends a line. A Google Test environment, registered during static initialization, later walks
 * the list, prints each line and adds up the tallies. The list is shared state, and each access to
 * it holds the same mutex.
 */
#include "proof_report.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <exception>
#include <mutex>
#include <vector>

#include "platform/error.h"

namespace ostrel::proof {

namespace {

// The input is stored already escaped and shortened, so a megabyte case leaves only a short string
// here.
struct Line {
  std::string group;
  std::string input;
  CaseResult result;
};

// Built on first use, so it does not depend on the initialization order of other files. Callers
// must hold LinesMutex for as long as they use the reference.
std::vector<Line>& Lines() {
  static std::vector<Line> lines;
  return lines;
}

std::mutex& LinesMutex() {
  static std::mutex mutex;
  return mutex;
}

// Length of the valid UTF-8 sequence starting at text[i], 0 when none starts
// there.
std::size_t Utf8Length(const std::string& text, std::size_t i) {
  // Plain char may be signed, which would make bytes from 0x80 upwards negative and break the
  // range tests below.
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t length = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text does not count.
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    // Continuation bytes have the form 10xxxxxx. For C3 28, 0x28 & 0xC0 is 0, not 0x80, so the
    // lead byte is reported as starting no sequence.
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  }
  return length;
}

// Printed when the test program ends, after every test has recorded its cases.
class ReportEnvironment : public ::testing::Environment {
 public:
  void TearDown() override {
    std::lock_guard<std::mutex> lock(LinesMutex());
    const std::vector<Line>& lines = Lines();
    if (lines.empty()) return;
    std::size_t crashes = 0;
    std::size_t accepted = 0;
    std::size_t targets = 0;
    std::size_t effects = 0;
    std::size_t connectionCases = 0;
    std::size_t sqlCases = 0;
    for (const Line& line : lines) {
      std::printf("bad input [%s] %s -> %s%s%s%s%s\n", line.group.c_str(), line.input.c_str(),
                  line.result.outcome.c_str(), line.result.crashed ? " CRASH" : "",
                  line.result.invalidAccepted ? " INVALID ACCEPTED" : "",
                  line.result.changedTarget ? " CHANGED TARGET" : "", line.result.sqlEffect ? " SQL EFFECT" : "");
      crashes += line.result.crashed ? 1 : 0;
      accepted += line.result.invalidAccepted ? 1 : 0;
      targets += line.result.changedTarget ? 1 : 0;
      effects += line.result.sqlEffect ? 1 : 0;
      // rfind with position 0 can match only at the start, so this is a prefix test. "login
      // context: CParse" counts in neither special tally, only in the total.
      connectionCases += line.group.rfind("connection", 0) == 0 ? 1 : 0;
      sqlCases += line.group.rfind("sql", 0) == 0 ? 1 : 0;
    }
    if (connectionCases > 0) {
      std::printf("bad input: %zu connection cases, %zu changed host, sslmode or file\n", connectionCases, targets);
    }
    if (sqlCases > 0) {
      std::printf("bad input: %zu SQL cases, %zu effects beyond the value\n", sqlCases, effects);
    }
    std::printf("bad input: %zu cases, %zu crashes, %zu invalid accepted\n", lines.size(), crashes, accepted);
    std::fflush(stdout);
  }
};

// The initializer runs before main starts the tests, which is when an environment has to be
// registered. Google Test takes ownership of the object, so nothing here deletes it.
const bool kRegistered = [] {
  ::testing::AddGlobalTestEnvironment(new ReportEnvironment());
  return true;
}();

}  // namespace

void Record(const std::string& group, const std::string& input, const CaseResult& result) {
  (void)kRegistered;
  std::lock_guard<std::mutex> lock(LinesMutex());
  Lines().push_back({group, Printable(input), result});
}

std::string Printable(const std::string& input) {
  // Counts input bytes, not printed characters. A three-byte sequence starting at byte 59 is still
  // copied whole, so the loop may end at 62. For 1048576 times 'x' the result is 60 of them in
  // quotes, then "... (1048576 bytes)".
  constexpr std::size_t kShown = 60;
  std::string out = "\"";
  std::size_t i = 0;
  for (; i < input.size() && i < kShown;) {
    const unsigned char c = static_cast<unsigned char>(input[i]);
    if (c >= 0x20 && c < 0x7F && c != '\\' && c != '"') {
      out += static_cast<char>(c);
      ++i;
    } else if (c == '\\' || c == '"') {
      out += '\\';
      out += static_cast<char>(c);
      ++i;
    } else if (const std::size_t length = c >= 0x80 ? Utf8Length(input, i) : 0; length > 0) {
      out.append(input, i, length);
      i += length;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
      ++i;
    }
  }
  out += '"';
  if (i < input.size()) out += "... (" + std::to_string(input.size()) + " bytes)";
  return out;
}

// An escaping platform::Error counts as a crash too, since a body is expected to catch the ones it
// foresees. Flags the body had set before the throw are lost, because each handler returns a new
// result.
CaseResult Guarded(const std::function<CaseResult()>& body) {
  try {
    return body();
  } catch (const platform::Error& error) {
    // A documented failure that the case's body did not expect to escape.
    CaseResult result;
    result.outcome = "error " + platform::FormatErrorNumber(error.Number()) + " escaped: " + error.Description();
    result.crashed = true;
    return result;
  } catch (const std::exception& error) {
    CaseResult result;
    result.outcome = std::string("exception escaped: ") + error.what();
    result.crashed = true;
    return result;
  } catch (...) {
    CaseResult result;
    result.outcome = "unknown exception escaped";
    result.crashed = true;
    return result;
  }
}

std::size_t CasesRecorded() {
  std::lock_guard<std::mutex> lock(LinesMutex());
  return Lines().size();
}

}  // namespace ostrel::proof
