/*
 * Runs FormatMsg over templates in which %1, %2 and so on stand for the values at those positions,
 * counted from 1. The first test compares finished texts. The other two expect a platform::Error,
 * one for a placeholder that has no value and one for a Null value.
 */
#include "host/msg_formatter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/date.h"
#include "platform/error.h"

namespace ostrel::host {
namespace {

using platform::Variant;

// Inserted text is not scanned again. Replacing %1 and then %2 in turn would make "x|x" out of
// "%1|%2" with the values "%2" and "x", where one pass gives "%2|x".
TEST(MsgFormatterTest, FillsPlaceholdersInOnePass) {
  struct Case {
    const char* name;
    std::string templateText;
    std::vector<Variant> values;
    std::string expected;
  };
  // The digits after % are read as one number, so %10 takes the tenth value and not the first one
  // followed by a 0.
  const std::vector<Case> cases = {
      {"text value", "启用会计年度不能大于%1", {Variant("2010")}, "启用会计年度不能大于2010"},
      {"mixed values in template order",
       "%1年第一期开始时间(%2)不能早于前一年最后一期(%3)！",
       {Variant(int32_t{2009}), Variant("2009-01-01"), Variant("2008-12-31")},
       "2009年第一期开始时间(2009-01-01)不能早于前一年最后一期(2008-12-31)！"},
      {"placeholders out of order and repeated", "%2-%1-%2", {Variant("a"), Variant("b")}, "b-a-b"},
      {"numbers in their shortest form",
       "%1 %2 %3",
       {Variant(2009.0), Variant(0.5), Variant(int16_t{-3})},
       "2009 0.5 -3"},
      {"date in the short date format", "(%1)", {Variant(platform::Date::FromYmd(2009, 3, 15))}, "(2009-03-15)"},
      {"a value's own %2 is not substituted", "%1|%2", {Variant("%2"), Variant("x")}, "%2|x"},
      {"multi-digit placeholder",
       "%10/%1",
       {Variant("1"), Variant("2"), Variant("3"), Variant("4"), Variant("5"), Variant("6"), Variant("7"), Variant("8"),
        Variant("9"), Variant("ten")},
       "ten/1"},
      {"% without a digit stays", "100% %a %", {Variant("x")}, "100% %a %"},
      {"no placeholders, extra values ignored", "会计期间", {Variant("x")}, "会计期间"},
      {"empty template", "", {}, ""},
  };
  MsgFormatter formatter;
  // c is a copy, so the call gets a text and values that it may change without touching the const
  // table.
  for (auto c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(formatter.FormatMsg(c.templateText, c.values), c.expected);
  }
}

TEST(MsgFormatterTest, PlaceholderWithoutValueFails) {
  struct Case {
    std::string templateText;
    std::vector<Variant> values;
  };
  // Four ways to miss a value: none given, one too few, 0 although counting starts at 1, and a
  // number too large for 64 bits, which must not wrap round to a valid position.
  const std::vector<Case> cases = {
      {"%1", {}},
      {"%1 %2 %3", {Variant("a"), Variant("b")}},
      {"%0", {Variant("a")}},
      {"%99999999999999999999", {Variant("a")}},
  };
  MsgFormatter formatter;
  for (auto c : cases) {
    SCOPED_TRACE(c.templateText);
    try {
      formatter.FormatMsg(c.templateText, c.values);
      ADD_FAILURE() << "no error";
    } catch (const platform::Error& e) {
      EXPECT_EQ(e.Number(), platform::kErrSubscript);
      EXPECT_FALSE(e.Description().empty());
    }
  }
}

TEST(MsgFormatterTest, NullValueFailsWithTypeMismatch) {
  // Null has no text form, so it is an error here and not an empty string.
  std::vector<Variant> values = {Variant::Null()};
  try {
    MsgFormatter().FormatMsg("%1", values);
    ADD_FAILURE() << "no error";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.Number(), platform::kErrTypeMismatch);
  }
}

}  // namespace
}  // namespace ostrel::host
