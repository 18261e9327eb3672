/*
 * Checks how the query of a bridge address becomes a list of VARIANT arguments: values are
 * percent-decoded, typed by their first letter, and stored from the last to the first.
 */
#include <gtest/gtest.h>

#include "platform/common/bridge_wire.h"
#include "platform/text.h"

namespace lv {
namespace {

TEST(BridgeWireTest, ArgumentsArriveDecodedTypedAndLastFirst) {
  const auto query = QueryOf("lv-bridge://client/s/invoke?id=1000&a0=sOpen%20Game&a1=s%E4%B8%AD%zz&a2=i-42&a3=r2.5"
                             "&a4=b1&a5=z&a6=u&a8=sunreached&q=7");
  EXPECT_EQ(query.at("id"), "1000");
  std::vector<VARIANT> args = ArgumentsOf(query);
  // a0 to a6 are read; because a7 is missing, a8 is dropped, and q is not an argument at all.
  ASSERT_EQ(args.size(), 7u) << "the arguments end where their numbering has a gap";
  // args[6] is a0, so the list runs from the last argument to the first.
  EXPECT_EQ(args[6].vt, VT_BSTR);
  EXPECT_EQ(std::wstring(args[6].bstrVal), L"Open Game");
  // %E4%B8%AD decodes as UTF-8 to 中, while "%zz" is kept as it stands.
  EXPECT_EQ(std::wstring(args[5].bstrVal), L"中%zz");  // a "%" that starts no escape stays
  EXPECT_EQ(args[4].vt, VT_I4);
  EXPECT_EQ(args[4].lVal, -42);
  EXPECT_EQ(args[3].vt, VT_R8);
  EXPECT_EQ(args[3].dblVal, 2.5);
  EXPECT_EQ(args[2].vt, VT_BOOL);
  EXPECT_EQ(args[2].boolVal, VARIANT_TRUE);
  // "z" becomes VT_NULL and "u" becomes VT_EMPTY.
  EXPECT_EQ(args[1].vt, VT_NULL);
  EXPECT_EQ(args[0].vt, VT_EMPTY);
  // VariantClear frees the BSTR values the decoding allocated.
  for (VARIANT& v : args) VariantClear(&v);
  EXPECT_TRUE(ArgumentsOf(QueryOf("lv-bridge://client/s/invoke")).empty());
}

}  // namespace
}  // namespace lv
