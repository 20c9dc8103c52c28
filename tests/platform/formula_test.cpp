/*
 * Tests the formula parser from text to value. A formula is set with SetExpression, compiled, then
 * evaluated against parameter slots that can change between evaluations; Evaluate compiles by
 * itself when needed and also takes the text directly. Bad syntax must raise FormulaError while
 * compiling, and arithmetic faults must raise CalcError while evaluating. The later tests cover
 * what happens to a compiled program when values, parameter names or the expression change.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "platform/formula/parser.h"

namespace {

// x = 3, y = -2, Uin = 400, a = 1, A = 2 (second "a": never seen), plus the
// names of the automatic AC inductor formula.
class Formula : public ::testing::Test {
 protected:
  // Runs before each test on a new parser, so values changed in one test do not reach the next.
  // The order matters: x lands in slot 0, which later tests set by number.
  void SetUp() override {
    // The first element names std::pair so that the list has a type to deduce; the bare braces
    // after it convert to that type.
    for (auto [name, value] : {std::pair{"x", 3.0}, {"y", -2.0}, {"Uin", 400.0}, {"a", 1.0}, {"A", 2.0},
                               {"Uin_max", 1000.0}, {"fsw_ac", 3000.0}, {"rac", 20.0}, {"Iac_rms", 14.5}})
      p.SetParameter(p.AddParameter(name), value);
  }
  FormulaParser p;
};

TEST_F(Formula, GrammarAndFunctions) {
  const double pi = std::numbers::pi;
  // Some results are easy to misread. 2^3^2 groups from the right as 2^9 = 512, and -2^2 negates
  // after the power. % ranks with * from left to right, so 2+7%3*2 is 2+1*2 = 4. log and lg are
  // base 10, ln is natural. A literal too small for a double, such as 1e-400, becomes 0 instead of
  // an error.
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      // precedence and associativity
      {"1+2*3", 7}, {"(1+2)*3", 9}, {"10-4-3", 3}, {"100/10/5", 2}, {"2^3^2", 512}, {"(2^3)^2", 64},
      {"-2^2", -4}, {"(-2)^2", 4}, {"2^-1", 0.5}, {"-2^-2", -0.25}, {"2*-3", -6}, {"+-+3", -3},
      {"--3", 3}, {"-x^2", -9}, {"2^x", 8}, {" 1 +\t2\n", 3},
      // remainder keeps the dividend's sign
      {"7%3", 1}, {"-7%3", -1}, {"7%-3", 1}, {"7.5%2", 1.5}, {"2+7%3*2", 4},
      // alternative operator signs
      {"2·3", 6}, {"6:3", 2}, {"6÷3", 2}, {"1+6÷3·2", 5},
      // numbers
      {"1.5e-3*1000", 1.5}, {"1E3", 1000}, {"2e+2", 200}, {".5+5.", 5.5}, {"007", 7}, {"1e-400", 0},
      {"0.000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000001",
       0},
      // functions
      {"neg(3)", -3}, {"abs(-3)", 3}, {"sqr(-3)", 9}, {"sqr(x)", 9}, {"sqrt(16)", 4},
      {"round(2.5)", 2}, {"round(3.5)", 4}, {"round(-2.5)", -2}, {"round(2.6)", 3},
      {"int(2.7)", 2}, {"int(-2.7)", -2}, {"floor(-2.5)", -3}, {"ceil(-2.5)", -2},
      {"frac(2.75)", 0.75}, {"frac(-2.75)", -0.75}, {"sin(pi/2)", 1}, {"cos(0)", 1}, {"tan(0)", 0},
      {"arctan(1)*4", pi}, {"ln(exp(2))", 2}, {"log10(1000)", 3}, {"lg(100)", 2}, {"log(10)", 1},
      {"log2(8)", 3}, {"sign(-5)", -1}, {"sgn(0)", 0}, {"sign(2)", 1}, {"sqrt(sqr(y))", 2},
      {"pi", pi}, {"PI", pi}, {"SQRT(4)+Abs(-1)", 3},
      // variables: any case, the first of a name counts
      {"x*y", -6}, {"X*Y", -6}, {"UIN/4", 100}, {"uin/4", 100}, {"a", 1}, {"A", 1},
      {"Uin_max/(1*8*fsw_ac*(rac/100)*sqrt(2)*Iac_rms)",
       1000 / (8 * 3000 * 0.2 * std::sqrt(2.0) * 14.5)},
  };
  for (const auto& c : cases) {
    double v = 0;
    ASSERT_NO_THROW(v = p.Evaluate(c.text)) << c.text;
    // The tolerance is absolute up to 1 and relative above it: an expected 1000 allows a
    // difference of 1e-9.
    EXPECT_NEAR(v, c.value, 1e-12 * std::max(1.0, std::fabs(c.value))) << c.text;
  }
}

TEST_F(Formula, SyntaxErrorsNameKindAndPosition) {
  using K = FormulaError::Kind;
  // 300 nested brackets exceed the depth the parser accepts. The exact limit is left open, so the
  // row for this text checks neither position nor message.
  const std::string deep = std::string(300, '(') + "1" + std::string(300, ')');
  // Messages show position + 1. Counting characters matters for "1·2+x$": the $ is character 5,
  // but byte 6 in UTF-8, because the dot takes two bytes. In "2e" no exponent digits follow, so
  // the number ends at 2 and the e is reported as a missing operator. A missing closing bracket is
  // reported at the end of the text, a missing bracket after a function at the function name.
  struct Case {
    std::string text;
    K kind;
    int position;  // 0-based, in characters
    const char* message;
  } cases[] = {
      {"", K::Empty, 0, "Die Formel ist leer, Position 1"},
      {"   ", K::Empty, 0, "Die Formel ist leer, Position 1"},
      {"1+", K::OperandExpected, 2, "Unerwartetes Ende der Formel, Position 3"},
      {"*2", K::OperandExpected, 0, "Operand erwartet \"*\", Position 1"},
      {"()", K::OperandExpected, 1, "Operand erwartet \")\", Position 2"},
      {"sin()", K::OperandExpected, 4, "Operand erwartet \")\", Position 5"},
      {"2**3", K::OperandExpected, 2, "Operand erwartet \"*\", Position 3"},
      {"(1+2", K::MissingBracket, 4, "Schließende Klammer fehlt, Position 5"},
      {"1+2)", K::UnmatchedBracket, 3, "Schließende Klammer ohne öffnende Klammer, Position 4"},
      {"2 3", K::OperatorExpected, 2, "Operator oder Formelende erwartet \"3\", Position 3"},
      {"(2 x)", K::OperatorExpected, 3, "Operator oder schließende Klammer erwartet \"x\", Position 4"},
      {"2e", K::OperatorExpected, 1, "Operator oder Formelende erwartet \"e\", Position 2"},
      {"2x", K::OperatorExpected, 1, "Operator oder Formelende erwartet \"x\", Position 2"},
      {"Uout3*2", K::UnknownName, 0, "Unbekannter Name \"Uout3\", Position 1"},
      {"x+Pdc1", K::UnknownName, 2, "Unbekannter Name \"Pdc1\", Position 3"},
      {"foo(2)", K::UnknownFunction, 0, "Unbekannte Funktion \"foo\", Position 1"},
      {"x(2)", K::UnknownFunction, 0, "Unbekannte Funktion \"x\", Position 1"},
      {"sin 2", K::FunctionBracket, 0, "Öffnende Klammer erwartet nach der Funktion \"sin\", Position 1"},
      {"2 § 3", K::UnexpectedCharacter, 2, "Unerwartetes Zeichen \"§\", Position 3"},
      {"1·2+x$", K::UnexpectedCharacter, 5, "Unerwartetes Zeichen \"$\", Position 6"},
      {"1,5", K::UnexpectedCharacter, 1, "Unerwartetes Zeichen \",\", Position 2"},
      {"1+\xff", K::UnexpectedCharacter, 2, "Unerwartetes Zeichen \"\\xFF\", Position 3"},
      {"1e999", K::InvalidNumber, 0, "Ungültige Zahl \"1e999\", Position 1"},
      {deep, K::TooDeep, -1, nullptr},
  };
  for (const auto& c : cases) {
    try {
      p.SetExpression(c.text);
      p.Compile();
      ADD_FAILURE() << "compiled: " << c.text;
    } catch (const FormulaError& e) {
      EXPECT_EQ(e.kind(), c.kind) << c.text;
      if (c.position >= 0) {
        EXPECT_EQ(e.position(), c.position) << c.text;
      }
      if (c.message) {
        EXPECT_STREQ(e.what(), c.message) << c.text;
      }
      // KindName gives the same text for every K; the kind itself comes from kind().
      EXPECT_STREQ(e.KindName(), "FormulaError");
    }
  }
}

TEST_F(Formula, ArithmeticFaultsRaiseCalcError) {
  using K = CalcError::Kind;
  // The position is that of the operator or function that failed, not of its argument: in
  // 2+sqrt(x-4), x-4 is -1 and the message points to sqrt at 3. Zero to a negative power counts as
  // a division by zero, while a negative base with a fractional exponent is an invalid operation.
  struct Case {
    const char* text;
    K kind;
    const char* message;  // nullptr: not checked
  } cases[] = {
      {"1/0", K::DivisionByZero, "Division durch Null, Position 2"},
      {"1/(x-3)", K::DivisionByZero, "Division durch Null, Position 2"},
      {"5%0", K::DivisionByZero, nullptr},
      {"x%(y+2)", K::DivisionByZero, nullptr},
      {"0^-1", K::DivisionByZero, nullptr},
      {"ln(0)", K::InvalidOperation, "Logarithmus einer Zahl kleiner oder gleich Null, Position 1"},
      {"ln(y)", K::InvalidOperation, nullptr},
      {"log(-1)", K::InvalidOperation, nullptr},
      {"lg(0)", K::InvalidOperation, nullptr},
      {"log10(0)", K::InvalidOperation, nullptr},
      {"log2(0)", K::InvalidOperation, nullptr},
      {"sqrt(-1)", K::InvalidOperation, "Wurzel aus einer negativen Zahl, Position 1"},
      {"2+sqrt(x-4)", K::InvalidOperation, "Wurzel aus einer negativen Zahl, Position 3"},
      {"(-8)^(1/3)", K::InvalidOperation, nullptr},
      {"exp(1000)", K::Overflow, "Überlauf, Position 1"},
      {"10^400", K::Overflow, nullptr},
      {"1e300*1e300", K::Overflow, nullptr},
      {"x*1e308*x", K::Overflow, nullptr},
      {"sqr(1e200)", K::Overflow, nullptr},
      {"1e308+1e308", K::Overflow, nullptr},
      {"-1e308-1e308", K::Overflow, nullptr},
      {"1e300/1e-300", K::Overflow, nullptr},
  };
  for (const auto& c : cases) {
    // A fault shows at evaluation, never while compiling (constant parts included).
    p.SetExpression(c.text);
    EXPECT_NO_THROW(p.Compile()) << c.text;
    try {
      p.Evaluate();
      ADD_FAILURE() << "evaluated: " << c.text;
    } catch (const CalcError& e) {
      EXPECT_EQ(e.kind(), c.kind) << c.text;
      if (c.message) {
        EXPECT_STREQ(e.what(), c.message) << c.text;
      }
    }
  }
}

TEST_F(Formula, NoNaNOrInfinityFromVariables) {
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    // Setting the bad value is accepted; the error is due at evaluation. The bare "x" shows that a
    // result is checked even when no operator or function has run.
    p.SetParameter(0, bad);
    for (const char* text : {"x", "x*0", "x+1", "abs(x)"}) EXPECT_THROW(p.Evaluate(text), CalcError) << text;
  }
}

TEST_F(Formula, CompiledOnceEvaluatedWithNewValues) {
  p.SetExpression("x*y+1");
  p.Compile();
  for (double x : {0.0, 1.5, -4.0}) {
    // The compiled program reads the slot at evaluation, so a new value needs no new compile.
    p.SetParameter(0, x);
    EXPECT_DOUBLE_EQ(p.Evaluate(), x * -2 + 1);
  }
  // Evaluate compiles a new expression itself.
  p.SetExpression("x-y");
  // x still holds -4 from the last pass of the loop.
  EXPECT_DOUBLE_EQ(p.Evaluate(), -4 + 2);
}

TEST_F(Formula, ProgramsFollowTheVariableLayout) {
  FormulaParser q;
  q.SetParameter(q.AddParameter("a"), 1);
  q.SetParameter(q.AddParameter("b"), 2);
  EXPECT_EQ(q.Evaluate("b*10"), 20);
  // Same text, names in another order: "b" is now the first slot.
  q.ClearParameters();
  q.SetParameter(q.AddParameter("b"), 5);
  q.SetParameter(q.AddParameter("a"), 7);
  // Compiled code depends on the slot order as well as the text. A program kept from the first
  // layout would read slot 1, now a = 7, and return 70.
  EXPECT_EQ(q.Evaluate("b*10"), 50);
  // Back to the first layout (cached) and a change of case only.
  q.ClearParameters();
  q.SetParameter(q.AddParameter("A"), 1);
  q.SetParameter(q.AddParameter("B"), 3);
  // b is in slot 1 again. The program for the second layout would read slot 0 and return 10.
  EXPECT_EQ(q.Evaluate("b*10"), 30);
  // The list shrinks after compiling: the name is gone.
  q.SetExpression("b*10");
  q.Compile();
  q.ClearParameters();
  q.AddParameter("a");
  // The program compiled above refers to slot 1, which no longer exists, so Evaluate has to notice
  // the changed list and fail on the name.
  EXPECT_THROW(q.Evaluate(), FormulaError);
  EXPECT_EQ(q.ParameterCount(), 1);
  EXPECT_EQ(q.ParameterName(0), "a");
}

TEST_F(Formula, FailedCompileLeavesNoOldProgram) {
  EXPECT_EQ(p.Evaluate("x+1"), 4);
  p.SetExpression("x+");
  EXPECT_THROW(p.Evaluate(), FormulaError);
  // The second call must fail as well: falling back to the program for "x+1" would return 4 for a
  // formula that does not compile.
  EXPECT_THROW(p.Evaluate(), FormulaError);
  EXPECT_EQ(p.Expression(), "x+");
}

TEST_F(Formula, ParameterIndexChecked) {
  EXPECT_THROW(p.SetParameter(-1, 0), std::out_of_range);
  // Valid indexes end at ParameterCount() - 1; setting one past the end does not add a slot.
  EXPECT_THROW(p.SetParameter(p.ParameterCount(), 0), std::out_of_range);
  EXPECT_THROW(p.Parameter(p.ParameterCount()), std::out_of_range);
  p.ClearParameters();
  EXPECT_EQ(p.ParameterCount(), 0);
  EXPECT_THROW(p.SetParameter(0, 1), std::out_of_range);
  // pi is built in rather than a parameter, so it survives ClearParameters and a formula without
  // variables works on an empty list.
  EXPECT_EQ(p.Evaluate("2*pi"), 2 * std::numbers::pi);
}

}  // namespace
