/*
 * Turns a formula text into a small stack program and runs it on the current parameter values. The
 * text passes through a lexer and a recursive parser into a node tree, from which the instructions
 * are generated; errors in the text end in FormulaError there, arithmetic faults in CalcError at
 * evaluation. Compiled programs are cached by text under the list of parameter names they were
 * compiled for, because variables are stored as slots in that list. Once compiled, Evaluate goes
 * straight to the program until the text or the names change, so new values cost no compiling.
 */
#include "platform/formula/parser.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "platform/numeric.h"
#include "platform/translation.h"

namespace {

// ---------------------------------------------------------------- program

enum Op : uint8_t {
  // The order carries meaning: kLabels is indexed by these values up to kPowV, and RunProgram
  // sends anything above to Function.
  kEnd,
  kPushC,
  kPushV,
  // binary, both operands on the stack; the C and V rows take the right operand
  // from the instruction (constant) or a variable slot. Same order in each row.
  kAdd, kSub, kMul, kDiv, kMod, kPow,
  // Each row lies kBinaryCount after the one before, so Gen finds the constant form by offset:
  // kMul is kAdd + 2, kMulC is kAddC + 2.
  kAddC, kSubC, kMulC, kDivC, kModC, kPowC,
  kAddV, kSubV, kMulV, kDivV, kModV, kPowV,
  // functions of the top of the stack
  kNeg, kAbs, kSqr, kSqrt, kRound, kInt, kFloor, kCeil, kFrac,
  kSin, kCos, kTan, kArctan, kLn, kLog10, kLog2, kExp, kSign,
};
constexpr int kBinaryCount = kPow - kAdd + 1;

struct Instr {
  Op op = kEnd;
  int32_t slot = 0;  // variable slot
  int32_t pos = 0;   // character position, for fault messages
  double value = 0;  // constant
};

struct Program {
  std::vector<Instr> code;
  // Most values on the stack at once. RunProgram does not check bounds, so the caller provides at
  // least this many.
  int maxStack = 0;
};

struct FunctionName {
  const char* name;
  Op op;
};
// Names are compared after folding and must be in lower case here.
constexpr FunctionName kFunctions[] = {
    {"neg", kNeg},     {"abs", kAbs},     {"sqr", kSqr},       {"sqrt", kSqrt}, {"round", kRound},
    {"int", kInt},     {"floor", kFloor}, {"ceil", kCeil},     {"frac", kFrac}, {"sin", kSin},
    {"cos", kCos},     {"tan", kTan},     {"arctan", kArctan}, {"ln", kLn},     {"log10", kLog10},
    {"lg", kLog10},    {"log", kLog10},   {"log2", kLog2},     {"exp", kExp},   {"sign", kSign},
    {"sgn", kSign},
};

// ---------------------------------------------------------------- texts

char FoldChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Appends without clearing: EnsureLayout joins several names in one string this way, other callers
// clear first. Only ASCII letters are folded.
void FoldInto(std::string_view name, std::string& out) {
  for (char c : name) out.push_back(FoldChar(c));
}

std::string PositionText(int charPos) { return zt("Position") + " " + std::to_string(charPos + 1); }

// "<text> "<token>", Position n"
std::string Message(const char* german, std::string_view token, int charPos) {
  std::string m = zt(german);
  if (!token.empty()) {
    m += " \"";
    m += token;
    m += '"';
  }
  m += ", ";
  m += PositionText(charPos);
  return m;
}

// ---------------------------------------------------------------- arithmetic

[[noreturn, gnu::cold, gnu::noinline]] void Fault(CalcError::Kind kind, const char* german, int pos) {
  throw CalcError(kind, zt(german) + ", " + PositionText(pos));
}

[[noreturn, gnu::cold, gnu::noinline]] void FaultResult(double r, int pos) {
  if (std::isnan(r)) Fault(CalcError::Kind::InvalidOperation, "Ungültige Rechenoperation", pos);
  Fault(CalcError::Kind::Overflow, "Überlauf", pos);
}

// Applied to intermediate results, so 1e308 * 10 faults at its own operator instead of carrying an
// infinity on.
inline double Finite(double r, int pos) {
  if (!std::isfinite(r)) [[unlikely]]
    FaultResult(r, pos);
  return r;
}

// The operator is a template argument, so each handler in RunProgram holds just its own checks.
// BinaryAt picks it at run time for constant folding, which thereby obeys the same rules.
template <int B>
inline double Binary(double x, double y, int pos) {
  if constexpr (B == kAdd) {
    return Finite(x + y, pos);
  } else if constexpr (B == kSub) {
    return Finite(x - y, pos);
  } else if constexpr (B == kMul) {
    return Finite(x * y, pos);
  } else if constexpr (B == kDiv) {
    if (y == 0) [[unlikely]]
      Fault(CalcError::Kind::DivisionByZero, "Division durch Null", pos);
    return Finite(x / y, pos);
  } else if constexpr (B == kMod) {
    if (y == 0) [[unlikely]]
      Fault(CalcError::Kind::DivisionByZero, "Division durch Null", pos);
    return Finite(std::fmod(x, y), pos);
  } else {
    // 0 ^ -1 would divide by zero. A negative base needs a whole exponent: (-2) ^ 3 gives -8, (-8)
    // ^ 0.5 faults.
    if (x == 0 && y < 0) [[unlikely]]
      Fault(CalcError::Kind::DivisionByZero, "Division durch Null", pos);
    if (x < 0 && y != std::trunc(y)) [[unlikely]]
      Fault(CalcError::Kind::InvalidOperation,
            "Potenz einer negativen Zahl mit nicht ganzzahligem Exponenten", pos);
    return Finite(std::pow(x, y), pos);
  }
}

inline double BinaryAt(int b, double x, double y, int pos) {
  switch (b) {
    case kAdd: return Binary<kAdd>(x, y, pos);
    case kSub: return Binary<kSub>(x, y, pos);
    case kMul: return Binary<kMul>(x, y, pos);
    case kDiv: return Binary<kDiv>(x, y, pos);
    case kMod: return Binary<kMod>(x, y, pos);
    default: return Binary<kPow>(x, y, pos);
  }
}

inline double Function(Op op, double x, int pos) {
  switch (op) {
    case kNeg: return -x;
    case kAbs: return std::fabs(x);
    case kSqr: return Finite(x * x, pos);
    case kSqrt:
      // Written as a negation so that NaN is caught too.
      if (!(x >= 0)) [[unlikely]]
        Fault(CalcError::Kind::InvalidOperation, "Wurzel aus einer negativen Zahl", pos);
      return std::sqrt(x);
    case kRound: return RoundHalfEven(x);
    // Cuts toward zero: int(-2.5) is -2 where floor gives -3, and frac(-2.75) is -0.75.
    case kInt: return std::trunc(x);
    case kFloor: return std::floor(x);
    case kCeil: return std::ceil(x);
    case kFrac: return x - std::trunc(x);
    case kSin: return Finite(std::sin(x), pos);
    case kCos: return Finite(std::cos(x), pos);
    case kTan: return Finite(std::tan(x), pos);
    case kArctan: return std::atan(x);
    case kLn:
    case kLog10:
    case kLog2:
      if (!(x > 0)) [[unlikely]]
        Fault(CalcError::Kind::InvalidOperation, "Logarithmus einer Zahl kleiner oder gleich Null",
              pos);
      return op == kLn ? std::log(x) : op == kLog10 ? std::log10(x) : std::log2(x);
    case kExp: return Finite(std::exp(x), pos);
    case kSign: return x > 0 ? 1.0 : x < 0 ? -1.0 : 0.0;
    default: return x;
  }
}

// Threaded dispatch: every instruction jumps straight to the next one's code.
double RunProgram(const Program& p, const double* vars, double* stack) {
  // One label for each Op up to kPowV, in enum order. The assertion below checks the number, not
  // the order.
  static const void* const kLabels[] = {
      &&End,  &&PushC, &&PushV, &&Add,  &&Sub,  &&Mul,  &&Div,  &&Mod,  &&Pow,
      &&AddC, &&SubC,  &&MulC,  &&DivC, &&ModC, &&PowC, &&AddV, &&SubV, &&MulV,
      &&DivV, &&ModV,  &&PowV,
  };
  static_assert(sizeof kLabels / sizeof kLabels[0] == kPowV + 1);
  double* sp = stack;  // one past the top
  const Instr* ip = p.code.data();
// Steps to the next instruction and jumps to its handler. There is no end test; the kEnd that Run
// appends stops the program.
#define ZF_NEXT                                              \
  do {                                                       \
    ++ip;                                                    \
    if (ip->op <= kPowV) goto* kLabels[ip->op];              \
    goto Func;                                               \
  } while (0)
  if (ip->op <= kPowV) goto* kLabels[ip->op];
  goto Func;
End:
  // The last check also covers a program that only pushes, such as a lone variable holding NaN.
  return Finite(sp[-1], ip->pos);
PushC:
  *sp++ = ip->value;
  ZF_NEXT;
PushV:
  *sp++ = vars[ip->slot];
  ZF_NEXT;
Func:
  sp[-1] = Function(ip->op, sp[-1], ip->pos);
  ZF_NEXT;
// Makes three handlers for an operator. The plain one pops the right operand, which is still
// readable at sp[0] after the decrement; the C and V ones leave the depth alone. a-b*c runs as
// PushV a, PushV b, MulV c, Sub, End and needs two stack places.
#define ZF_BINARY(NAME)                                          \
  NAME:                                                          \
  --sp;                                                          \
  sp[-1] = Binary<k##NAME>(sp[-1], sp[0], ip->pos);              \
  ZF_NEXT;                                                       \
  NAME##C:                                                       \
  sp[-1] = Binary<k##NAME>(sp[-1], ip->value, ip->pos);          \
  ZF_NEXT;                                                       \
  NAME##V:                                                       \
  sp[-1] = Binary<k##NAME>(sp[-1], vars[ip->slot], ip->pos);     \
  ZF_NEXT;
  ZF_BINARY(Add)
  ZF_BINARY(Sub)
  ZF_BINARY(Mul)
  ZF_BINARY(Div)
  ZF_BINARY(Mod)
  ZF_BINARY(Pow)
#undef ZF_BINARY
#undef ZF_NEXT
}

// ---------------------------------------------------------------- compiler

struct SvHash {
  using is_transparent = void;
  // With is_transparent, lookups take a string_view and need no temporary std::string.
  size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
using SlotMap = std::unordered_map<std::string, int, SvHash, std::equal_to<>>;

// Brackets and signs each go one level down. Expr accepts level 200, so 200 nested brackets pass
// and the 201st throws TooDeep.
constexpr int kMaxDepth = 200;

// Compiles one text once: recursive descent with one token of lookahead builds the nodes, then Gen
// writes the code. The text and the slot map are only referenced and must outlive Run.
class Compiler {
 public:
  Compiler(std::string_view text, const SlotMap& slots) : text_(text), slots_(slots) {}

  Program Run() {
    // Loads the first token. From here on each parse method starts with tok_ on its first token
    // and leaves it on the first one it did not use.
    Next();
    if (tok_.type == T::End) Error("Die Formel ist leer", {}, 0, FormulaError::Kind::Empty);
    const int root = Expr(0);
    switch (tok_.type) {
      case T::End: break;
      case T::RPar:
        Error("Schließende Klammer ohne öffnende Klammer", {}, tok_.begin,
              FormulaError::Kind::UnmatchedBracket);
      case T::Bad: BadCharacter();
      default:
        Error("Operator oder Formelende erwartet", TokenText(), tok_.begin,
              FormulaError::Kind::OperatorExpected);
    }
    Program p;
    depth_ = 0;
    Gen(root, p);
    p.code.push_back(Instr{kEnd, 0, 0, 0});
    p.maxStack = maxDepth_;
    return p;
  }

 private:
  enum class T { End, Num, Name, Plus, Minus, Star, Slash, Percent, Caret, LPar, RPar, Bad };
  struct Token {
    T type = T::End;
    size_t begin = 0, end = 0;  // byte offsets
    double num = 0;
  };
  struct Node {
    enum Kind { Const, Var, Func, Bin } kind;
    Op op = kEnd;  // Func: the function; Bin: kAdd..kPow
    double value = 0;
    int slot = 0;
    // Operands as indexes into nodes_, since pointers would break when the vector grows. A
    // function uses a only.
    int a = -1, b = -1;
    int pos = 0;  // character position
  };

  // Bytes that do not continue a UTF-8 character are counted. In "2·x" the x is at byte 3 but is
  // character 2, shown as position 3.
  int CharPos(size_t bytePos) const {
    int n = 0;
    for (size_t i = 0; i < bytePos && i < text_.size(); ++i)
      if ((static_cast<unsigned char>(text_[i]) & 0xC0) != 0x80) ++n;
    return n;
  }

  std::string_view TokenText() const { return text_.substr(tok_.begin, tok_.end - tok_.begin); }

  [[noreturn]] void Error(const char* german, std::string_view token, size_t bytePos,
                          FormulaError::Kind kind) const {
    const int cp = CharPos(bytePos);
    throw FormulaError(Message(german, token, cp), cp, kind);
  }

  [[noreturn]] void BadCharacter() const {
    // The character as it stands when it is printable, else its bytes in hex.
    const std::string_view t = TokenText();
    const auto lead = static_cast<unsigned char>(t[0]);
    // Length the lead byte asks for, 0 if it cannot start a character. An incomplete sequence
    // differs from it and is shown in hex.
    const size_t want = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    std::string shown;
    if (want == t.size() && (want > 1 || (lead > 0x20 && lead < 0x7F))) {
      shown = t;
    } else {
      static const char hex[] = "0123456789ABCDEF";
      for (unsigned char c : t) {
        shown += "\\x";
        shown += hex[c >> 4];
        shown += hex[c & 15];
      }
    }
    Error("Unerwartetes Zeichen", shown, tok_.begin, FormulaError::Kind::UnexpectedCharacter);
  }

  // ------------------------------------------------------------ lexer

  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
  static bool IsNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
  static bool IsNameChar(char c) { return IsNameStart(c) || IsDigit(c); }

  // Skips blanks, reads one token into tok_ and leaves pos_ just past it. At the end of the text
  // it keeps giving End.
  void Next() {
    size_t i = pos_;
    const size_t n = text_.size();
    while (i < n && (text_[i] == ' ' || text_[i] == '\t' || text_[i] == '\r' || text_[i] == '\n')) ++i;
    tok_ = Token{};
    tok_.begin = i;
    if (i >= n) {
      tok_.type = T::End;
      tok_.end = pos_ = i;
      return;
    }
    const char c = text_[i];
    auto single = [&](T t, size_t len) {
      tok_.type = t;
      tok_.end = pos_ = i + len;
    };
    // A point starts a number only before a digit, so ".5" is read and a lone "." is a bad
    // character.
    if (IsDigit(c) || (c == '.' && i + 1 < n && IsDigit(text_[i + 1]))) return Number(i);
    if (IsNameStart(c)) {
      size_t j = i + 1;
      while (j < n && IsNameChar(text_[j])) ++j;
      return single(T::Name, j - i);
    }
    switch (c) {
      case '+': return single(T::Plus, 1);
      case '-': return single(T::Minus, 1);
      case '*': return single(T::Star, 1);
      case '/':
      case ':': return single(T::Slash, 1);
      case '%': return single(T::Percent, 1);
      case '^': return single(T::Caret, 1);
      case '(': return single(T::LPar, 1);
      case ')': return single(T::RPar, 1);
      default: break;
    }
    const auto u = static_cast<unsigned char>(c);
    if (i + 1 < n) {
      const auto u1 = static_cast<unsigned char>(text_[i + 1]);
      if (u == 0xC2 && u1 == 0xB7) return single(T::Star, 2);   // U+00B7 middle dot
      if (u == 0xC3 && u1 == 0xB7) return single(T::Slash, 2);  // U+00F7 division sign
    }
    // One UTF-8 sequence (or one stray byte).
    size_t len = 1;
    if (u >= 0xC0) {
      const size_t want = u >= 0xF0 ? 4 : u >= 0xE0 ? 3 : 2;
      while (len < want && i + len < n &&
             (static_cast<unsigned char>(text_[i + len]) & 0xC0) == 0x80)
        ++len;
    }
    single(T::Bad, len);
  }

  // Scans the extent by hand and lets from_chars convert it. The first non-zero digit and the
  // point are remembered to tell too small from too large afterwards.
  void Number(size_t i) {
    const size_t n = text_.size();
    const size_t begin = i;
    size_t firstNonZero = std::string::npos, point = std::string::npos;
    auto digits = [&] {
      while (i < n && IsDigit(text_[i])) {
        if (text_[i] != '0' && firstNonZero == std::string::npos) firstNonZero = i;
        ++i;
      }
    };
    digits();
    if (i < n && text_[i] == '.') {
      point = i++;
      digits();
    }
    const size_t mantissaEnd = i;
    long long exponent = 0;
    if (i < n && (text_[i] == 'e' || text_[i] == 'E')) {
      size_t j = i + 1;
      if (j < n && (text_[j] == '+' || text_[j] == '-')) ++j;
      // Without a digit the e is no exponent and is left for the next token: "2e" is the number 2
      // followed by the name e.
      if (j < n && IsDigit(text_[j])) {
        const bool neg = text_[i + 1] == '-';
        while (j < n && IsDigit(text_[j])) {
          // Stops taking digits from 100000 on, which keeps the value below a million and free of
          // overflow.
          if (exponent < 100000) exponent = exponent * 10 + (text_[j] - '0');
          ++j;
        }
        if (neg) exponent = -exponent;
        i = j;
      }
    }
    tok_.type = T::Num;
    tok_.end = pos_ = i;
    double v = 0;
    const auto res = std::from_chars(text_.data() + begin, text_.data() + i, v, std::chars_format::general);
    if (res.ec == std::errc() && res.ptr == text_.data() + i) {
      tok_.num = v;
      return;
    }
    if (res.ec == std::errc::result_out_of_range && firstNonZero != std::string::npos) {
      // Decimal exponent of the first significant digit: below zero means the
      // number is too small for a Double and reads as 0.
      const size_t intEnd = point == std::string::npos ? mantissaEnd : point;
      // Power of ten of that digit. "12e400" gives 1 + 400 and is refused as too large;
      // "0.001e-400" gives -3 - 400 and reads as 0.
      long long mag = firstNonZero < intEnd ? static_cast<long long>(intEnd - firstNonZero) - 1
                                            : -static_cast<long long>(firstNonZero - point);
      if (mag + exponent < 0) {
        tok_.num = 0;
        return;
      }
    }
    Error("Ungültige Zahl", TokenText(), begin, FormulaError::Kind::InvalidNumber);
  }

  // ------------------------------------------------------------ parser

  int Add(Node n) {
    nodes_.push_back(n);
    return static_cast<int>(nodes_.size()) - 1;
  }

  // Computes at once when both operands are constant. 1/0 still compiles, as the fault is dropped
  // here and the ordinary node raises it on evaluation. 2*3*x folds to 6*x, but x*2*3 stays,
  // because its first product is not constant.
  int MakeBinary(Op op, int a, int b, size_t bytePos) {
    const int cp = CharPos(bytePos);
    if (nodes_[a].kind == Node::Const && nodes_[b].kind == Node::Const) {
      try {
        Node c{Node::Const};
        c.value = BinaryAt(op, nodes_[a].value, nodes_[b].value, cp);
        c.pos = cp;
        return Add(c);
      } catch (const CalcError&) {
        // left to fault at evaluation
      }
    }
    Node n{Node::Bin};
    n.op = op;
    n.a = a;
    n.b = b;
    n.pos = cp;
    return Add(n);
  }

  int MakeFunc(Op op, int a, int cp) {
    if (nodes_[a].kind == Node::Const) {
      try {
        Node c{Node::Const};
        c.value = Function(op, nodes_[a].value, cp);
        c.pos = cp;
        return Add(c);
      } catch (const CalcError&) {
      }
    }
    Node n{Node::Func};
    n.op = op;
    n.a = a;
    n.pos = cp;
    return Add(n);
  }

  void Enter(int depth) const {
    if (depth > kMaxDepth) Error("Formel zu tief verschachtelt", {}, tok_.begin, FormulaError::Kind::TooDeep);
  }

  // The loop makes equal operators group from the left: 8-3-2 is (8-3)-2 = 3.
  int Expr(int depth) {
    Enter(depth);
    int a = Term(depth);
    while (tok_.type == T::Plus || tok_.type == T::Minus) {
      const Op op = tok_.type == T::Plus ? kAdd : kSub;
      // Noted before Next moves on, so a fault points at the operator.
      const size_t at = tok_.begin;
      Next();
      a = MakeBinary(op, a, Term(depth), at);
    }
    return a;
  }

  int Term(int depth) {
    int a = Unary(depth);
    while (tok_.type == T::Star || tok_.type == T::Slash || tok_.type == T::Percent) {
      const Op op = tok_.type == T::Star ? kMul : tok_.type == T::Slash ? kDiv : kMod;
      const size_t at = tok_.begin;
      Next();
      a = MakeBinary(op, a, Unary(depth), at);
    }
    return a;
  }

  // A sign applies to the whole power after it: -2^2 is -4. Signs may follow one another, each one
  // level deeper.
  int Unary(int depth) {
    if (tok_.type == T::Minus || tok_.type == T::Plus) {
      Enter(depth + 1);
      const bool neg = tok_.type == T::Minus;
      const size_t at = tok_.begin;
      Next();
      const int a = Unary(depth + 1);
      return neg ? MakeFunc(kNeg, a, CharPos(at)) : a;
    }
    return Power(depth);
  }

  int Power(int depth) {
    const int base = Primary(depth);
    if (tok_.type != T::Caret) return base;
    const size_t at = tok_.begin;
    Next();
    // The exponent is a Unary, which permits 2^-1 and groups from the right: 2^3^2 is 2^9 = 512.
    return MakeBinary(kPow, base, Unary(depth + 1), at);
  }

  int Bracketed(int depth) {
    // tok_ is "(": the expression up to its ")"
    Next();
    const int a = Expr(depth + 1);
    if (tok_.type == T::RPar) {
      Next();
      return a;
    }
    if (tok_.type == T::End)
      Error("Schließende Klammer fehlt", {}, tok_.begin, FormulaError::Kind::MissingBracket);
    if (tok_.type == T::Bad) BadCharacter();
    Error("Operator oder schließende Klammer erwartet", TokenText(), tok_.begin,
          FormulaError::Kind::OperatorExpected);
  }

  int Primary(int depth) {
    switch (tok_.type) {
      case T::Num: {
        Node c{Node::Const};
        c.value = tok_.num;
        c.pos = CharPos(tok_.begin);
        Next();
        return Add(c);
      }
      case T::LPar: return Bracketed(depth);
      case T::Name: return Name(depth);
      case T::End:
        Error("Unerwartetes Ende der Formel", {}, tok_.begin, FormulaError::Kind::OperandExpected);
      case T::Bad: BadCharacter();
      default: Error("Operand erwartet", TokenText(), tok_.begin, FormulaError::Kind::OperandExpected);
    }
  }

  // What follows decides the meaning. Before "(" the name must be a function; otherwise parameters
  // are searched first, then pi, so a parameter called pi hides the constant and one called sin
  // can be used.
  int Name(int depth) {
    const Token nameTok = tok_;
    const std::string_view name = TokenText();
    folded_.clear();
    FoldInto(name, folded_);
    const Op* func = nullptr;
    for (const auto& f : kFunctions)
      if (folded_ == f.name) func = &f.op;
    const int cp = CharPos(nameTok.begin);
    Next();
    if (tok_.type == T::LPar) {
      if (!func) Error("Unbekannte Funktion", name, nameTok.begin, FormulaError::Kind::UnknownFunction);
      const Op op = *func;
      return MakeFunc(op, Bracketed(depth), cp);
    }
    if (auto it = slots_.find(folded_); it != slots_.end()) {
      Node v{Node::Var};
      v.slot = it->second;
      v.pos = cp;
      return Add(v);
    }
    if (folded_ == "pi") {
      Node c{Node::Const};
      c.value = std::numbers::pi;
      c.pos = cp;
      return Add(c);
    }
    if (func)
      Error("Öffnende Klammer erwartet nach der Funktion", name, nameTok.begin,
            FormulaError::Kind::FunctionBracket);
    Error("Unbekannter Name", name, nameTok.begin, FormulaError::Kind::UnknownName);
  }

  // ------------------------------------------------------------ code

  void Push(Program& p, Instr in) {
    p.code.push_back(in);
    if (++depth_ > maxDepth_) maxDepth_ = depth_;
  }

  // Writes the code in postfix order. No node is added any more, so the references into nodes_
  // hold.
  void Gen(int index, Program& p) {
    const Node& n = nodes_[index];
    switch (n.kind) {
      case Node::Const: Push(p, Instr{kPushC, 0, n.pos, n.value}); return;
      case Node::Var: Push(p, Instr{kPushV, n.slot, n.pos, 0}); return;
      case Node::Func:
        Gen(n.a, p);
        p.code.push_back(Instr{n.op, 0, n.pos, 0});
        return;
      case Node::Bin: {
        Gen(n.a, p);
        const Node& r = nodes_[n.b];
        const int b = n.op - kAdd;
        // A constant or variable on the right goes into the instruction itself and takes no stack
        // place.
        if (r.kind == Node::Const) {
          // Squaring is a plain multiplication in kSqr instead of a call to std::pow.
          if (n.op == kPow && r.value == 2)
            p.code.push_back(Instr{kSqr, 0, n.pos, 0});
          else
            p.code.push_back(Instr{static_cast<Op>(kAddC + b), 0, n.pos, r.value});
        } else if (r.kind == Node::Var) {
          p.code.push_back(Instr{static_cast<Op>(kAddV + b), r.slot, n.pos, 0});
        } else {
          Gen(n.b, p);
          p.code.push_back(Instr{n.op, 0, n.pos, 0});
          --depth_;
        }
        return;
      }
    }
  }

  std::string_view text_;
  const SlotMap& slots_;
  size_t pos_ = 0;
  Token tok_;
  std::vector<Node> nodes_;
  std::string folded_;
  // Stack height simulated by Push and Gen, apart from the nesting depth the parser passes as an
  // argument.
  int depth_ = 0, maxDepth_ = 0;
};

static_assert(kAddC - kAdd == kBinaryCount && kAddV - kAddC == kBinaryCount);

// Variable layout: the folded names in order. Programs compiled against it.
struct Layout {
  SlotMap slots;
  // Keyed by the text exactly as given. The map keeps element addresses on insertion, so
  // Impl::program may point into it.
  std::unordered_map<std::string, Program, SvHash, std::equal_to<>> programs;
};

// Reaching a limit empties the whole cache instead of dropping single entries.
constexpr size_t kMaxLayouts = 64;
constexpr size_t kMaxPrograms = 4096;

}  // namespace

// Keeps the chain from parameter names to layout to program, with flags that tell which links are
// out of date. names, values and slots share one index.
struct FormulaParser::Impl {
  // Parameters: the first `count` entries are live; the rest keep their strings
  // so that reloading the same names allocates nothing.
  std::vector<std::string> names;
  std::vector<double> values;
  int count = 0;
  bool namesChanged = true;
  // Compared apart from namesChanged: after a, b, c, clearing and adding a, b changes no string,
  // only the count.
  int layoutCount = -1;
  Layout* layout = nullptr;
  std::unordered_map<std::string, std::unique_ptr<Layout>, SvHash, std::equal_to<>> layouts;
  std::string layoutKey;

  std::string text;
  bool textChanged = true;
  // Points into the current layout's programs; null means Evaluate must compile.
  const Program* program = nullptr;
  std::vector<double> stack;

  void CheckIndex(int index) const {
    if (index < 0 || index >= count) throw std::out_of_range("formula parameter index");
  }

  void EnsureLayout() {
    if (layout && !namesChanged && count == layoutCount) return;
    layoutKey.clear();
    for (int i = 0; i < count; ++i) {
      FoldInto(names[i], layoutKey);
      // The zero byte keeps "ab", "c" apart from "a", "bc".
      layoutKey.push_back('\0');
    }
    Layout* found = nullptr;
    if (auto it = layouts.find(layoutKey); it != layouts.end()) {
      found = it->second.get();
    } else {
      if (layouts.size() >= kMaxLayouts) {
        layouts.clear();
        // The layout just destroyed must not compare equal to a new one that gets the same
        // address, or program would be kept at the test below.
        layout = nullptr;
      }
      auto fresh = std::make_unique<Layout>();
      std::string folded;
      for (int i = 0; i < count; ++i) {
        folded.clear();
        FoldInto(names[i], folded);
        fresh->slots.emplace(folded, i);  // keeps the first of a name
      }
      found = fresh.get();
      layouts.emplace(layoutKey, std::move(fresh));
    }
    // A different layout means other slots, so the program no longer fits.
    if (found != layout) program = nullptr;
    layout = found;
    layoutCount = count;
    namesChanged = false;
  }

  void Compile() {
    EnsureLayout();
    if (program && !textChanged) return;
    // Cleared first: if the compiler throws, program stays null and the next Evaluate compiles
    // again.
    program = nullptr;
    auto& programs = layout->programs;
    if (auto it = programs.find(text); it != programs.end()) {
      program = &it->second;
    } else {
      Program p = Compiler(text, layout->slots).Run();
      if (programs.size() >= kMaxPrograms) programs.clear();
      program = &programs.emplace(text, std::move(p)).first->second;
    }
    if (stack.size() < static_cast<size_t>(program->maxStack)) stack.resize(program->maxStack);
    textChanged = false;
  }

  // Needs a successful Compile for the current text and names, which also sizes the stack.
  double Run() { return RunProgram(*program, values.data(), stack.data()); }
};

FormulaParser::FormulaParser() : impl_(std::make_unique<Impl>()) {}
FormulaParser::~FormulaParser() = default;

void FormulaParser::ClearParameters() { impl_->count = 0; }

// Returns the index that SetParameter takes. An entry left from before ClearParameters is reused,
// and an equal name leaves the layout valid; its value starts at 0 again.
int FormulaParser::AddParameter(std::string_view name) {
  Impl& m = *impl_;
  const int i = m.count;
  if (static_cast<size_t>(i) < m.names.size()) {
    if (m.names[i] != name) {
      m.names[i].assign(name);
      m.namesChanged = true;
    }
    m.values[i] = 0;
  } else {
    m.names.emplace_back(name);
    m.values.push_back(0);
    m.namesChanged = true;
  }
  ++m.count;
  return i;
}

// Programs hold slots, not values, so setting a value calls for no compiling.
void FormulaParser::SetParameter(int index, double value) {
  impl_->CheckIndex(index);
  impl_->values[index] = value;
}

double FormulaParser::Parameter(int index) const {
  impl_->CheckIndex(index);
  return impl_->values[index];
}

int FormulaParser::ParameterCount() const { return impl_->count; }

const std::string& FormulaParser::ParameterName(int index) const {
  impl_->CheckIndex(index);
  return impl_->names[index];
}

// An equal text leaves the flag alone and the compiled program in use.
void FormulaParser::SetExpression(std::string_view text) {
  if (impl_->text != text) {
    impl_->text.assign(text);
    impl_->textChanged = true;
  }
}

const std::string& FormulaParser::Expression() const { return impl_->text; }

void FormulaParser::Compile() { impl_->Compile(); }

double FormulaParser::Evaluate() {
  Impl& m = *impl_;
  if (!m.program || m.textChanged || m.namesChanged || m.count != m.layoutCount) m.Compile();
  return m.Run();
}

double FormulaParser::Evaluate(std::string_view text) {
  SetExpression(text);
  return Evaluate();
}
