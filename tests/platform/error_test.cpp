/*
 * Checks how error numbers are printed and that an error object returns the parts it was built
 * with, including after its source and description are replaced.
 */
#include "platform/error.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrel::platform {
namespace {

TEST(ErrorNumber, FormatsAsEightHexDigits) {
  struct Row {
    int32_t number;
    std::string text;
  };
  // The number is signed but printed as its 32-bit pattern, so -1 becomes eight Fs and small
  // values are padded with zeros.
  const std::vector<Row> rows = {
      {kErrTableMissing, "0x80040E37"},
      {kErrUpdaterRefusal, "0x800403E9"},
      {kErrDatabase, "0x80004005"},
      {kErrTypeMismatch, "0x0000000D"},
      {kErrCannotCreate, "0x000001AD"},
      {0, "0x00000000"},
      {-1, "0xFFFFFFFF"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(FormatErrorNumber(row.number), row.text);
  }
}

TEST(ErrorObject, CarriesAllItsParts) {
  Error error(kErrTableMissing, "对象名 't_PeriodDate' 无效", "frmFiscal", "help.chm", 42);
  EXPECT_EQ(error.Number(), kErrTableMissing);
  EXPECT_EQ(error.Description(), "对象名 't_PeriodDate' 无效");
  EXPECT_STREQ(error.what(), "对象名 't_PeriodDate' 无效");
  EXPECT_EQ(error.Source(), "frmFiscal");
  EXPECT_EQ(error.HelpFile(), "help.chm");
  EXPECT_EQ(error.HelpContext(), 42);
  error.SetSource(error.Source() + "    frmFiscal::SavePro()");
  error.SetDescription("x");
  EXPECT_EQ(error.Source(), "frmFiscal    frmFiscal::SavePro()");
  // what() must follow SetDescription rather than keep the text from construction.
  EXPECT_STREQ(error.what(), "x");
}

}  // namespace
}  // namespace ostrel::platform
