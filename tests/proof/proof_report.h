// The bad-input report: every case a proof test tries is recorded with what
// became of it, printed as one line per case when the test program ends, and
// summed up as "N cases, C crashes, I invalid accepted" (with the connection
// and SQL tallies where they were tried).
//
// A case counts as a crash when something other than the numbered error the
// code documents escaped from it (a hard crash ends the program, and the test,
// before any report). A case counts as invalid accepted when input that must
// be refused was taken; as changed target when a connection went elsewhere
// than the named file or server; as an effect when SQL did more than store the
// value.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace ostrel::proof {

struct CaseResult {
  std::string outcome;  // what the code did, in a few words
  bool crashed = false;
  bool invalidAccepted = false;
  bool changedTarget = false;  // another host, sslmode, database or file than named
  bool sqlEffect = false;      // a table or row beyond the intended value changed
};

// Adds one line to the report; `input` is shown escaped and shortened.
void Record(const std::string& group, const std::string& input, const CaseResult& result);

// The input as printable text: bytes outside printable ASCII and UTF-8
// sequences that are not valid appear as \xNN, and long texts are shortened
// to their start and their length.
std::string Printable(const std::string& input);

// Runs `body`; an exception that is not a platform::Error marks the case as a
// crash and its message becomes the outcome.
CaseResult Guarded(const std::function<CaseResult()>& body);

std::size_t CasesRecorded();

}  // namespace ostrel::proof
