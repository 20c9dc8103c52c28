#include "platform/formula/parser.h"

#include <vector>

// Placeholder until the compiler lands: variables only.
struct FormulaParser::Impl {
  std::vector<std::string> names;
  std::vector<double> values;
  std::string text;
};

FormulaParser::FormulaParser() : impl_(std::make_unique<Impl>()) {}
FormulaParser::~FormulaParser() = default;
void FormulaParser::ClearParameters() {
  impl_->names.clear();
  impl_->values.clear();
}
int FormulaParser::AddParameter(std::string_view name) {
  impl_->names.emplace_back(name);
  impl_->values.push_back(0);
  return static_cast<int>(impl_->names.size()) - 1;
}
void FormulaParser::SetParameter(int index, double value) { impl_->values.at(index) = value; }
double FormulaParser::Parameter(int index) const { return impl_->values.at(index); }
int FormulaParser::ParameterCount() const { return static_cast<int>(impl_->names.size()); }
const std::string& FormulaParser::ParameterName(int index) const { return impl_->names.at(index); }
void FormulaParser::SetExpression(std::string_view text) { impl_->text = text; }
void FormulaParser::Compile() { throw FormulaError("formula compiler missing", 0); }
double FormulaParser::Evaluate() { throw FormulaError("formula compiler missing", 0); }
double FormulaParser::Evaluate(std::string_view text) {
  SetExpression(text);
  Compile();
  return Evaluate();
}
