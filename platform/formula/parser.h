#pragma once
// The formula evaluator. Variables are addressed by position; a formula text is
// compiled once to a compact program over the variable slots and evaluated many
// times with new values. Compiled programs are cached by text and variable
// layout. One instance per thread.
//
// Grammar, lowest to highest precedence:
//   + -            binary
//   * / %          also "·" for *, ":" and "÷" for /; % keeps the dividend's sign
//   - +            unary
//   ^              right-associative, binds tighter than unary minus (-2^2 = -4)
//   ( )            brackets, function calls name(x)
// Numbers: digits with an optional decimal point and exponent (1.5e-3).
// Functions: neg abs sqr sqrt round int floor ceil frac sin cos tan arctan ln
// log10 lg log log2 exp sign sgn; constant pi. Names match without regard to
// case; of two variables with one name the first counts. Texts are UTF-8.
#include <memory>
#include <string>
#include <string_view>

#include "platform/calcerror.h"

// A formula that does not compile: syntax error or unknown name.
class FormulaError : public ZephalonError {
 public:
  enum class Kind {
    Syntax,               // anything else that does not fit the grammar
    Empty,                // no formula at all
    UnexpectedCharacter,  // a character that starts no token
    InvalidNumber,        // a number that is no Double
    OperandExpected,      // an operator, bracket or end where a value belongs
    OperatorExpected,     // two values side by side
    MissingBracket,       // "(" without ")"
    UnmatchedBracket,     // ")" without "("
    UnknownName,          // a name that is neither variable nor constant
    UnknownFunction,      // name(...) with a name that is no function
    FunctionBracket,      // a function name not followed by "("
    TooDeep,              // brackets nested beyond the limit
  };
  FormulaError(const std::string& message, int position, Kind kind = Kind::Syntax)
      : ZephalonError(message), position_(position), kind_(kind) {}
  // 0-based character (code point) offset in the text; the message names it 1-based.
  int position() const noexcept { return position_; }
  Kind kind() const noexcept { return kind_; }
  const char* KindName() const noexcept override { return "FormulaError"; }

 private:
  int position_;
  Kind kind_;
};

class FormulaParser {
 public:
  FormulaParser();
  ~FormulaParser();
  FormulaParser(const FormulaParser&) = delete;
  FormulaParser& operator=(const FormulaParser&) = delete;

  void ClearParameters();
  // Appends a variable with value 0; returns its position. Names match without
  // regard to case; the first of a name wins.
  int AddParameter(std::string_view name);
  // Index outside [0, ParameterCount()): std::out_of_range.
  void SetParameter(int index, double value);
  double Parameter(int index) const;
  int ParameterCount() const;
  const std::string& ParameterName(int index) const;

  // Sets the expression; Compile() then gives (or takes from the cache) its
  // program. Throws FormulaError.
  void SetExpression(std::string_view text);
  const std::string& Expression() const;
  void Compile();
  // Evaluates the compiled expression with the current variable values; compiles
  // first when the expression or the variable names changed since. Throws
  // CalcError on arithmetic faults (division by zero, logarithm of x <= 0, root
  // of x < 0, overflow, a result that is not a number).
  double Evaluate();

  // SetExpression + Compile + Evaluate, through the cache.
  double Evaluate(std::string_view text);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
