// zaptwins: drops every line of a sorted text file that equals the line before it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zaptwins {

// The text the first line is compared with, chosen so that no real first line is
// expected to equal it.
constexpr std::string_view kStartingLine = "#### ***** )))((($$$@@@%%%!!!&&&(((+++ ";
constexpr std::string_view kTemporaryName = "dupes.du#";

// True when the two lines are equal and not empty; two empty lines are never twins.
bool TwinTest(std::string_view previous, std::string_view current);

int Run(const std::vector<std::string>& args);

}  // namespace zaptwins
