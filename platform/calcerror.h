#pragma once
// Errors that end an operation and reach its caller (in the GUI: the error box).
#include <stdexcept>
#include <string>

class ZephalonError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  // Short name of the error's kind, shown beside the message in reports.
  virtual const char* KindName() const noexcept { return "Error"; }
};

// Arithmetic faults: C++ gives inf/NaN silently, the places that can fault check
// and throw this instead.
class CalcError : public ZephalonError {
 public:
  enum class Kind { DivisionByZero, InvalidOperation, Overflow, NotFinite };
  CalcError(Kind kind, const std::string& message) : ZephalonError(message), kind_(kind) {}
  Kind kind() const noexcept { return kind_; }
  const char* KindName() const noexcept override {
    switch (kind_) {
      case Kind::DivisionByZero: return "DivisionByZero";
      case Kind::InvalidOperation: return "InvalidOperation";
      case Kind::Overflow: return "Overflow";
      case Kind::NotFinite: return "NotFinite";
    }
    return "CalcError";
  }

 private:
  Kind kind_;
};

// A text that is not a number, GUID or value of the expected form.
class ConversionError : public ZephalonError {
 public:
  using ZephalonError::ZephalonError;
  const char* KindName() const noexcept override { return "ConversionError"; }
};
