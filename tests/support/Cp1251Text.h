// The system's message texts and names are code page 1251 bytes; tests write the expected
// texts readably in UTF-8 and convert them with the host's converter.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "host/standalone/Cp1251.h"

inline std::string Cp1251(const std::string& utf8) {
  std::string text;
  EXPECT_TRUE(Utf8ToCp1251(utf8, text)) << "not code page 1251 text: " << utf8;
  return text;
}
