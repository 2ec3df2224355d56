/*
 * Checks a table of names against GetExtension: the text after the last dot, lowercased, with a
 * single trailing backslash dropped. A backslash further inside stays, so a dotted folder yields
 * "dir\file".
 */
#include <gtest/gtest.h>

#include "picture/Extension.h"

namespace gw {
namespace {

TEST(GetExtension, FollowsTheNamingRules) {
  const struct {
    const char* name;
    const char* extension;
  } cases[] = {
      {"C:\\Pictures\\Photo.JPG", "jpg"},
      {"scan.2003.Jpeg", "jpeg"},
      {"a.b.c", "c"},
      {"name.", ""},
      {"C:\\my.dir\\file", "dir\\file"},
      {"x.bmp\\", "bmp"},
      {"x.bmp\\\\", "bmp\\"},
      {"noext", ""},
      {"", ""},
      {".BMP", "bmp"},
      {"/home/me/pictures/cat.JpEg", "jpeg"},
      {"caf\xC9.\xC9Z", "\xC9z"},  // only A-Z change case
  };
  for (const auto& c : cases) EXPECT_EQ(GetExtension(c.name), c.extension) << c.name;
}

}  // namespace
}  // namespace gw
