#pragma once
// The numbers of a PLECS value list, read independently of the importer.
#include <locale>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

inline std::string PlecsFixture(const std::string& name) { return std::string(ZEPHALON_TEST_DATA) + "/plecs/" + name; }

inline std::vector<double> PlecsNumbers(std::string_view text) {
  std::istringstream in{std::string(text)};
  in.imbue(std::locale::classic());
  std::vector<double> v;
  for (double x; in >> x;) v.push_back(x);
  return v;
}
