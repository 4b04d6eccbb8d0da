// The one error type of the component: what the legacy runtime called an error
// object. Every failure carries a number, a description and a source, plus a
// help file and help context that hosts may show.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::platform {

// Numbers the component tests or raises itself. The HRESULT-style ones are kept
// as the signed 32-bit values callers compare with.
inline constexpr int32_t kErrTableMissing = static_cast<int32_t>(0x80040E37u);  // table or view does not exist
inline constexpr int32_t kErrUpdaterRefusal =
    static_cast<int32_t>(0x800403E9u);  // period updater refuses the first start
// The period updater refuses a year whose periods would overlap those of the
// stored year before it, or after it.
inline constexpr int32_t kErrUpdaterOverlapsPrevious = static_cast<int32_t>(0x800403EAu);
inline constexpr int32_t kErrUpdaterOverlapsNext = static_cast<int32_t>(0x800403EBu);
// The period updater cannot read the boundary date of a stored neighbour, so
// it cannot tell whether the year would overlap it.
inline constexpr int32_t kErrUpdaterBoundaryUnreadable = static_cast<int32_t>(0x800403ECu);
inline constexpr int32_t kErrInvalidCall = 5;                               // invalid procedure call or argument
inline constexpr int32_t kErrOverflow = 6;                                  // number out of range
inline constexpr int32_t kErrSubscript = 9;                                 // row, column or index out of range
inline constexpr int32_t kErrTypeMismatch = 13;                             // text is not a date or not a number
inline constexpr int32_t kErrCannotCreate = 429;                            // component cannot be created
inline constexpr int32_t kErrNoSuchMember = 438;                            // object does not support the member
inline constexpr int32_t kErrDuplicateKey = 457;                            // key already in the collection
inline constexpr int32_t kErrItemNotFound = 3265;                           // field or collection item not found
inline constexpr int32_t kErrDatabase = static_cast<int32_t>(0x80004005u);  // any other engine failure
inline constexpr int32_t kErrElementNotFound = 35601;                       // tree node key not found
inline constexpr int32_t kErrResourceMissing = 32813;                       // resource key, catalog or language missing

// A description this product composes: a Simplified Chinese template, which is
// also its catalog key, with %1, %2, ... filled from the values, and an
// engine's own text (SQLite, libpq) that may follow it untranslated. The
// person's language is applied where the text is shown, so an error carries
// the parts rather than one finished text.
struct ComposedText {
  std::string templateText;
  std::vector<std::string> values;
  std::string detail;
};

// The template that joins a composed sentence and its engine detail.
inline constexpr const char* kDetailTemplate = "%1（%2）";

ComposedText ErrorText(std::string templateText, std::vector<std::string> values = {}, std::string detail = {});

// %1 ... %9 replaced by the values (a placeholder without a value stays as
// written); no other character is special.
std::string FillPlaceholders(const std::string& templateText, const std::vector<std::string>& values);

class Error : public std::exception {
 public:
  Error(int32_t number, std::string description, std::string source = {}, std::string helpFile = {},
        int32_t helpContext = 0);
  // Description() is the text composed in Simplified Chinese.
  Error(int32_t number, ComposedText text, std::string source = {});

  int32_t Number() const noexcept { return m_number; }
  const std::string& Description() const noexcept { return m_description; }
  const std::string& Source() const noexcept { return m_source; }
  const std::string& HelpFile() const noexcept { return m_helpFile; }
  int32_t HelpContext() const noexcept { return m_helpContext; }

  void SetSource(std::string source) { m_source = std::move(source); }
  // Forgets the composition: the description is then a finished text.
  void SetDescription(std::string description);
  // The parts of a composed description; nothing for a finished text.
  const std::optional<ComposedText>& Composition() const noexcept { return m_composition; }

  const char* what() const noexcept override { return m_description.c_str(); }

 private:
  int32_t m_number;
  std::string m_description;
  std::string m_source;
  std::string m_helpFile;
  int32_t m_helpContext;
  std::optional<ComposedText> m_composition;
};

// Hex form used in descriptions and logs, e.g. "0x80040E37".
std::string FormatErrorNumber(int32_t number);

}  // namespace ostrel::platform
