#pragma once
// The program's globals (arm/state.h) by their own names, and a copy of
// their values that a simulator keeps while another one runs: the program
// holds its state in statics, as it always has, so each simulator brings
// its own copy in around each call and takes it back out after.

#include <array>
#include <cstdint>
#include <span>

namespace pyarmsim {

// The values of every global of arm/state.h, in the order it declares them.
struct GlobalValues {
  int16_t curpage, step;
  int16_t wasx, wasy, waex, waey;
  int16_t ctsx, ctsy, ctex, ctey;
  int16_t stx1, sty1, stx2, sty2;
  int16_t a1xb, a1yb, a1xf, a1yf, a1theta, a1len, a1width, a1thetamax, a1thetamin;
  int16_t a2xb, a2yb, a2xf, a2yf, a2theta, a2phi, a2len, a2width, a2phimax, a2phimin;
  int16_t a3xb, a3yb, a3xf, a3yf, a3theta, a3phi, a3len, a3width, a3phimax, a3phimin;
  int16_t clen, cwidth, cstat;
  std::array<int16_t, 4> cxb, cyb, cxf, cyf, ctheta, cphi;
};

// One global: its name in the program, where it lives, and where its copy
// lies in GlobalValues.
struct ScalarGlobal {
  const char* name;
  int16_t* global;
  int16_t GlobalValues::*value;
};
struct ArrayGlobal {
  const char* name;
  int16_t* global;
  std::array<int16_t, 4> GlobalValues::*value;
};

std::span<const ScalarGlobal> ScalarGlobals();
std::span<const ArrayGlobal> ArrayGlobals();

// The program's globals as they stand now, and back again.
void SaveGlobals(GlobalValues& values);
void LoadGlobals(const GlobalValues& values);

}  // namespace pyarmsim
