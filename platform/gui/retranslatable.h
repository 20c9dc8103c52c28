#pragma once
// A window whose texts follow the language switch.
class Retranslatable {
 public:
  virtual ~Retranslatable() = default;
  // Applies every text of the window again in the current language.
  virtual void Retranslate() = 0;
};
