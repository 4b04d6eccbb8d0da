// The digest of a journal entry is the one docs/architecture.md defines:
// stored chains must stay verifiable by this program's later versions and by
// an auditor's own tools. The expected digests were computed from the
// documented canonical text with coreutils' sha256sum, not with this code.
#include "contracts/journal_chain.h"

#include <gtest/gtest.h>

namespace ostrel::contracts {
namespace {

TEST(JournalChain, DigestOfTheDocumentedCanonicalText) {
  // printf 'ostrel-journal-1\n0:,19:2026-12-22 09:00:00,3:bob,~,2:12,4:2009,2:[],2:[],' | sha256sum
  const JournalRow first{1,
                         {StoredText("2026-12-22 09:00:00"), StoredText("bob"), std::nullopt, StoredText("12"),
                          StoredText("2009"), StoredText("[]"), StoredText("[]")},
                         std::nullopt};
  const std::string firstDigest = "b365423f87f67b74ef82ef494a9b31f4d0cdadbb76936f804743e0f10f7e64d2";
  EXPECT_EQ(JournalDigest(first, ""), firstDigest);

  // A field with the separators in it: the length prefix keeps it one field.
  // printf 'ostrel-journal-1\n64:<first>,19:2026-12-22 09:01:00,5:甲,x,1:7,~,~,2:[],2:[],' | sha256sum
  const JournalRow second{2,
                          {StoredText("2026-12-22 09:01:00"), StoredText("甲,x"), StoredText("7"), std::nullopt,
                           std::nullopt, StoredText("[]"), StoredText("[]")},
                          std::nullopt};
  EXPECT_EQ(JournalDigest(second, firstDigest), "8adc1654c2069a71964fb39273167c76e9f0c3db6f16ee9ec2449cd53c24a72c");

  // A Null field and an empty one differ, and so do the same fields after
  // another previous digest.
  JournalRow empty = first;
  empty.fields[2] = StoredText("");
  EXPECT_NE(JournalDigest(empty, ""), firstDigest);
  EXPECT_NE(JournalDigest(first, std::string(64, '0')), firstDigest);
}

}  // namespace
}  // namespace ostrel::contracts
