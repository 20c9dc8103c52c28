#pragma once
// The formula evaluator. Variables are addressed by position; a formula text is
// compiled once to a compact program over the variable slots and evaluated many
// times with new values. Compiled programs are cached by text and variable
// layout. One instance per thread.
#include <memory>
#include <string>
#include <string_view>

#include "platform/calcerror.h"

// A formula that does not compile: syntax error or unknown name.
class FormulaError : public ZephalonError {
 public:
  FormulaError(const std::string& message, int position)
      : ZephalonError(message), position_(position) {}
  int position() const noexcept { return position_; }  // 0-based offset in the text
  const char* KindName() const noexcept override { return "FormulaError"; }

 private:
  int position_;
};

class FormulaParser {
 public:
  FormulaParser();
  ~FormulaParser();
  FormulaParser(const FormulaParser&) = delete;
  FormulaParser& operator=(const FormulaParser&) = delete;

  void ClearParameters();
  // Appends a variable; returns its position. Names match without regard to
  // case; the first of a name wins.
  int AddParameter(std::string_view name);
  void SetParameter(int index, double value);
  double Parameter(int index) const;
  int ParameterCount() const;
  const std::string& ParameterName(int index) const;

  // Sets the expression; Compile() then gives (or takes from the cache) its
  // program. Throws FormulaError.
  void SetExpression(std::string_view text);
  void Compile();
  // Evaluates the compiled expression with the current variable values.
  // Throws CalcError on arithmetic faults.
  double Evaluate();

  // SetExpression + Compile + Evaluate, through the cache.
  double Evaluate(std::string_view text);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
